#include "editor/XEditHistory.h"

#include "editor/XEditorMidi.h"
#include "interface/services/ErrorGuard.h"
#include "model/ParameterTable.h"
#include "model/XSynthesizer.h"

#include <QGuiApplication>
#include <QObject>
#include <algorithm>
#include <utility>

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

XEditHistory::XEditHistory(XSynthesizer& synthesizer, XEditorMidi& midi, TView view)
    : Synthesizer(synthesizer), Midi(midi), View(std::move(view)) {}

XPatch& XEditHistory::Current() const {
    return Synthesizer.Patches[std::size_t(View.CurrentSlot())];
}

void XEditHistory::Start() {
    History.Reset(Synthesizer.Patches);
    ComparePoints = Synthesizer.Patches;
    IsComparing = false;
    Pending = false;
}

// A drag is one step: while a button is held the step waits for its release.
void XEditHistory::NoteEdit() {
    LeaveCompare();
    FromMidi = FromMidi || Midi.Applying();
    if (Pending)
        return;
    Pending = true;
    // A controller's sweep is one step too: its end, once the controller rests, records it.
    if (View.GestureRunning && View.GestureRunning())
        return;
    CommitLater();
}

void XEditHistory::CommitLater() {
    QMetaObject::invokeMethod(
        View.Window, [this] { Guarded([this] { CommitStep(); }); }, Qt::QueuedConnection);
}

void XEditHistory::NoteMouseRelease() {
    if (Pending)
        CommitLater();
}

void XEditHistory::CommitStep() {
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        Pending = true;
        return;
    }
    Pending = false;
    History.Record(Synthesizer.Patches, std::exchange(FromMidi, false));
}

void XEditHistory::RecordNow() {
    History.Record(Synthesizer.Patches, false);
}

void XEditHistory::Undo() {
    CommitStep();
    if (const XHistoryStep* step = History.Undo(Synthesizer.Patches))
        ShowStep(*step, false);
}

void XEditHistory::Redo() {
    CommitStep();
    if (const XHistoryStep* step = History.Redo(Synthesizer.Patches))
        ShowStep(*step, true);
}

// The patch a step changed becomes current (its program change and dump go out with the slot);
// in the current patch the changed controls follow, or the whole patch where a byte has no
// control change of its own.
void XEditHistory::ShowStep(const XHistoryStep& step, bool forward) {
    Synthesizer.Modified = true;
    View.MarkerChanged();
    const auto inCurrent = std::ranges::find(step.Patches, View.CurrentSlot(), &XPatchDelta::Slot);
    if (inCurrent == step.Patches.end()) {
        View.SelectSlot(step.Patches.front().Slot);
        return;
    }
    View.Refresh(false);
    if (step.Patches.size() > 1 ||
        std::ranges::any_of(inCurrent->Bytes, [](const XPatchDelta::XByte& byte) {
            return SendingController(byte.Index) == 0;
        })) {
        Midi.SendDump(Current(), EditBufferNumber);
        return;
    }
    for (const XPatchDelta::XByte& byte : inCurrent->Bytes)
        Midi.SendControlChange(SendingController(byte.Index), forward ? byte.After : byte.Before);
}

// The one shown goes to the edit buffer.
void XEditHistory::ToggleCompare() {
    CommitStep();
    XPatch& shown = Current();
    if (IsComparing) {
        shown = CompareStash;
    } else {
        CompareStash = shown;
        shown = ComparePoints[std::size_t(View.CurrentSlot())];
    }
    IsComparing = !IsComparing;
    History.Accept(Synthesizer.Patches);
    View.MarkerChanged();
    View.Refresh(true);
}

void XEditHistory::EndCompare() {
    if (!IsComparing)
        return;
    Current() = CompareStash;
    IsComparing = false;
    History.Accept(Synthesizer.Patches);
    View.MarkerChanged();
}

void XEditHistory::LeaveCompare() {
    if (!IsComparing)
        return;
    IsComparing = false;
    View.MarkerChanged();
}

void XEditHistory::SlotSelected(int slot) {
    ComparePoints[std::size_t(slot)] = Synthesizer.Patches[std::size_t(slot)];
}

void XEditHistory::BankIsComparePoint() {
    ComparePoints = Synthesizer.Patches;
}
