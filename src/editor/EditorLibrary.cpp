#include "editor/TEditorForm.h"
#include "editor/XEditorMidi.h"
#include "editor/XPatchButton.h"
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
    AddHistoryShortcuts();
}

void TEditorForm::AddStripCommands(QMenu& menu) {
    connect(menu.addAction(QStringLiteral("Compare")), &QAction::triggered, this,
            GuardedSlot([this] { ToggleCompare(); }));
    connect(menu.addAction(QStringLiteral("Library...")), &QAction::triggered, this,
            GuardedSlot([this] { OpenLibrary(); }));
    connect(menu.addAction(QStringLiteral("Controllers...")), &QAction::triggered, this,
            GuardedSlot([this] { OpenControllers(); }));
    connect(menu.addAction(QStringLiteral("Check Connection")), &QAction::triggered, this,
            GuardedSlot([this] { CheckConnection(); }));
    connect(menu.addAction(QStringLiteral("Explore...")), &QAction::triggered, this,
            GuardedSlot([this] { OpenExplore(); }));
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
    PatchButtons[std::size_t(slot)]->Click();
}
