/*
 * Runs the library window: a searchable list of patches with panels for similar patches and
 * synthesizer memories. Database reads and scans are jobs posted to Scanner, whose replies fill
 * Model and the labels; edits go to Writer, which answers through WriteReported. ScanQueued and
 * RefreshPending keep scans from piling up, and Unsaved holds the marks not yet confirmed as
 * stored. Patches leave the window through callbacks that the owner may set, for audition,
 * copying, new banks and exploring. The widgets are made in BuildLayout, which must run before a
 * notice or a job's reply can be shown.
 */
#include "librarywindow/TLibraryForm.h"

#include "interface/services/ErrorGuard.h"
#include "interface/services/Modal.h"
#include "interface/services/Placement.h"
#include "interface/services/Screen.h"
#include "interface/services/WindowLook.h"
#include "library/LibraryBank.h"
#include "library/PatchDistance.h"
#include "library/XLibraryDatabase.h"
#include "library/XLibraryScan.h"
#include "library/XLibraryWriter.h"
#include "librarywindow/LibraryPlacement.h"
#include "librarywindow/SideTable.h"
#include "librarywindow/TMemoriesPanel.h"
#include "librarywindow/TSimilarPanel.h"
#include "librarywindow/XLibraryModel.h"
#include "librarywindow/XLibraryWorker.h"
#include "model/ParameterText.h"
#include "util/FileBytes.h"
#include "util/ProcessTexts.h"
#include "util/XRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QDirIterator>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <map>
#include <set>

namespace {

// The list takes a slot's name typed on it, a bank letter and then a number: "B", "1" copies
// the chosen patch to B1. Return auditions it, as a double click does.
class XLibraryTable : public QTableView {
public:
    // Gets a slot counted from 0. It is called without a check, so it must be set before the table
    // takes keys; OnReturn may stay empty.
    std::function<void(int slot)> OnSlotTyped;
    std::function<void()> OnReturn;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        // The letter is not passed on, because the base class would take it as a keyboard search
        // and move the current row away from the patch about to be copied.
        if (key >= Qt::Key_A && key <= Qt::Key_C && event->modifiers() == Qt::NoModifier) {
            PendingBank = key - Qt::Key_A;
            return;
        }
        // The modifiers are not tested here, so digits of the numeric keypad count too. "C" then
        // "3" gives 2 * 4 + 2 = 10, the eleventh slot. A digit with no letter before it falls
        // through to the base class.
        if (key >= Qt::Key_1 && key <= Qt::Key_4 && PendingBank >= 0) {
            const int slot = PendingBank * 4 + (key - Qt::Key_1);
            PendingBank = -1;
            Guarded([&] { OnSlotTyped(slot); });
            return;
        }
        // Any other key drops the pending letter, so "B", an arrow and "1" copies nothing.
        PendingBank = -1;
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && OnReturn) {
            Guarded([&] { OnReturn(); });
            return;
        }
        QTableView::keyPressEvent(event);
    }

    // A tool tip only where the cell cuts its text short or shows less than the whole (a file's
    // name, not its path), so that a pointer resting on the list is not covered for nothing.
    bool viewportEvent(QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            const QModelIndex index = indexAt(static_cast<QHelpEvent*>(event)->pos());
            const QString shown = index.data(Qt::DisplayRole).toString();
            const QString full = index.data(Qt::ToolTipRole).toString();
            // Two average characters are taken off for the cell's margins, so a text that only
            // just fits may still get its tip.
            const int room = visualRect(index).width() - 2 * fontMetrics().averageCharWidth();
            // Off the rows the index is invalid and both texts are empty, so this also hides the
            // tip there. Returning true ends the event; the base class would otherwise show the
            // tip.
            if (full.isEmpty() ||
                (full == shown && fontMetrics().horizontalAdvance(shown) <= room)) {
                QToolTip::hideText();
                return true;
            }
        }
        return QTableView::viewportEvent(event);
    }

private:
    int PendingBank = -1;
};

const QString GeometryGroup = QStringLiteral("LibraryForm");

void OpenStore(XRegistry& registry) {
    registry.OpenKey(RegistryRoot + QStringLiteral("Corvanel"));
}

// The progress bar moves every this many files, so that a scan does not flood the window.
constexpr int ProgressStep = 50;

} // namespace

