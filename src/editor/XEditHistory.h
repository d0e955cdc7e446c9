#pragma once

#include "model/XBankHistory.h"
#include "model/XPatch.h"

#include <functional>

class QObject;
class XEditorMidi;
class XSynthesizer;

// The bank's history and the compare of the current slot. Ctrl+Z undoes every change to the bank
// in order, Ctrl+Shift+Z and Ctrl+Y redo; loading a bank starts a new history. Ctrl+K switches the
// current slot between the patch as edited and as it was when last selected, loaded or received
// (its compare point). Everything here runs on the window thread.
class XEditHistory {
public:
    // What the history needs of the window around it.
    struct TView {
        // The window whose event loop records a pending step.
        QObject* Window = nullptr;
        std::function<int()> CurrentSlot;
        // Rebinds every row to the current patch; with SendCurrent it goes to the edit buffer.
        std::function<void(bool sendCurrent)> Refresh;
        std::function<void(int slot)> SelectSlot;
        // The bank title shows the modified mark and the compare.
        std::function<void()> MarkerChanged;
        // A controller's sweep is one step: its end records it.
        std::function<bool()> GestureRunning;
    };

    XEditHistory(XSynthesizer& synthesizer, XEditorMidi& midi, TView view);

    // A new history, and every slot's compare point, from the bank as it is now.
    void Start();
    // Called for every change a row makes to the bank; the step is recorded once the change is
    // complete (after the event, or at the end of a drag).
    void NoteEdit();
    void CommitStep();
    // A mouse release ends a drag whose step is waiting.
    void NoteMouseRelease();
    // The bank as it is now, recorded at once as one step.
    void RecordNow();
    void Undo();
    void Redo();
    const XBankHistory& Steps() const { return History; }

    void ToggleCompare();
    bool Comparing() const { return IsComparing; }
    // Leaving the slot while comparing keeps the edited patch, so nothing is lost.
    void EndCompare();
    // An edit continues from the compared patch, which is no longer a compare.
    void LeaveCompare();
    // The slot just selected compares against the patch it holds now.
    void SlotSelected(int slot);
    // What came in (a receive, an import, a new bank) is what a compare goes back to.
    void BankIsComparePoint();

private:
    void CommitLater();
    void ShowStep(const XHistoryStep& step, bool forward);
    XPatch& Current() const;

    XSynthesizer& Synthesizer;
    XEditorMidi& Midi;
    TView View;
    XBankHistory History;
    bool IsComparing = false;
    bool Pending = false;
    bool FromMidi = false;
    XBank ComparePoints;
    XPatch CompareStash;
};
