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
        : Form(editorForm), SettingsStore(settings) {}

    int CurrentSlot() const override { return Form.CurrentIndex(); }
    const XPatch& Slot(int index) const override {
        return Form.Synthesizer().Patches[std::size_t(index)];
    }
    bool Busy() const override { return !Form.SlotClickAllowed(); }
    void ApplyToCurrent(const XPatch& patch) override { Form.ApplyExplored(patch); }
    void Undo() override { Form.Undo(); }
    void Redo() override { Form.Redo(); }
    std::size_t UndoCount() const override { return Form.Edits().Steps().UndoCount(); }
    std::optional<XPatch> ReceiveEditBuffer() override {
        return Form.Transfers().ReceiveEditBuffer();
    }
    void SendControlChange(int number, int value) override {
        if (!Form.HoldSend())
            Form.Midi().SendLatestControlChange(number, value);
    }
    void SendDump(const XPatch& patch) override {
        if (!Form.HoldSend())
            Form.Midi().SendDump(patch, EditBufferNumber);
    }
    bool KeepsLatestControl() const override {
        return Form.Midi().OutputPort().KeepsLatestControl();
    }
    // A JACK output counts its bytes: a mark is the count after a send. A mark above the count
    // belongs to a connection that has closed since, and the wall clock's marks are far above
    // any count, so a change of the output never holds a row back for good.
    std::uint64_t SentMark() const override {
        if (const auto progress = Form.Midi().OutputPort().Progress())
            return progress->Queued;
        return IExploreHost::SentMark();
    }
    bool MarkLeft(std::uint64_t mark) const override {
        if (const auto progress = Form.Midi().OutputPort().Progress())
            return mark > progress->Queued || progress->Carried >= mark;
        return IExploreHost::MarkLeft(mark);
    }
    void PickInLibrary() override { Form.OpenLibrary(); }
    XRegistry& Settings() override { return SettingsStore; }

private:
    TEditorForm& Form;
    XRegistry& SettingsStore;
};

} // namespace

TExploreForm& TEditorForm::OpenExplore() {
    if (!Explore) {
        ExploreHost = std::make_unique<XEditorExploreHost>(*this, Registry);
        Explore =
            std::make_unique<TExploreForm>(this, *ExploreHost, TExploreForm::SeedFromEnvironment());
    }
    Explore->show();
    Explore->raise();
    Explore->activateWindow();
    return *Explore;
}

void TEditorForm::UseAsExploreTarget(const XPatch& patch) {
    OpenExplore().SetLibraryTarget(patch);
}

// The bytes change as one step of the history, as an edit of the rows would; the Explore window
// sends what changed.
void TEditorForm::ApplyExplored(const XPatch& patch) {
    if (Busy())
        return;
    EditHistory->CommitStep();
    EditHistory->LeaveCompare();
    SelectedPatch->Data = patch.Data;
    Model()->MarkModified();
    RefreshControls(false);
    EditHistory->RecordNow();
}