TLibraryForm::TLibraryForm(QWidget* owner, const QString& path)
    : QDialog(owner, Qt::Window), DatabasePath(path),
      Scanner(std::make_unique<XLibraryWorker>(*this, path)),
      CategoryRules(std::make_shared<const XCategoryRules>(XCategoryRules::Load())) {
    setObjectName(QStringLiteral("LibraryForm"));
    setWindowTitle(QStringLiteral("Corvanel Library"));
    Model = new XLibraryModel(this);
    Writer =
        std::make_unique<XLibraryWriter>(path, this, [this](const XLibraryWriteResult& result) {
            Guarded([&] { WriteReported(result); });
        });
    // An edit made in a cell is noted in Unsaved before the writer gets it, so that the report
    // finds an entry to remove. The key is the patch's bytes and the kind of mark, not the row, so
    // a tag and a favourite mark on one sound are tracked apart.
    Model->OnTagsEdited = [this](const XPatchData& patchData, const QStringList& tags,
                                 const QStringList&) {
        Unsaved.insert({patchData, XLibraryWrite::XKind::Tags});
        Writer->SetTags(patchData, tags);
    };
    Model->OnFavouriteEdited = [this](const XPatchData& patchData, bool favourite) {
        Unsaved.insert({patchData, XLibraryWrite::XKind::Favourite});
        Writer->SetFavourite(patchData, favourite);
    };
    // A scan that fails does not reach its closing reply, so ScanFinished is called here. Without
    // it ScanQueued would stay set, and each later Refresh would only mark itself pending and
    // start nothing.
    Scanner->OnFailed = [this](const QString& error) {
        ScanFinished();
        ShowTopLevelError(error);
    };
    Watcher = new QFileSystemWatcher(this);
    connect(Watcher, &QFileSystemWatcher::directoryChanged, this,
            GuardedSlot([this] { Refresh(); }));
    connect(Watcher, &QFileSystemWatcher::fileChanged, this, GuardedSlot([this] { Refresh(); }));
    BuildLayout();
    ApplyWindowLook(*this);
    resize(900, 500);
    // Has to follow BuildLayout, which makes NoticeLabel.
    if (!CategoryRules->Problems().empty())
        ShowNotice(CategoryRules->ProblemText());
    // Fills the list from what the index already holds. The list stays empty until the job
    // replies; looking for new files is left to the Refresh in showEvent.
    Read();
}

// The scan is not waited for: one stuck on a file finishes on its own. The writer stores what
// it was given and never tried.
TLibraryForm::~TLibraryForm() {
    Scanner->Stop();
}

void TLibraryForm::BuildLayout() {
    QLayout* top = BuildSearchRow();
    BuildTable();
    NoticeLabel = new QLabel(this);
    NoticeLabel->setWordWrap(true);
    NoticeLabel->setVisible(false);
    SimilarPanel = new TSimilarPanel(this);
    SimilarPanel->setVisible(false);
    SimilarPanel->OnAudition = [this](const XLibraryPatch& patch) {
        if (OnAudition)
            OnAudition(MakePatch(patch.Data, patch.Name));
    };
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    split->addWidget(TableView);
    split->addWidget(SimilarPanel);
    // Shares this form's Scanner, so the panel's jobs and the form's go to the same worker.
    MemoriesPanel = new TMemoriesPanel(this, *Scanner);
    split->addWidget(MemoriesPanel);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setStretchFactor(2, 1);
    // Needs TableView and MemoriesPanel from above, and must come before BuildCopyRow, which reads
    // NewBank and the table's list of actions.
    BuildActions();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    layout->addWidget(NoticeLabel);
    layout->addLayout(BuildCopyRow());
}

// Every action has a key and sits in the list's context menu and the Actions button's menu.
void TLibraryForm::BuildActions() {
    TableView->setContextMenuPolicy(Qt::ActionsContextMenu);
    NewBank = AddAction(QStringLiteral("New Bank from Selection"), QStringLiteral("Ctrl+Shift+N"),
                        [this] { NewBankFromSelection(); });
    AddAction(QStringLiteral("Use as Explore Target"), QStringLiteral("Ctrl+T"),
              [this] { UseAsExploreTarget(); });
    AddAction(QStringLiteral("Find Similar"), QStringLiteral("Ctrl+Shift+F"),
              [this] { FindSimilar(); });
    AddAction(QStringLiteral("Export as SysEx..."), QStringLiteral("Ctrl+Shift+E"),
              [this] { ExportSysEx(); });
    BuildMarkActions();
    // Checked, it shows the memories beside the list; the check itself does the work.
    QAction* shown =
        AddAction(QStringLiteral("Synthesizer Memories"), QStringLiteral("Ctrl+M"), [] {});
    shown->setCheckable(true);
    // Connected to toggled rather than triggered, so the panel also follows a check set from code.
    connect(shown, &QAction::toggled, MemoriesPanel, &QWidget::setVisible);
}

