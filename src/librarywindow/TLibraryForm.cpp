#include "librarywindow/TLibraryForm.h"

#include "interface/services/ErrorGuard.h"
#include "interface/services/Modal.h"
#include "library/LibraryFolders.h"
#include "library/XLibraryDatabase.h"
#include "library/XLibraryScan.h"
#include "librarywindow/XLibraryFilter.h"
#include "librarywindow/XLibraryModel.h"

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

} // namespace

TLibraryForm::TLibraryForm(QWidget* owner, const QString& path)
    : QDialog(owner, Qt::Window), databasePath(path),
      database(std::make_unique<XLibraryDatabase>(path)) {
    setObjectName(QStringLiteral("LibraryForm"));
    setWindowTitle(QStringLiteral("Corvanel Library"));
    model = new XLibraryModel(this);
    filter = new XLibraryFilter(*model, this);
    model->OnTagsEdited = [this](const XPatchData& patchData, const QStringList& tags) {
        database->SetTags(patchData, tags);
    };
    model->OnFavouriteEdited = [this](const XPatchData& patchData, bool favourite) {
        database->SetFavourite(patchData, favourite);
    };
    watcher = new QFileSystemWatcher(this);
    connect(watcher, &QFileSystemWatcher::directoryChanged, this,
            GuardedSlot([this] { Refresh(); }));
    connect(watcher, &QFileSystemWatcher::fileChanged, this, GuardedSlot([this] { Refresh(); }));
    BuildLayout();
    Reload();
    resize(900, 500);
}

TLibraryForm::~TLibraryForm() {
    if (scanner.joinable())
        scanner.join();
}

void TLibraryForm::BuildLayout() {
    search = new QLineEdit(this);
    search->setPlaceholderText(QStringLiteral("Search names, files and tags; filter with "
                                              "Parameter=Value, e.g. Octave=Both"));
    search->setClearButtonEnabled(true);
    connect(search, &QLineEdit::textChanged, this, GuardedSlot([this](const QString& text) {
                filter->SetQuery(text);
                ShowCount();
            }));
    auto* addFolder = new QPushButton(QStringLiteral("Add Folder..."), this);
    connect(addFolder, &QPushButton::clicked, this, GuardedSlot([this] { AddFolder(); }));
    progress = new QProgressBar(this);
    progress->setVisible(false);
    count = new QLabel(this);

    auto* view = new XLibraryTable;
    table = view;
    table->setParent(this);
    table->setModel(filter);
    table->setSortingEnabled(true);
    table->sortByColumn(XLibraryModel::NameColumn, Qt::AscendingOrder);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setDragEnabled(true);
    table->setDragDropMode(QAbstractItemView::DragOnly);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setVisible(false);
    const auto currentRow = [this] { return table->currentIndex().row(); };
    view->OnSlotTyped = [this, currentRow](int slot) { CopyRowToSlot(currentRow(), slot); };
    view->OnReturn = [this, currentRow] { AuditionRow(currentRow()); };
    connect(table, &QTableView::doubleClicked, this, GuardedSlot([this](const QModelIndex& index) {
                if (index.column() != XLibraryModel::TagsColumn)
                    AuditionRow(index.row());
            }));

    slotChoice = new QComboBox(this);
    for (int slot = 0; slot < PatchCount; ++slot)
        slotChoice->addItem(SlotName(slot));
    auto* copy = new QPushButton(QStringLiteral("Copy to Slot"), this);
    connect(copy, &QPushButton::clicked, this, GuardedSlot([this, currentRow] {
                CopyRowToSlot(currentRow(), slotChoice->currentIndex());
            }));

    auto* top = new QHBoxLayout;
    top->addWidget(search, 1);
    top->addWidget(addFolder);
    top->addWidget(progress);
    top->addWidget(count);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(slotChoice);
    bottom->addWidget(copy);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(table, 1);
    layout->addLayout(bottom);
}

void TLibraryForm::AddFolder() {
    const QString folder = Modal::Current().ChooseFolder(QStringLiteral("Add Folder to Library"));
    if (folder.isEmpty())
        return;
    AddLibraryFolder(folder);
    Refresh();
}

void TLibraryForm::Refresh() {
    if (Scanning()) {
        refreshPending = true;
        return;
    }
    refreshPending = false;
    progress->setRange(0, 0);
    progress->setVisible(true);
    const QStringList folders = LibraryFolders();
    scanner = std::thread([this, folders, path = databasePath] {
        QString error;
        try {
            XLibraryDatabase own(path);
            ScanLibrary(own, folders, [this](int done, int total) {
                QMetaObject::invokeMethod(
                    this, [this, done, total] { ScanProgress(done, total); }, Qt::QueuedConnection);
            });
        } catch (const std::exception& failure) {
            error = QString::fromUtf8(failure.what());
        }
        QMetaObject::invokeMethod(
            this, [this, error] { Guarded([&] { ScanFinished(error); }); }, Qt::QueuedConnection);
    });
}

void TLibraryForm::ScanProgress(int done, int total) {
    progress->setRange(0, total);
    progress->setValue(done);
    count->setText(QStringLiteral("%1 of %2 files").arg(done).arg(total));
}

void TLibraryForm::ScanFinished(const QString& error) {
    scanner.join();
    progress->setVisible(false);
    Reload();
    WatchFolders();
    if (refreshPending)
        Refresh();
    if (!error.isEmpty())
        ShowTopLevelError(error);
}

void TLibraryForm::Reload() {
    model->SetFiles(database->Files());
    ShowCount();
}

void TLibraryForm::ShowCount() {
    count->setText(
        QStringLiteral("%1 of %2 patches").arg(filter->rowCount()).arg(model->PatchCount()));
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

std::optional<XPatch> TLibraryForm::PatchOfViewRow(int viewRow) const {
    const QModelIndex viewIndex = filter->index(viewRow, 0);
    if (!viewIndex.isValid())
        return std::nullopt;
    const XLibraryPatch* patch = model->PatchAt(filter->mapToSource(viewIndex).row());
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
    if (!event->spontaneous() && OnClosed)
        Guarded([this] { OnClosed(); });
}
