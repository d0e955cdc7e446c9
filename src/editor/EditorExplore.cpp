#include "editor/TEditorForm.h"
#include "editor/XEditorMidi.h"
#include "editor/XTransferController.h"
#include "explore/IExploreHost.h"
#include "explore/TExploreForm.h"
#include "interface/params/IModelHost.h"
#include "midi/TMidiOutput.h"
#include "model/XSynthesizer.h"

namespace {

// The Explore window's view of the editor: the bank, its history and the edit buffer.
class XEditorExploreHost : public IExploreHost {
public:
    XEditorExploreHost(TEditorForm& editorForm, XRegistry& settings)
        : form(editorForm), registry(settings) {}

    int CurrentSlot() const override { return form.CurrentIndex(); }
    const XPatch& Slot(int index) const override {
        return form.Synthesizer().Patches[std::size_t(index)];
    }
    bool Busy() const override { return !form.SlotClickAllowed(); }
    void ApplyToCurrent(const XPatch& patch) override { form.ApplyExplored(patch); }
    void Undo() override { form.Undo(); }
    void Redo() override { form.Redo(); }
    std::size_t UndoCount() const override { return form.Edits().Steps().UndoCount(); }
    std::optional<XPatch> ReceiveEditBuffer() override {
        return form.Transfers().ReceiveEditBuffer();
    }
    void SendControlChange(int number, int value) override {
        if (!form.HoldSend())
            form.Midi().SendLatestControlChange(number, value);
    }
    void SendDump(const XPatch& patch) override {
        if (!form.HoldSend())
            form.Midi().SendDump(patch, EditBufferNumber);
    }
    bool KeepsLatestControl() const override {
        return form.Midi().OutputPort().KeepsLatestControl();
    }
    // A JACK output counts its bytes: a mark is the count after a send. A mark above the count
    // belongs to a connection that has closed since, and the wall clock's marks are far above
    // any count, so a change of the output never holds a row back for good.
    std::uint64_t SentMark() const override {
        if (const auto progress = form.Midi().OutputPort().Progress())
            return progress->Queued;
        return IExploreHost::SentMark();
    }
    bool MarkLeft(std::uint64_t mark) const override {
        if (const auto progress = form.Midi().OutputPort().Progress())
            return mark > progress->Queued || progress->Carried >= mark;
        return IExploreHost::MarkLeft(mark);
    }
    void PickInLibrary() override { form.OpenLibrary(); }
    XRegistry& Settings() override { return registry; }

private:
    TEditorForm& form;
    XRegistry& registry;
};

} // namespace

TExploreForm& TEditorForm::OpenExplore() {
    if (!explore) {
        exploreHost = std::make_unique<XEditorExploreHost>(*this, Registry);
        explore =
            std::make_unique<TExploreForm>(this, *exploreHost, TExploreForm::SeedFromEnvironment());
    }
    explore->show();
    explore->raise();
    explore->activateWindow();
    return *explore;
}

void TEditorForm::UseAsExploreTarget(const XPatch& patch) {
    OpenExplore().SetLibraryTarget(patch);
}

// The bytes change as one step of the history, as an edit of the rows would; the Explore window
// sends what changed.
void TEditorForm::ApplyExplored(const XPatch& patch) {
    if (Busy())
        return;
    edits->CommitStep();
    edits->LeaveCompare();
    currentPatch->Data = patch.Data;
    Model()->MarkModified();
    RefreshControls(false);
    edits->RecordNow();
}