void TLibraryForm::BuildMarkActions() {
    // The rating is captured by value, since the actions outlive the loop. Keys 1 to 5 give that
    // rating, and 0 below clears it.
    for (int rating = 1; rating <= 5; ++rating)
        AddAction(QStringLiteral("Rate %1").arg(rating), QStringLiteral("Ctrl+%1").arg(rating),
                  [this, rating] { RateChosen(rating); });
    AddAction(QStringLiteral("Clear Rating"), QStringLiteral("Ctrl+0"), [this] { RateChosen(0); });
    AddAction(QStringLiteral("Hide or Show"), QStringLiteral("Ctrl+H"), [this] { HideChosen(); });
    AddAction(QStringLiteral("Tags from Categories"), QStringLiteral("Ctrl+Shift+T"),
              [this] { TagChosenCategories(); });
}

void TLibraryForm::ShowSynthesizer(const XSynthesizerIdentity& synthesizer) {
    MemoriesPanel->ShowSynthesizer(synthesizer);
}

void TLibraryForm::ReadMemories() {
    MemoriesPanel->Read();
}

QTableView& TLibraryForm::MemoriesTable() const {
    return MemoriesPanel->Table();
}

XMemoriesModel& TLibraryForm::Memories() const {
    return MemoriesPanel->Memories();
}

QLabel& TLibraryForm::MemoriesTitle() const {
    return MemoriesPanel->Title();
}

QAction* TLibraryForm::AddAction(const QString& text, const QString& keys,
                                 const std::function<void()>& run) {
    auto* action = new QAction(text, this);
    action->setShortcut(QKeySequence(keys));
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, GuardedSlot([run] { run(); }));
    // Added to the form as well as the table: the form makes the key work wherever the focus is in
    // the window, and the table supplies the context menu and the Actions menu.
    addAction(action);
    TableView->addAction(action);
    return action;
}

QLayout* TLibraryForm::BuildSearchRow() {
    SearchEdit = new QLineEdit(this);
    SearchEdit->setAccessibleName(QStringLiteral("Search the library"));
    SearchEdit->setPlaceholderText(QStringLiteral("Search names, files and tags; filter with "
                                                  "Parameter=Value, e.g. Octave=Both"));
    SearchEdit->setClearButtonEnabled(true);
    connect(SearchEdit, &QLineEdit::textChanged, this,
            GuardedSlot([this](const QString& text) { Search(text); }));
    auto* addFolder = new QPushButton(QStringLiteral("Add Folder..."), this);
    // In a QDialog, Return presses an auto-default button, so Return in the search field would
    // open the folder dialog. The other buttons turn it off for the same reason.
    addFolder->setAutoDefault(false);
    connect(addFolder, &QPushButton::clicked, this, GuardedSlot([this] { AddFolder(); }));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setVisible(false);
    CountLabel = new QLabel(this);
    auto* row = new QHBoxLayout;
    row->addWidget(SearchEdit, 1);
    row->addWidget(addFolder);
    row->addWidget(ProgressBar);
    row->addWidget(CountLabel);
    return row;
}

// Tab leaves the list for the next control; the arrows move inside it.
void TLibraryForm::BuildTable() {
    auto* view = new XLibraryTable;
    TableView = view;
    TableView->setParent(this);
    TableView->setAccessibleName(QStringLiteral("Patches"));
    TableView->setModel(Model);
    TableView->setSortingEnabled(true);
    TableView->sortByColumn(XLibraryModel::NameColumn, Qt::AscendingOrder);
    TableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    TableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    TableView->setDragEnabled(true);
    TableView->setDragDropMode(QAbstractItemView::DragOnly);
    // A double click opens the editor only where the model lets a cell be edited. The handler
    // below leaves out the tags column, so a double click there edits without also playing the
    // patch.
    TableView->setEditTriggers(QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed);
    TableView->setTabKeyNavigation(false);
    TableView->setWordWrap(false);
    TableView->setTextElideMode(Qt::ElideRight);
    TableView->horizontalHeader()->setStretchLastSection(true);
    TableView->verticalHeader()->setVisible(false);
    TableView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Without a current cell this gives -1, which is passed on as it is; PatchOfViewRow answers
    // nothing when the model has no patch for a row.
    const auto currentRow = [this] { return TableView->currentIndex().row(); };
    view->OnSlotTyped = [this, currentRow](int slot) { CopyRowToSlot(currentRow(), slot); };
    view->OnReturn = [this, currentRow] { AuditionRow(currentRow()); };
    connect(TableView, &QTableView::doubleClicked, this,
            GuardedSlot([this](const QModelIndex& index) {
                if (index.column() != XLibraryModel::TagsColumn)
                    AuditionRow(index.row());
            }));
}

