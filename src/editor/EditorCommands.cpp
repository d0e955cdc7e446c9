/*
 * One static table of commands feeds the window's shortcuts, the strip's menu and the event filter
 * that keeps the history keys from text fields. Save, undo, redo and compare do nothing while a
 * transfer is busy, and the same state disables the buttons and the bank title. A send wanted
 * meanwhile goes through HoldSend, which notes one owed edit buffer; the busy follower has it sent
 * once the transfer is over.
 */
#include "editor/TEditorForm.h"
#include "editor/XEditorMidi.h"
#include "editor/XPatchButton.h"
#include "editor/XTransferController.h"
#include "explore/TExploreForm.h"
#include "interface/controls/XButton.h"
#include "interface/controls/XEdit.h"
#include "interface/controls/XSection.h"
#include "interface/services/ErrorGuard.h"

#include <QKeyEvent>
#include <QMenu>
#include <QShortcut>
#include <QTimer>
#include <algorithm>
#include <utility>

// Keys lists every key of the command, the one the menu shows first.
struct TEditorForm::TCommand {
    const char* Text;
    std::vector<const char*> Keys;
    std::function<void(TEditorForm& form)> Run;
    // Set where the command's keys must win over a focused text field.
    bool OverTextFields = false;
};

// New commands live in keys and in the strip's menu, so the window's layout stays as it is.
const std::vector<TEditorForm::TCommand>& TEditorForm::Commands() {
    // Static, because the slots connected below capture references to its entries and run long
    // after this call.
    static const std::vector<TCommand> commands{
        {"Undo", {"Ctrl+Z"}, [](TEditorForm& form) { form.Undo(); }, true},
        {"Redo", {"Ctrl+Shift+Z", "Ctrl+Y"}, [](TEditorForm& form) { form.Redo(); }, true},
        {"Compare", {"Ctrl+K"}, [](TEditorForm& form) { form.ToggleCompare(); }},
        {"Save", {"Ctrl+S"}, [](TEditorForm& form) { form.SaveBankKey(); }},
        {"Library...", {"Ctrl+L"}, [](TEditorForm& form) { form.OpenLibrary(); }},
        {"Controllers...", {"Ctrl+M"}, [](TEditorForm& form) { form.OpenControllers(); }},
        {"Explore...", {"Ctrl+E"}, [](TEditorForm& form) { form.OpenExplore(); }},
        {"Check Connection",
         {},
         [](TEditorForm& form) { form.TransferControl->CheckConnection(); }},
    };
    return commands;
}

void TEditorForm::BuildShortcuts() {
    for (const TCommand& command : Commands()) {
        for (const char* keys : command.Keys) {
            auto* shortcut = new QShortcut(QKeySequence(QLatin1String(keys)), this);
            connect(shortcut, &QShortcut::activated, this,
                    GuardedSlot([this, &command] { command.Run(*this); }));
        }
    }
}

// The keys themselves are the window's shortcuts, so an entry's key acts only while the menu is
// open.
void TEditorForm::AddStripCommands(QMenu& menu) {
    menu.addSeparator();
    for (const TCommand& command : Commands()) {
        QAction* action = menu.addAction(QString::fromLatin1(command.Text));
        const char* keys = command.Keys.empty() ? "" : command.Keys.front();
        action->setShortcut(QKeySequence(QLatin1String(keys)));
        // With a wider context the entry would compete with the QShortcut on the same key, and Qt
        // activates neither when a key is ambiguous.
        action->setShortcutContext(Qt::WidgetShortcut);
        connect(action, &QAction::triggered, this,
                GuardedSlot([this, &command] { command.Run(*this); }));
    }
}

// Compares the whole combination, modifiers included: Ctrl+Y is claimed through Redo, while Ctrl+S
// is not, as Save leaves OverTextFields false.
bool TEditorForm::ClaimedFromTextFields(const QKeyEvent& event) {
    const QKeySequence pressed(event.keyCombination());
    return std::ranges::any_of(Commands(), [&](const TCommand& command) {
        return command.OverTextFields && std::ranges::any_of(command.Keys, [&](const char* keys) {
                   return pressed == QKeySequence(QLatin1String(keys));
               });
    });
}

bool TEditorForm::Busy() const {
    return TransferControl->Busy();
}

void TEditorForm::FollowBusyState() {
    TransferControl->FollowBusy([this](bool busy) {
        for (XButton* button : ActionButtonList)
            button->setEnabled(!busy);
        for (XPatchButton* button : SlotButtons)
            button->setEnabled(!busy);
        BankTitleRow->setEnabled(!busy);
        // The follower runs as the transfer's session ends, where a send must not raise.
        if (!busy && EditBufferOwed)
            QTimer::singleShot(0, this, GuardedSlot([this] { SendOwedEditBuffer(); }));
    });
}

// True tells the caller not to send now. Five held edits set the same flag and cost one dump,
// which carries the selected patch as it stands when it goes out.
bool TEditorForm::HoldSend() {
    if (!Busy())
        return false;
    // A row that moves to an incoming message is not echoed: the synthesizer has its value.
    if (!MidiSide->Applying())
        EditBufferOwed = true;
    return true;
}

void TEditorForm::SendOwedEditBuffer() {
    // Busy is asked first, so a transfer started in the meantime leaves the debt standing until
    // its own end.
    if (Busy() || !std::exchange(EditBufferOwed, false))
        return;
    MidiSide->SendDump(*SelectedPatch, EditBufferNumber);
    if (Explore)
        Explore->EditBufferRestored();
}

bool TEditorForm::SlotClickAllowed() const {
    return !Busy() || MidiSide->Applying();
}

void TEditorForm::SaveBankKey() {
    if (!Busy())
        BankDocument->SaveBankKey();
}

void TEditorForm::Undo() {
    if (Busy())
        return;
    // A typed number becomes its own step first, so the undo takes back that number and not the
    // edit before it.
    CommitTypedValue();
    EditHistory->Undo();
}

void TEditorForm::Redo() {
    if (Busy())
        return;
    CommitTypedValue();
    EditHistory->Redo();
}

void TEditorForm::ToggleCompare() {
    if (!Busy())
        EditHistory->ToggleCompare();
}

void TEditorForm::CommitTypedValue() {
    if (auto* field = dynamic_cast<XEdit*>(focusWidget()); field && field->isModified()) {
        field->DoExit();
        EditHistory->CommitStep();
    }
}

// The history keys belong to the bank's history, whichever control has the focus.
bool TEditorForm::eventFilter(QObject* watched, QEvent* event) {
    // Returning true keeps the field from accepting the override, so Qt goes on to the window's
    // shortcut. Fields in other windows keep their keys.
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this &&
        ClaimedFromTextFields(*static_cast<QKeyEvent*>(event)))
        return true;
    if (event->type() == QEvent::MouseButtonRelease)
        EditHistory->NoteMouseRelease();
    return TInterfaceForm::eventFilter(watched, event);
}
