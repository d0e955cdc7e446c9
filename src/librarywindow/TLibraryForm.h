#pragma once

#include "model/XPatch.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

class QComboBox;
class QFileSystemWatcher;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTableView;
class XLibraryDatabase;
class XLibraryFilter;
class XLibraryModel;

// The library window: every patch of the bank files below the user's folders, searched as the
// user types, with tags, favourites and duplicates. The folders are read again off the window
// thread when the window opens and whenever a file below them changes, with a progress bar and
// a count. It never writes a bank file; what it does to the editor's bank goes through OnAudition
// and OnCopyToSlot.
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

    // Asks for a folder through the modal seam, keeps it and reads it.
    void AddFolder();
    // Reads the folders again off the window thread; a request during a read runs after it.
    void Refresh();
    bool Scanning() const { return scanner.joinable(); }

    void AuditionRow(int viewRow);
    void CopyRowToSlot(int viewRow, int slot);

    QLineEdit& SearchField() const { return *search; }
    QTableView& Table() const { return *table; }
    XLibraryModel& Rows() const { return *model; }
    QProgressBar& Progress() const { return *progress; }
    QLabel& Count() const { return *count; }

protected:
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildLayout();
    void ScanProgress(int done, int total);
    void ScanFinished(const QString& error);
    void Reload();
    void WatchFolders();
    void ShowCount();
    std::optional<XPatch> PatchOfViewRow(int viewRow) const;

    QString databasePath;
    std::unique_ptr<XLibraryDatabase> database;
    XLibraryModel* model = nullptr;
    XLibraryFilter* filter = nullptr;
    QLineEdit* search = nullptr;
    QTableView* table = nullptr;
    QProgressBar* progress = nullptr;
    QLabel* count = nullptr;
    QComboBox* slotChoice = nullptr;
    QFileSystemWatcher* watcher = nullptr;
    // Reads the folders with a database connection of its own; joined before the next read
    // starts and before the window goes.
    std::thread scanner;
    bool refreshPending = false;
};