QLayout* TLibraryForm::BuildCopyRow() {
    SlotChoice = new QComboBox(this);
    SlotChoice->setAccessibleName(QStringLiteral("Slot to copy to"));
    // Items are added in slot order, so the combo box's index is the slot number itself and goes
    // to CopyRowToSlot unchanged.
    for (int slot = 0; slot < PatchCount; ++slot)
        SlotChoice->addItem(SlotName(slot));
    auto* copy = new QPushButton(QStringLiteral("Copy to Slot"), this);
    copy->setAutoDefault(false);
    connect(copy, &QPushButton::clicked, this, GuardedSlot([this] {
                CopyRowToSlot(TableView->currentIndex().row(), SlotChoice->currentIndex());
            }));
    auto* bank = new QPushButton(NewBank->text(), this);
    bank->setAutoDefault(false);
    // The button triggers the action instead of calling the method, so the button, the key and the
    // menus take one path.
    connect(bank, &QPushButton::clicked, NewBank, &QAction::trigger);
    auto* more = new QPushButton(QStringLiteral("Actions"), this);
    more->setAutoDefault(false);
    auto* menu = new QMenu(more);
    // Copies the list of actions as it stands now; an action added to the table later would show
    // in the context menu but not here.
    menu->addActions(TableView->actions());
    more->setMenu(menu);
    auto* row = new QHBoxLayout;
    row->addWidget(more);
    row->addWidget(bank);
    row->addStretch(1);
    row->addWidget(SlotChoice);
    row->addWidget(copy);
    return row;
}

// Every column as wide as its widest entry: the lists and numbers in full, measured on all
// their values; the free texts (names, files, tags, duplicates) on a few of the longest, up to
// a bound past which the rest shows as a tool tip. Columns only grow, so a rescan never takes
// back the width the user gave one.
void TLibraryForm::FitColumns() {
    const QFontMetrics metrics(TableView->font());
    const QFontMetrics titleMetrics(TableView->horizontalHeader()->font());
    const int padding = 2 * metrics.averageCharWidth() + 8;
    const int indicator = titleMetrics.height() + 12; // the sort arrow and the section's margins
    // With an average character of 8 pixels the padding is 24 and the bound 288: a free text 400
    // pixels wide gets 288, one 200 wide gets 224.
    const int bound = 36 * metrics.averageCharWidth();
    for (int column = 0; column < XLibraryModel::ColumnCount; ++column) {
        QStringList texts = XLibraryModel::Entries(column);
        // A column with no fixed entries is free text and gets the bound. A column with entries
        // has no limit, so its values are not cut.
        const int most = texts.isEmpty() ? bound : std::numeric_limits<int>::max();
        if (texts.isEmpty())
            texts = Model->LongestTexts(column, 8);
        // The title is the least width in both cases, even when it is wider than the bound.
        int width = titleMetrics.horizontalAdvance(
                        Model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()) +
                    indicator;
        for (const QString& text : texts)
            width = std::max(width, std::min(most, metrics.horizontalAdvance(text) + padding));
        TableView->setColumnWidth(column, std::max(width, TableView->columnWidth(column)));
    }
}

void TLibraryForm::Read() {
    // The job takes its own shared pointer to the rules, so it does not reach into the form for
    // them. Making the rows is done in the job, and the model and labels are touched only in
    // replies.
    Scanner->Post(
        [this, rules = CategoryRules](XLibraryDatabase& database, const XLibraryWorker::XJob& job) {
            auto rows =
                std::make_shared<XLibraryRowSet>(MakeLibraryRows(database.Snapshot(), rules.get()));
            if (!database.Notice().isEmpty())
                job.Reply([this, notice = database.Notice()] { ShowNotice(notice); });
            job.Reply([this, rows] {
                // The rows are moved out of the shared set, which spares a copy of the whole
                // library and means that this reply can run only once.
                Model->SetRows(std::move(*rows));
                FitColumns();
                ShowCount();
            });
        });
}

void TLibraryForm::AddFolder() {
    const QString folder = Modal::Current().ChooseFolder(QStringLiteral("Add Folder to Library"));
    if (folder.isEmpty())
        return;
    // Posted before Refresh posts its scan, because the scan asks the database for its folders and
    // must find the new one there. If a scan is already queued, Refresh marks itself pending and
    // the scan that follows picks the folder up.
    Scanner->Post([folder](XLibraryDatabase& database, const XLibraryWorker::XJob&) {
        database.AddFolder(folder);
    });
    Refresh();
}

bool TLibraryForm::Scanning() const {
    return Scanner->Busy();
}

