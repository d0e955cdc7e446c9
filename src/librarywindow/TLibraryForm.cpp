#include "librarywindow/TLibraryForm.h"

#include "interface/services/ErrorGuard.h"
#include "interface/services/Modal.h"
#include "interface/services/Placement.h"
#include "interface/services/Screen.h"
#include "interface/services/WindowLook.h"
#include "library/LibraryFolders.h"
#include "library/XLibraryDatabase.h"
#include "library/XLibraryScan.h"
#include "librarywindow/LibraryPlacement.h"
#include "librarywindow/XLibraryModel.h"
#include "librarywindow/XLibraryWorker.h"
#include "model/ParameterText.h"
#include "util/ProcessTexts.h"
#include "util/XRegistry.h"

#include <QComboBox>
#include <QDirIterator>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

namespace {

// The list takes a slot's name typed on it, a bank letter and then a number: "B", "1" copies
// the chosen patch to B1. Return auditions it, as a double click does.
class XLibraryTable : public QTableView {
public:
    std::function<void(int slot)> OnSlotTyped;
    std::function<void()> OnReturn;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        if (key >= Qt::Key_A && key <= Qt::Key_C && event->modifiers() == Qt::NoModifier) {
            pendingBank = key - Qt::Key_A;
            return;
        }
        if (key >= Qt::Key_1 && key <= Qt::Key_4 && pendingBank >= 0) {
            const int slot = pendingBank * 4 + (key - Qt::Key_1);
            pendingBank = -1;
            Guarded([&] { OnSlotTyped(slot); });
            return;
        }
        pendingBank = -1;
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && OnReturn) {
            Guarded([&] { OnReturn(); });
            return;
        }
        QTableView::keyPressEvent(event);
    }

private:
    int pendingBank = -1;
};

// Thrown inside a scan whose window has closed, to leave it between two files.
struct XScanStopped : std::exception {
    const char* what() const noexcept override { return "The scan stopped."; }
};

const QString GeometryGroup = QStringLiteral("LibraryForm");

void OpenStore(XRegistry& registry) {
    registry.OpenKey(RegistryRoot + QStringLiteral("Corvanel"));
}

// How often a write that failed is tried again.
constexpr int RetryMilliseconds = 2000;
// The progress bar moves every this many files, so that a scan does not flood the window.
constexpr int ProgressStep = 50;

} // namespace

TLibraryForm::TLibraryForm(QWidget* owner, const QString& path)
    : QDialog(owner, Qt::Window), databasePath(path),
      scanner(std::make_unique<XLibraryWorker>(*this, path)),
      writer(std::make_unique<XLibraryWorker>(*this, path)) {
    setObjectName(QStringLiteral("LibraryForm"));
    setWindowTitle(QStringLiteral("Corvanel Library"));
    model = new XLibraryModel(this);
    model->OnTagsEdited = [this](const XPatchData& patchData, const QStringList& tags,
                                 const QStringList& previous) {
        storedTags.try_emplace(patchData, previous);
        WriteTags(patchData, tags);
    };
    model->OnFavouriteEdited = [this](const XPatchData& patchData, bool favourite) {
        WriteFavourite(patchData, favourite);
    };
    scanner->OnFailed = [this](const QString& error) {
        ScanFinished();
        ShowTopLevelError(error);
    };
    writer->OnFailed = [](const QString& error) { ShowTopLevelError(error); };
    watcher = new QFileSystemWatcher(this);
    connect(watcher, &QFileSystemWatcher::directoryChanged, this,
            GuardedSlot([this] { Refresh(); }));
    connect(watcher, &QFileSystemWatcher::fileChanged, this, GuardedSlot([this] { Refresh(); }));
    retry = new QTimer(this);
    retry->setInterval(RetryMilliseconds);
    connect(retry, &QTimer::timeout, this, GuardedSlot([this] { RetryWrites(); }));
    BuildLayout();
    ApplyWindowLook(*this);
    resize(900, 500);
    Read();
}

// Neither worker is waited for: one stuck on a file finishes on its own.
TLibraryForm::~TLibraryForm() {
    scanner->Stop();
    writer->Stop();
}

