#include "editor/TEditorForm.h"
#include "editor/XEditorMidi.h"
#include "editor/XPatchButton.h"
#include "explore/TExploreForm.h"
#include "interface/params/IModelHost.h"
#include "interface/services/ErrorGuard.h"
#include "library/XLibraryDatabase.h"
#include "librarywindow/TLibraryForm.h"
#include "model/XSynthesizer.h"

#include <QMenu>
#include <QShortcut>

// New commands live in keys and in the strip's menu, so the window's layout stays as it is.
void TEditorForm::BuildShortcuts() {
    auto* openLibrary = new QShortcut(QKeySequence(QStringLiteral("Ctrl+L")), this);
    connect(openLibrary, &QShortcut::activated, this, GuardedSlot([this] { OpenLibrary(); }));
    auto* openExplore = new QShortcut(QKeySequence(QStringLiteral("Ctrl+E")), this);
    connect(openExplore, &QShortcut::activated, this, GuardedSlot([this] { OpenExplore(); }));
    auto* openControllers = new QShortcut(QKeySequence(QStringLiteral("Ctrl+M")), this);
    connect(openControllers, &QShortcut::activated, this,
            GuardedSlot([this] { OpenControllers(); }));
    auto* save = new QShortcut(QKeySequence(QStringLiteral("Ctrl+S")), this);
    connect(save, &QShortcut::activated, this, GuardedSlot([this] { SaveBankKey(); }));
    AddHistoryShortcuts();
}

// Every command of the window with the key that runs it; the keys themselves are the window's
// shortcuts, so an entry's key acts only while the menu is open.
void TEditorForm::AddStripCommands(QMenu& menu) {
    const auto add = [this, &menu](const char* text, const char* keys, auto command) {
        QAction* action = menu.addAction(QString::fromLatin1(text));
        action->setShortcut(QKeySequence(QLatin1String(keys)));
        action->setShortcutContext(Qt::WidgetShortcut);
        connect(action, &QAction::triggered, this, GuardedSlot(command));
    };
    menu.addSeparator();
    add("Undo", "Ctrl+Z", [this] { Undo(); });
    add("Redo", "Ctrl+Shift+Z", [this] { Redo(); });
    add("Compare", "Ctrl+K", [this] { ToggleCompare(); });
    add("Save", "Ctrl+S", [this] { SaveBankKey(); });
    add("Library...", "Ctrl+L", [this] { OpenLibrary(); });
    add("Controllers...", "Ctrl+M", [this] { OpenControllers(); });
    add("Explore...", "Ctrl+E", [this] { OpenExplore(); });
    add("Check Connection", "", [this] { CheckConnection(); });
}

TLibraryForm& TEditorForm::OpenLibrary() {
    if (!library) {
        const QString path =
            LibraryDatabasePath.isEmpty() ? XLibraryDatabase::DefaultPath() : LibraryDatabasePath;
        library = std::make_unique<TLibraryForm>(this, path);
        library->OnAudition = [this](const XPatch& patch) { AuditionPatch(patch); };
        library->OnCopyToSlot = [this](const XPatch& patch, int slot) {
            CopyPatchToSlot(patch, slot);
        };
        library->OnClosed = [this] { EndAudition(); };
        const QWidget& firstSlot = *PatchButtons[0];
        const int stripBottom = firstSlot.mapTo(this, QPoint(0, firstSlot.height())).y() +
                                geometry().top() - frameGeometry().top();
        library->Place(frameGeometry(), stripBottom);
    }
    library->show();
    library->raise();
    library->activateWindow();
    return *library;
}

void TEditorForm::AuditionPatch(const XPatch& patch) {
    if (TransferRunning)
        return;
    auditioning = true;
    MidiSide->SendDump(patch, EditBufferNumber);
}

void TEditorForm::EndAudition() {
    if (!std::exchange(auditioning, false))
        return;
    MidiSide->SendDump(*CurrentPatch, EditBufferNumber);
}

void TEditorForm::CopyPatchToSlot(const XPatch& patch, std::int32_t slot) {
    if (slot < 0 || slot >= PatchCount || TransferRunning)
        return;
    Synthesizer->Patches[std::size_t(slot)] = patch;
    Model->MarkModified();
    SelectSlot(slot);
}

// Ctrl+Z gives the old bank back, though the bank stays untitled: its patches are what it was.
void TEditorForm::NewBankFromPatches(const std::vector<XPatch>& patches) {
    if (TransferRunning || !SavePrompt())
        return;
    EndCompare();
    CommitHistoryStep();
    for (std::size_t slot = 0; slot < std::size_t(PatchCount); ++slot) {
        XPatch& patch = Synthesizer->Patches[slot];
        if (slot < patches.size())
            patch = patches[slot];
        else
            ResetPatch(patch, int(slot));
    }
    Synthesizer->PatchFile.clear();
    UntitledSource.clear();
    Synthesizer->Multi->Modified = true;
    ShowBankName(QString());
    History.Record(Synthesizer->Patches, false);
    ComparePoints = Synthesizer->Patches;
    RefreshControls(true);
    if (explore)
        explore->CurrentSlotChanged();
}
