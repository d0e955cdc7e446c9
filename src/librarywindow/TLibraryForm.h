#pragma once

#include "library/XCategoryRules.h"
#include "library/XLibraryPatch.h"
#include "library/XLibraryWriter.h"
#include "library/XSynthesizerMemories.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class QAction;
class QComboBox;
class QFileSystemWatcher;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTableView;
class XLibraryModel;
class TMemoriesPanel;
class XMemoriesModel;
class TSimilarPanel;
class XLibraryWorker;
class XLibraryWriter;

// The library window: every patch of the bank files below the user's folders, searched as the
// user types, with tags, favourites and duplicates. The list comes from the index as the window
// opens; the folders are then read again off the window thread, and whenever a file below them
// changes, with a progress bar and a count, and what changed joins or leaves the list. Tags and
// favourites are written off the window thread too. It never writes a bank file; what it does
// to the editor's bank goes through OnAudition and OnCopyToSlot.
class TLibraryForm : public QDialog {
public:
    // DatabasePath names the library's SQLite file; the per-user one unless a test gives another.
    explicit TLibraryForm(QWidget* owner, const QString& databasePath);
    ~TLibraryForm() override;

    // A double click (or Return) on a patch: it goes to the synthesizer's edit buffer only.
    std::function<void(const XPatch& patch)> OnAudition;
    // "Copy to Slot", a slot's name typed on the list (B then 1), or a drag onto a slot button.
    std::function<void(const XPatch& patch, int slot)> OnCopyToSlot;
    // The window closed; an audition is over.
    std::function<void()> OnClosed;
    // "New Bank from Selection" (Ctrl+Shift+N): the chosen patches in the list's order, at most
    // twelve, or the first twelve that the search finds when none is chosen. Never empty.
    std::function<void(const std::vector<XPatch>& patches)> OnNewBank;
    // "Use as Explore Target" (Ctrl+T): the current patch, as the Explore window's target for
    // Nudge, Merge and Morph.
    std::function<void(const XPatch& patch)> OnExploreTarget;

    // Asks for a folder through the modal seam, keeps it and reads it.
    void AddFolder();
    // Reads the folders again off the window thread; a request during a read runs after it.
    void Refresh();
    // The synthesizer whose memories the window shows ("Synthesizer Memories", Ctrl+M), read
    // again from the index now; until the editor names one, the one stored last. Call it after
    // storing its memories, so that the view follows a send or a receive.
    void ShowSynthesizer(const XSynthesizerIdentity& synthesizer);
    // Reads the shown synthesizer's memories again off the window thread.
    void ReadMemories();
    // The index is being read or the folders scanned.
    bool Scanning() const;
    // A tag or favourite is being written, or waits to be tried again after a failure.
    bool Writing() const;

    // Opens where the window was last, or beside the main window whose frame is MainFrame
    // (with its slot strip StripBottom pixels below its top) the first time.
    void Place(QRect mainFrame, int stripBottom);

    void AuditionRow(int viewRow);
    void CopyRowToSlot(int viewRow, int slot);
    void NewBankFromSelection();
    void UseAsExploreTarget();
    // "Find Similar" (Ctrl+Shift+F): the ten patches nearest in sound to the current one.
    void FindSimilar();
    // "Export as SysEx..." (Ctrl+Shift+E): the chosen patches' sound dumps, in the list's order.
    void ExportSysEx();
    // Ctrl+1 to Ctrl+5 rate the chosen patches, Ctrl+0 clears it; Ctrl+H hides them, or shows
    // them again when all are hidden; Ctrl+Shift+T adds their categories to their tags.
    void RateChosen(int rating);
    void HideChosen();
    void TagChosenCategories();
    const XCategoryRules& Categories() const { return *CategoryRules; }
    TSimilarPanel& Similar() const { return *SimilarPanel; }
    // The patches New Bank from Selection hands on, and how many rows were chosen.
    std::vector<XPatch> BankPatches(int* chosen = nullptr) const;

    QLineEdit& SearchField() const { return *SearchEdit; }
    QTableView& Table() const { return *TableView; }
    XLibraryModel& Rows() const { return *Model; }
    QTableView& MemoriesTable() const;
    XMemoriesModel& Memories() const;
    QLabel& MemoriesTitle() const;
    QProgressBar& Progress() const { return *ProgressBar; }
    QLabel& Count() const { return *CountLabel; }
    // What went wrong last with a tag or favourite, or empty.
    QLabel& Notice() const { return *NoticeLabel; }

protected:
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildLayout();
    QLayout* BuildSearchRow();
    void BuildTable();
    QLayout* BuildCopyRow();
    void BuildActions();
    void BuildMarkActions();
    std::vector<const XLibraryPatch*> ChosenPatches() const;
    void Save(const XLibraryWrite& write);
    // Gives every chosen sound Mark's rating or Hidden mark, in the list and the index.
    void MarkChosen(XLibraryWrite mark);
    QAction* AddAction(const QString& text, const QString& keys, const std::function<void()>& run);
    void FitColumns();
    void Read();
    void ScanProgress(int done, int total);
    void ScanFinished();
    void WatchFolders();
    void ShowCount();
    void Search(const QString& text);
    void WriteReported(const XLibraryWriteResult& result);
    void ShowStored(const XLibraryWriteResult& result);
    void ShowNotice(const QString& text);
    void StoreGeometry() const;
    std::optional<XPatch> PatchOfViewRow(int viewRow) const;

    QString DatabasePath;
    std::unique_ptr<XLibraryWorker> Scanner;
    std::unique_ptr<XLibraryWriter> Writer;
    XLibraryModel* Model = nullptr;
    QLineEdit* SearchEdit = nullptr;
    QTableView* TableView = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QLabel* CountLabel = nullptr;
    QLabel* NoticeLabel = nullptr;
    QComboBox* SlotChoice = nullptr;
    QAction* NewBank = nullptr;
    TMemoriesPanel* MemoriesPanel = nullptr;
    QFileSystemWatcher* Watcher = nullptr;
    bool ScanQueued = false;
    bool RefreshPending = false;
    QStringList Folders; // as the last scan found them in the index
    // The writes handed to the writer and not yet reported saved, by patch and kind.
    std::set<std::pair<XPatchData, XLibraryWrite::XKind>> Unsaved;
    // Shared with the index's thread, whose jobs may outlive the window.
    std::shared_ptr<const XCategoryRules> CategoryRules;
    TSimilarPanel* SimilarPanel = nullptr;
};