void TLibraryForm::BuildLayout() {
    QLayout* top = BuildSearchRow();
    BuildTable();
    notice = new QLabel(this);
    notice->setWordWrap(true);
    notice->setVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(table, 1);
    layout->addWidget(notice);
    layout->addLayout(BuildCopyRow());
}

QLayout* TLibraryForm::BuildSearchRow() {
    search = new QLineEdit(this);
    search->setAccessibleName(QStringLiteral("Search the library"));
    search->setPlaceholderText(QStringLiteral("Search names, files and tags; filter with "
                                              "Parameter=Value, e.g. Octave=Both"));
    search->setClearButtonEnabled(true);
    connect(search, &QLineEdit::textChanged, this,
            GuardedSlot([this](const QString& text) { Search(text); }));
    auto* addFolder = new QPushButton(QStringLiteral("Add Folder..."), this);
    addFolder->setAutoDefault(false);
    connect(addFolder, &QPushButton::clicked, this, GuardedSlot([this] { AddFolder(); }));
    progress = new QProgressBar(this);
    progress->setVisible(false);
    count = new QLabel(this);
    auto* row = new QHBoxLayout;
    row->addWidget(search, 1);
    row->addWidget(addFolder);
    row->addWidget(progress);
    row->addWidget(count);
    return row;
}

// Tab leaves the list for the next control; the arrows move inside it.
void TLibraryForm::BuildTable() {
    auto* view = new XLibraryTable;
    table = view;
    table->setParent(this);
    table->setAccessibleName(QStringLiteral("Patches"));
    table->setModel(model);
    table->setSortingEnabled(true);
    table->sortByColumn(XLibraryModel::NameColumn, Qt::AscendingOrder);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setDragEnabled(true);
    table->setDragDropMode(QAbstractItemView::DragOnly);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    table->setTabKeyNavigation(false);
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideRight);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    const auto currentRow = [this] { return table->currentIndex().row(); };
    view->OnSlotTyped = [this, currentRow](int slot) { CopyRowToSlot(currentRow(), slot); };
    view->OnReturn = [this, currentRow] { AuditionRow(currentRow()); };
    connect(table, &QTableView::doubleClicked, this, GuardedSlot([this](const QModelIndex& index) {
                if (index.column() != XLibraryModel::TagsColumn)
                    AuditionRow(index.row());
            }));
}

QLayout* TLibraryForm::BuildCopyRow() {
    slotChoice = new QComboBox(this);
    slotChoice->setAccessibleName(QStringLiteral("Slot to copy to"));
    for (int slot = 0; slot < PatchCount; ++slot)
        slotChoice->addItem(SlotName(slot));
    auto* copy = new QPushButton(QStringLiteral("Copy to Slot"), this);
    copy->setAutoDefault(false);
    connect(copy, &QPushButton::clicked, this, GuardedSlot([this] {
                CopyRowToSlot(table->currentIndex().row(), slotChoice->currentIndex());
            }));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(slotChoice);
    row->addWidget(copy);
    return row;
}

// Every column as wide as its widest entry: the lists and numbers in full, measured on all
// their values; the free texts (names, files, tags, duplicates) on a few of the longest, up to
// a bound past which the rest shows as a tool tip.
void TLibraryForm::FitColumns() {
    const QFontMetrics metrics(table->font());
    const QFontMetrics titleMetrics(table->horizontalHeader()->font());
    const int padding = 2 * metrics.averageCharWidth() + 8;
    const int indicator = titleMetrics.height() + 12; // the sort arrow and the section's margins
    const int bound = 36 * metrics.averageCharWidth();
    for (int column = 0; column < XLibraryModel::ColumnCount; ++column) {
        QStringList texts = XLibraryModel::Entries(column);
        const int most = texts.isEmpty() ? bound : std::numeric_limits<int>::max();
        if (texts.isEmpty())
            texts = model->LongestTexts(column, 8);
        int width = titleMetrics.horizontalAdvance(
                        model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()) +
                    indicator;
        for (const QString& text : texts)
            width = std::max(width, std::min(most, metrics.horizontalAdvance(text) + padding));
        table->setColumnWidth(column, width);
    }
}