bool TLibraryForm::Writing() const {
    // A write that failed stays in Unsaved, so this remains true until a later report says it was
    // saved.
    return !Unsaved.empty();
}

// The scan replies with the rows only when it read or dropped a file, so a scan that found
// nothing new leaves the list as it is.
void TLibraryForm::Refresh() {
    // However many changes arrive while a scan is queued, they leave one flag, so ten watcher
    // signals lead to one further scan and not ten. That scan is needed because the running one
    // may have passed the changed file already.
    if (ScanQueued) {
        RefreshPending = true;
        return;
    }
    ScanQueued = true;
    RefreshPending = false;
    // An empty range makes the bar show plain activity until ScanProgress knows the total.
    ProgressBar->setRange(0, 0);
    ProgressBar->setVisible(true);
    Scanner->Post([this, rules = CategoryRules](XLibraryDatabase& database,
                                                const XLibraryWorker::XJob& job) {
        const QStringList found = database.Folders();
        const XScanResult result = ScanLibrary(
            database, found,
            [&](int done, int total) {
                // With 120 files the counts 50, 100 and 120 get through. The second test lets the
                // last one pass when the total is no multiple of the step.
                if (done % ProgressStep == 0 || done == total)
                    job.Reply([this, done, total] { ScanProgress(done, total); });
            },
            job.StopToken());
        // A stopped scan sends neither rows nor the closing reply. The form asks for the stop in
        // its destructor, when there is no list left to update.
        if (result.Stopped)
            return;
        if (result.Read > 0 || result.Removed > 0) {
            auto rows =
                std::make_shared<XLibraryRowSet>(MakeLibraryRows(database.Snapshot(), rules.get()));
            job.Reply([this, rows] {
                Model->UpdateRows(std::move(*rows));
                FitColumns();
                ShowCount();
            });
        }
        // Sent after the rows and also when nothing changed, since it is what ends the scan.
        // Folders must be set before ScanFinished, which sets the watcher on them; they are the
        // folders this scan read, not a newer list.
        job.Reply([this, found] {
            Folders = found;
            ScanFinished();
        });
    });
}

void TLibraryForm::ScanProgress(int done, int total) {
    ProgressBar->setRange(0, total);
    ProgressBar->setValue(done);
    // Borrows the label that otherwise counts patches; ScanFinished puts the count back.
    CountLabel->setText(QStringLiteral("%1 of %2 files").arg(done).arg(total));
}

void TLibraryForm::ScanFinished() {
    // Cleared before the pending Refresh below, which would otherwise see a scan still queued and
    // only set the flag again. This runs after a failed scan too, so a pending request is not
    // lost.
    ScanQueued = false;
    ProgressBar->setVisible(false);
    ShowCount();
    WatchFolders();
    if (RefreshPending)
        Refresh();
}

void TLibraryForm::ShowCount() {
    CountLabel->setText(
        QStringLiteral("%1 of %2 patches").arg(Model->rowCount()).arg(Model->PatchCount()));
}

