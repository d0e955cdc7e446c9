#include "editor/TEditorForm.h"
#include "editor/TControllerDesk.h"
#include "editor/XEditorMidi.h"
#include "editor/XPatchButton.h"
#include "interface/controls/XEdit.h"
#include "interface/services/ErrorGuard.h"
#include "model/ParameterTable.h"
#include "model/XSynthesizer.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <set>

namespace {

// The controller number that sends the patch byte Index, or 0 when no row sends it.
int SendingController(int index) {
    for (const XParameterRow& row : ParameterTable()) {
        if (row.Byte == index && row.Sends)
            return row.ControllerNumber;
    }
    return 0;
}

} // namespace

void TEditorForm::StartHistory() {
    History.Reset(Synthesizer->Patches);
    ComparePoints = Synthesizer->Patches;
    Comparing = false;
    historyPending = false;
}

// A drag is one step: while a button is held the step waits for its release.
void TEditorForm::NoteBankEdit() {
    if (Comparing) {
        Comparing = false;
        UpdateModifiedMarker();
    }
    historyFromMidi = historyFromMidi || MidiSide->Applying();
    if (historyPending)
        return;
    historyPending = true;
    // A controller's sweep is one step too: its end, once the controller rests, records it.
    if (ControllerDesk && ControllerDesk->GestureRunning())
        return;
    QMetaObject::invokeMethod(
        this, [this] { Guarded([this] { CommitHistoryStep(); }); }, Qt::QueuedConnection);
}

void TEditorForm::CommitHistoryStep() {
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        historyPending = true;
        return;
    }
    historyPending = false;
    History.Record(Synthesizer->Patches, std::exchange(historyFromMidi, false));
}

// A text field claims the history keys for its own undo; in this window they belong to the
// bank's history, whichever control has the focus.
bool TEditorForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this &&
        ClaimedFromTextFields(*static_cast<QKeyEvent*>(event)))
        return true;
    if (event->type() == QEvent::MouseButtonRelease && historyPending)
        QMetaObject::invokeMethod(
            this, [this] { Guarded([this] { CommitHistoryStep(); }); }, Qt::QueuedConnection);
    return TInterfaceForm::eventFilter(watched, event);
}

// A number being typed counts as entered (as on Return), so the step undone is the last one the
// user sees.
void TEditorForm::CommitTypedValue() {
    if (auto* field = dynamic_cast<XEdit*>(focusWidget()); field && field->isModified()) {
        field->DoExit();
        CommitHistoryStep();
    }
}

void TEditorForm::Undo() {
    if (Busy.Busy())
        return;
    CommitTypedValue();
    CommitHistoryStep();
    if (const XHistoryStep* step = History.Undo(Synthesizer->Patches))
        ShowHistoryStep(*step, false);
}

void TEditorForm::Redo() {
    if (Busy.Busy())
        return;
    CommitTypedValue();
    CommitHistoryStep();
    if (const XHistoryStep* step = History.Redo(Synthesizer->Patches))
        ShowHistoryStep(*step, true);
}

// The patch a step changed becomes current (its program change and dump go out with the slot);
// in the current patch the changed controls follow, or the whole patch where a byte has no
// control change of its own.
void TEditorForm::ShowHistoryStep(const XHistoryStep& step, bool forward) {
    Synthesizer->Multi->Modified = true;
    UpdateModifiedMarker();
    const auto inCurrent = std::ranges::find(step.Patches, CurrentIndex, &XPatchDelta::Slot);
    if (inCurrent == step.Patches.end()) {
        SelectSlot(step.Patches.front().Slot);
        return;
    }
    RefreshControls(false);
    if (step.Patches.size() > 1 ||
        std::ranges::any_of(inCurrent->Bytes, [](const XPatchDelta::XByte& byte) {
            return SendingController(byte.Index) == 0;
        })) {
        MidiSide->SendDump(*CurrentPatch, EditBufferNumber);
        return;
    }
    for (const XPatchDelta::XByte& byte : inCurrent->Bytes)
        MidiSide->SendControlChange(SendingController(byte.Index),
                                    forward ? byte.After : byte.Before);
}

// The current slot switches between the patch as edited and as it was when the slot was last
// selected, loaded or received; the one shown goes to the edit buffer.
void TEditorForm::ToggleCompare() {
    if (Busy.Busy())
        return;
    CommitHistoryStep();
    XPatch& shown = *CurrentPatch;
    if (Comparing) {
        shown = compareStash;
    } else {
        compareStash = shown;
        shown = ComparePoints[std::size_t(CurrentIndex)];
    }
    Comparing = !Comparing;
    History.Accept(Synthesizer->Patches);
    UpdateModifiedMarker();
    RefreshControls(true);
}

// Leaving the slot while comparing keeps the edited patch, so nothing is lost.
void TEditorForm::EndCompare() {
    if (!Comparing)
        return;
    *CurrentPatch = compareStash;
    Comparing = false;
    History.Accept(Synthesizer->Patches);
    UpdateModifiedMarker();
}