void TLibraryForm::Read() {
    scanner->Post([this](XLibraryDatabase& database, const XLibraryWorker::XJob& job) {
        auto rows = std::make_shared<std::vector<XLibraryRow>>(MakeLibraryRows(database.Files()));
        job.Reply([this, rows] {
            model->SetRows(std::move(*rows));
            FitColumns();
            ShowCount();
        });
    });
}

void TLibraryForm::AddFolder() {
    const QString folder = Modal::Current().ChooseFolder(QStringLiteral("Add Folder to Library"));
    if (folder.isEmpty())
        return;
    AddLibraryFolder(folder);
    Refresh();
}

bool TLibraryForm::Scanning() const {
    return scanner->Busy();
}

bool TLibraryForm::Writing() const {
    return writesRunning > 0 || !unsavedTags.empty() || !unsavedFavourites.empty();
}

// The scan replies with the rows only when it read or dropped a file, so a scan that found
// nothing new leaves the list as it is.
void TLibraryForm::Refresh() {
    if (scanQueued) {
        refreshPending = true;
        return;
    }
    scanQueued = true;
    refreshPending = false;
    progress->setRange(0, 0);
    progress->setVisible(true);
    const QStringList folders = LibraryFolders();
    scanner->Post([this, folders](XLibraryDatabase& database, const XLibraryWorker::XJob& job) {
        const XScanResult result = ScanLibrary(database, folders, [&](int done, int total) {
            if (job.Stopped())
                throw XScanStopped();
            if (done % ProgressStep == 0 || done == total)
                job.Reply([this, done, total] { ScanProgress(done, total); });
        });
        if (result.Read > 0 || result.Removed > 0) {
            auto rows =
                std::make_shared<std::vector<XLibraryRow>>(MakeLibraryRows(database.Files()));
            job.Reply([this, rows] {
                model->UpdateRows(std::move(*rows));
                ShowCount();
            });
        }
        job.Reply([this] { ScanFinished(); });
    });
}

void TLibraryForm::ScanProgress(int done, int total) {
    progress->setRange(0, total);
    progress->setValue(done);
    count->setText(QStringLiteral("%1 of %2 files").arg(done).arg(total));
}

void TLibraryForm::ScanFinished() {
    scanQueued = false;
    progress->setVisible(false);
    ShowCount();
    WatchFolders();
    if (refreshPending)
        Refresh();
}

void TLibraryForm::ShowCount() {
    count->setText(
        QStringLiteral("%1 of %2 patches").arg(model->rowCount()).arg(model->PatchCount()));
}