// The chosen row stays chosen while the search still finds it.
void TLibraryForm::Search(const QString& text) {
    const QModelIndex current = TableView->currentIndex();
    // View rows change with the query, so the row is remembered by the model's own number. A patch
    // in view row 40 that the new query leaves in row 3 is found again there.
    const int chosen = Model->RowNumber(current.row());
    Model->SetQuery(text);
    const int viewRow = chosen >= 0 ? Model->ViewRowOf(chosen) : -1;
    // Selecting with ClearAndSelect leaves this one row chosen, so a selection of several rows
    // shrinks to the current one.
    if (viewRow >= 0)
        TableView->selectionModel()->setCurrentIndex(Model->index(viewRow, current.column()),
                                                     QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    ShowCount();
}

// Folders report files added or removed below them; a file reports being rewritten.
void TLibraryForm::WatchFolders() {
    // The old paths are dropped and the list is built anew after each scan. Qt stops watching a
    // file that was removed or renamed, so one saved by replacing it would report no further
    // change without this. The test is there because Qt warns about an empty list.
    if (!Watcher->files().isEmpty())
        Watcher->removePaths(Watcher->files());
    if (!Watcher->directories().isEmpty())
        Watcher->removePaths(Watcher->directories());
    QStringList paths;
    for (const QString& folder : Folders) {
        paths.append(folder);
        // Watching a folder does not cover the folders inside it, so each one below is added by
        // itself.
        QDirIterator below(folder, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (below.hasNext())
            paths.append(below.next());
    }
    paths.append(LibraryFilesBelow(Folders));
    if (!paths.isEmpty())
        Watcher->addPaths(paths);
}

// What the list shows once a write is reported: what was saved, or what the index still holds.
void TLibraryForm::ShowStored(const XLibraryWriteResult& result) {
    const XLibraryWrite& write = result.Write;
    const bool saved = result.Saved;
    // Only the mark that the write was about is put back, so the report of a rating does not
    // disturb a tag edit still waiting on the same sound.
    switch (write.Kind) {
    case XLibraryWrite::XKind::Tags:
        return Model->RestoreTags(write.Data, saved ? write.Tags : result.StoredTags);
    case XLibraryWrite::XKind::Favourite:
        return Model->RestoreFavourite(write.Data,
                                       saved ? write.Favourite : result.StoredFavourite);
    case XLibraryWrite::XKind::Rating:
        return Model->RestoreRating(write.Data, saved ? write.Rating : result.StoredRating);
    case XLibraryWrite::XKind::Hidden:
        return Model->RestoreHidden(write.Data, saved ? write.Hidden : result.StoredHidden);
    }
}

// The writer reports each write, and a write that failed once more when it lands. Until then
// the cell shows what the index holds, and the notice says why it was not saved.
void TLibraryForm::WriteReported(const XLibraryWriteResult& result) {
    const XLibraryWrite& write = result.Write;
    // Only a saved write leaves Unsaved; a failed one stays so that Writing goes on answering
    // true.
    if (result.Saved)
        Unsaved.erase({write.Data, write.Kind});
    // When the write failed and the stored value could not be learned either, the cell keeps what
    // it shows.
    if (result.Saved || result.StoredKnown)
        ShowStored(result);
    if (result.Saved) {
        // The notice goes only once nothing is left unsaved, so that one write landing does not
        // wipe the reason another is still waiting.
        if (Unsaved.empty())
            ShowNotice({});
        return;
    }
    // Indexed by the number of the kind, so the texts must stand in the order of XKind, and a new
    // kind needs its text here.
    static const char* const what[] = {"The tag", "The favourite mark", "The rating",
                                       "The Hidden mark"};
    ShowNotice(QString::fromLatin1(what[int(write.Kind)]) +
               QStringLiteral(" was not saved, because ") + result.Reason);
}

// An empty text hides the label and gives its room back to the list.
void TLibraryForm::ShowNotice(const QString& text) {
    NoticeLabel->setText(text);
    NoticeLabel->setVisible(!text.isEmpty());
}

void TLibraryForm::Place(QRect mainFrame, int stripBottom) {
    XRegistry registry;
    OpenStore(registry);
    const QRect stored(registry.ReadGroupInteger(GeometryGroup, QStringLiteral("Left"), 0),
                       registry.ReadGroupInteger(GeometryGroup, QStringLiteral("Top"), 0),
                       registry.ReadGroupInteger(GeometryGroup, QStringLiteral("Width"), 0),
                       registry.ReadGroupInteger(GeometryGroup, QStringLiteral("Height"), 0));
    // Values missing from the registry read as 0, so a width or height of 0 means that no geometry
    // was stored and the place is worked out beside the main window. A stored one goes through
    // KeepOnScreen, as the screens may have changed since.
    const QRect place =
        stored.width() > 0 && stored.height() > 0
            ? KeepOnScreen(stored)
            : LibraryWindowPlace(mainFrame, stripBottom, size(), Screen::Current().WorkArea());
    move(place.topLeft());
    resize(place.size());
}

void TLibraryForm::StoreGeometry() const {
    XRegistry registry;
    OpenStore(registry);
    registry.HoldWrites();
    // The position is the frame's but the size is that of the window without its frame. That
    // matches Place, where move sets the frame's corner and resize the inner size; storing the
    // frame's size would make the window grow at each opening.
    const QRect frame = frameGeometry();
    registry.WriteGroupInteger(GeometryGroup, QStringLiteral("Left"), frame.left());
    registry.WriteGroupInteger(GeometryGroup, QStringLiteral("Top"), frame.top());
    registry.WriteGroupInteger(GeometryGroup, QStringLiteral("Width"), width());
    registry.WriteGroupInteger(GeometryGroup, QStringLiteral("Height"), height());
    registry.Commit();
}

// Gives a patch of its own instead of a pointer into the model, so the caller may keep it while
// the rows change. Nothing comes back where the model has no patch for the row.
std::optional<XPatch> TLibraryForm::PatchOfViewRow(int viewRow) const {
    const XLibraryPatch* patch = Model->PatchAt(viewRow);
    if (patch == nullptr)
        return std::nullopt;
    return MakePatch(patch->Data, patch->Name);
}

void TLibraryForm::AuditionRow(int viewRow) {
    const std::optional<XPatch> patch = PatchOfViewRow(viewRow);
    if (patch && OnAudition)
        OnAudition(*patch);
}

void TLibraryForm::CopyRowToSlot(int viewRow, int slot) {
    const std::optional<XPatch> patch = PatchOfViewRow(viewRow);
    if (patch && OnCopyToSlot)
        OnCopyToSlot(*patch, slot);
}

// The chosen rows in the list's order; none chosen, the list's first rows.
std::vector<XPatch> TLibraryForm::BankPatches(int* chosen) const {
    std::vector<int> viewRows;
    for (const QModelIndex& index : TableView->selectionModel()->selectedRows())
        viewRows.push_back(index.row());
    // The selection lists its rows in no promised order, and the order here decides which slot
    // each patch gets.
    std::sort(viewRows.begin(), viewRows.end());
    const bool anyChosen = !viewRows.empty();
    if (!anyChosen) {
        // All rows are listed, not just twelve, because those without a patch are skipped below.
        for (int viewRow = 0; viewRow < Model->rowCount(); ++viewRow)
            viewRows.push_back(viewRow);
    }
    std::vector<XPatch> patches;
    int patchRows = 0;
    for (const int viewRow : viewRows) {
        const XLibraryPatch* patch = Model->PatchAt(viewRow);
        if (patch == nullptr)
            continue;
        ++patchRows;
        // Chosen rows are counted to the end even when the bank is full, since the caller reports
        // the number: 15 chosen patches return twelve and set chosen to 15. With none chosen the
        // loop stops once a thirteenth is met, and chosen is 0.
        if (patches.size() < std::size_t(PatchCount))
            patches.push_back(MakePatch(patch->Data, patch->Name));
        else if (!anyChosen)
            break;
    }
    if (chosen != nullptr)
        *chosen = anyChosen ? patchRows : 0;
    return patches;
}

void TLibraryForm::NewBankFromSelection() {
    int chosen = 0;
    const std::vector<XPatch> patches = BankPatches(&chosen);
    if (patches.empty() || !OnNewBank)
        return;
    // Taking the list's first rows with none chosen gives 0 here, so it brings no notice.
    if (chosen > PatchCount)
        ShowNotice(QStringLiteral("A bank holds twelve patches: the first twelve of the %1 "
                                  "chosen are in the new bank.")
                       .arg(chosen));
    OnNewBank(patches);
}

void TLibraryForm::UseAsExploreTarget() {
    const std::optional<XPatch> patch = PatchOfViewRow(TableView->currentIndex().row());
    if (patch && OnExploreTarget)
        OnExploreTarget(*patch);
}

// The chosen rows, or the current one when none is chosen.
std::vector<const XLibraryPatch*> TLibraryForm::ChosenPatches() const {
    std::vector<int> viewRows;
    for (const QModelIndex& index : TableView->selectionModel()->selectedRows())
        viewRows.push_back(index.row());
    if (viewRows.empty())
        viewRows.push_back(TableView->currentIndex().row());
    std::sort(viewRows.begin(), viewRows.end());
    std::vector<const XLibraryPatch*> patches;
    for (const int viewRow : viewRows) {
        if (const XLibraryPatch* patch = Model->PatchAt(viewRow))
            patches.push_back(patch);
    }
    return patches;
}

void TLibraryForm::Save(const XLibraryWrite& write) {
    Unsaved.insert({write.Data, write.Kind});
    Writer->Write(write);
}

void TLibraryForm::MarkChosen(XLibraryWrite mark) {
    // The bytes are copied out first, so the loop that changes the model no longer needs the
    // pointers. The set also joins duplicates: three chosen rows with the same sound make one
    // write.
    std::set<XPatchData> sounds;
    for (const XLibraryPatch* patch : ChosenPatches())
        sounds.insert(patch->Data);
    for (const XPatchData& sound : sounds) {
        mark.Data = sound;
        // The list shows the mark at once, before it is stored; if the write fails, WriteReported
        // puts the stored value back. A kind other than Rating is taken as Hidden, so no other
        // kind may be passed.
        if (mark.Kind == XLibraryWrite::XKind::Rating)
            Model->RestoreRating(sound, mark.Rating);
        else
            Model->RestoreHidden(sound, mark.Hidden);
        Save(mark);
    }
}

void TLibraryForm::RateChosen(int rating) {
    XLibraryWrite mark{XLibraryWrite::XKind::Rating, {}, {}, false};
    mark.Rating = rating;
    MarkChosen(mark);
}

// Hides the chosen sounds; when every one is hidden already (a hidden=yes search), shows them.
void TLibraryForm::HideChosen() {
    const std::vector<const XLibraryPatch*> chosen = ChosenPatches();
    XLibraryWrite mark{XLibraryWrite::XKind::Hidden, {}, {}, false};
    // With three sounds chosen and two of them hidden, one is still showing, so all three become
    // hidden. With nothing chosen this is false, and MarkChosen has nothing to loop over.
    mark.Hidden = std::any_of(chosen.begin(), chosen.end(),
                              [](const XLibraryPatch* patch) { return !patch->Hidden; });
    MarkChosen(mark);
    ShowCount();
}

void TLibraryForm::TagChosenCategories() {
    // The new tags are collected before any is applied, so the model is not changed while pointers
    // into it are in use. Rows with the same sound share one entry, and the first one's tags are
    // used.
    std::map<XPatchData, QStringList> tagged;
    for (const XLibraryPatch* patch : ChosenPatches()) {
        QStringList tags = patch->Tags;
        for (const QString& category : CategoryRules->Categories(patch->Data)) {
            // Tags already there are kept in their order and compared without regard to case, so
            // "bass" keeps "Bass" from being added.
            if (!tags.contains(category, Qt::CaseInsensitive))
                tags.append(category);
        }
        // A sound that gains no tag is left out and causes no write.
        if (tags != patch->Tags)
            tagged.emplace(patch->Data, tags);
    }
    for (const auto& [sound, tags] : tagged) {
        Model->RestoreTags(sound, tags);
        Save({XLibraryWrite::XKind::Tags, sound, tags, false});
    }
}

// Over every patch row the model holds, hidden or not, whatever the search shows.
void TLibraryForm::FindSimilar() {
    const XLibraryPatch* target = Model->PatchAt(TableView->currentIndex().row());
    if (target == nullptr)
        return;
    const std::vector<XLibraryRow>& all = Model->AllRows();
    std::vector<XPatchData> sounds;
    // NearestPatches answers with positions in sounds, which leaves out the rows that are no
    // patches; rowOf leads back. With patches in rows 0 and 2 only, it holds 0 and 2, so index 1
    // means row 2.
    std::vector<std::size_t> rowOf;
    sounds.reserve(all.size());
    rowOf.reserve(all.size());
    std::size_t self = 0;
    for (std::size_t position = 0; position < all.size(); ++position) {
        if (!all[position].IsPatch())
            continue;
        // Compared by address, not by bytes, so the chosen row is found even when a duplicate of
        // its sound stands earlier. This relies on PatchAt pointing into the same rows that
        // AllRows returns.
        if (&all[position].Patch == target)
            self = sounds.size();
        sounds.push_back(all[position].Patch.Data);
        rowOf.push_back(position);
    }
    std::vector<TSimilarPanel::XEntry> entries;
    for (const XNearPatch& near : NearestPatches(sounds, self)) {
        const XLibraryPatch& patch = all[rowOf[near.Index]].Patch;
        entries.push_back({patch, near.Distance,
                           DifferencesText(LargestDifferences(target->Data, patch.Data),
                                           target->Data, patch.Data)});
    }
    SimilarPanel->Show(*target, entries);
}

void TLibraryForm::ExportSysEx() {
    std::vector<XPatch> patches;
    // Copied before the dialog opens, because a scan's reply may replace the model's rows while
    // the user picks a file. With nothing chosen this exports the current row alone, unlike a new
    // bank, which takes the list's first rows.
    for (const XLibraryPatch* patch : ChosenPatches())
        patches.push_back(MakePatch(patch->Data, patch->Name));
    if (patches.empty())
        return;
    const QString path = Modal::Current().SaveFile(
        {QStringLiteral("Export as SysEx"),
         QStringLiteral("System Exclusive (*.syx)|*.syx|All Files (*.*)|*.*"),
         QStringLiteral("syx"),
         {}});
    if (path.isEmpty())
        return;
    WriteFileBytes(path, SoundDumps(patches));
    if (patches.size() > std::size_t(PatchCount))
        ShowNotice(QStringLiteral("A .syx holds twelve sound dumps: the first twelve of the %1 "
                                  "chosen are in %2.")
                       .arg(patches.size())
                       .arg(path));
}

void TLibraryForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs at each showing, so files changed while the window was closed are found; a scan still
    // queued only makes this one pending.
    Refresh();
    ReadMemories();
}

// Closed by the window system, Escape or the program alike; a minimised window stays open.
void TLibraryForm::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // A spontaneous event comes from the window system, as when the window is minimised, and must
    // not count as closing.
    if (event->spontaneous())
        return;
    Guarded([this] { StoreGeometry(); });
    // Guarded apart from StoreGeometry, so that a failure to store the geometry does not keep the
    // owner from hearing of the close.
    if (OnClosed)
        Guarded([this] { OnClosed(); });
}