// The chosen row stays chosen while the search still finds it.
void TLibraryForm::Search(const QString& text) {
    const QModelIndex current = table->currentIndex();
    const int chosen = model->RowNumber(current.row());
    model->SetQuery(text);
    const int viewRow = chosen >= 0 ? model->ViewRowOf(chosen) : -1;
    if (viewRow >= 0)
        table->selectionModel()->setCurrentIndex(model->index(viewRow, current.column()),
                                                 QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
    ShowCount();
}

// Folders report files added or removed below them; a file reports being rewritten.
void TLibraryForm::WatchFolders() {
    if (!watcher->files().isEmpty())
        watcher->removePaths(watcher->files());
    if (!watcher->directories().isEmpty())
        watcher->removePaths(watcher->directories());
    QStringList paths;
    for (const QString& folder : LibraryFolders()) {
        paths.append(folder);
        QDirIterator below(folder, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (below.hasNext())
            paths.append(below.next());
    }
    paths.append(LibraryFilesBelow(LibraryFolders()));
    if (!paths.isEmpty())
        watcher->addPaths(paths);
}

// The write runs on the writer's thread, where a busy index may keep it waiting; the window
// goes on. A write that fails shows again what the index holds and is tried again later.
void TLibraryForm::WriteTags(const XPatchData& patchData, const QStringList& tags) {
    unsavedTags.erase(patchData);
    ++writesRunning;
    writer->Post(
        [this, patchData, tags](XLibraryDatabase& database, const XLibraryWorker::XJob& job) {
            QString error;
            try {
                database.SetTags(patchData, tags);
            } catch (const std::exception& failure) {
                error = QString::fromUtf8(failure.what());
            }
            job.Reply([this, patchData, tags, error] {
                --writesRunning;
                if (error.isEmpty()) {
                    storedTags[patchData] = tags;
                    model->RestoreTags(patchData, tags);
                    WriteSaved();
                    return;
                }
                unsavedTags[patchData] = tags;
                model->RestoreTags(patchData, storedTags[patchData]);
                WriteFailed(QStringLiteral("The tags \"%1\" were not saved")
                                .arg(tags.join(QStringLiteral(", "))),
                            error);
            });
        });
}

void TLibraryForm::WriteFavourite(const XPatchData& patchData, bool favourite) {
    unsavedFavourites.erase(patchData);
    ++writesRunning;
    writer->Post(
        [this, patchData, favourite](XLibraryDatabase& database, const XLibraryWorker::XJob& job) {
            QString error;
            try {
                database.SetFavourite(patchData, favourite);
            } catch (const std::exception& failure) {
                error = QString::fromUtf8(failure.what());
            }
            job.Reply([this, patchData, favourite, error] {
                --writesRunning;
                if (error.isEmpty()) {
                    WriteSaved();
                    return;
                }
                unsavedFavourites[patchData] = favourite;
                model->RestoreFavourite(patchData, !favourite);
                WriteFailed(favourite ? QStringLiteral("The favourite mark was not saved")
                                      : QStringLiteral("The favourite mark was not taken off"),
                            error);
            });
        });
}

void TLibraryForm::WriteFailed(const QString& what, const QString& error) {
    notice->setText(what + QStringLiteral(": ") + error +
                    QStringLiteral(". It is tried again until the library's index takes it."));
    notice->setVisible(true);
    retry->start();
}

void TLibraryForm::WriteSaved() {
    if (unsavedTags.empty() && unsavedFavourites.empty() && writesRunning == 0) {
        retry->stop();
        notice->clear();
        notice->setVisible(false);
    }
}

// One round at a time: a round still waiting on a busy index is not piled on.
void TLibraryForm::RetryWrites() {
    if (writesRunning > 0)
        return;
    const auto tags = std::exchange(unsavedTags, {});
    for (const auto& [patchData, wanted] : tags) {
        model->RestoreTags(patchData, wanted);
        WriteTags(patchData, wanted);
    }
    const auto favourites = std::exchange(unsavedFavourites, {});
    for (const auto& [patchData, wanted] : favourites) {
        model->RestoreFavourite(patchData, wanted);
        WriteFavourite(patchData, wanted);
    }
}

void TLibraryForm::Place(QRect mainFrame, int stripBottom) {
    XRegistry registry;
    OpenStore(registry);
    const QRect stored(registry.ReadGroupInteger(GeometryGroup, QStringLiteral("Left"), 0),
                       registry.ReadGroupInteger(GeometryGroup, QStringLiteral("Top"), 0),
                       registry.ReadGroupInteger(GeometryGroup, QStringLiteral("Width"), 0),
                       registry.ReadGroupInteger(GeometryGroup, QStringLiteral("Height"), 0));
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
    const QRect frame = frameGeometry();
    registry.WriteGroupInteger(GeometryGroup, QStringLiteral("Left"), frame.left());
    registry.WriteGroupInteger(GeometryGroup, QStringLiteral("Top"), frame.top());
    registry.WriteGroupInteger(GeometryGroup, QStringLiteral("Width"), width());
    registry.WriteGroupInteger(GeometryGroup, QStringLiteral("Height"), height());
    registry.Commit();
}

std::optional<XPatch> TLibraryForm::PatchOfViewRow(int viewRow) const {
    const XLibraryPatch* patch = model->PatchAt(viewRow);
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

void TLibraryForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Refresh();
}

// Closed by the window system, Escape or the program alike; a minimised window stays open.
void TLibraryForm::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (event->spontaneous())
        return;
    Guarded([this] { StoreGeometry(); });
    if (OnClosed)
        Guarded([this] { OnClosed(); });
}
