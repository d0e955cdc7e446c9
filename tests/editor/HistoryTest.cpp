/*
 * Checks the bank's undo history through the editor's window: what a step holds, how undo and redo
 * send it to the synthesizer, and what starts or keeps a history. A test makes a change through a
 * row, a slot, a dialog or an incoming message, lets the event loop run, and then undoes or redoes
 * it on the form. SentSinceLast hands over the messages gathered since its previous call, so
 * calling it before a step leaves only that step's messages for the next check. The last test
 * reaches the same history with the keyboard.
 */
#include "EditorTestRig.h"
#include "interface/controls/XEdit.h"
#include "model/SysExFile.h"
#include "util/FileBytes.h"

#include <QApplication>
#include <QTest>
#include <functional>

namespace {

class History : public EditorRig {
protected:
    // Lets the window record the step of the change just made, as after any even
    static void Settle() { QCoreApplication::processEvents(); }

    // Asks the form at each call, so it follows a change of slot; a test that needs an old state
    // must take a copy.
    XPatch& Current() const { return Form->CurrentPatch(); }
};

TEST_F(History, EveryKindOfChangeIsUndoneAndRedoneWithWhatTheSynthesizerNeeds) {
    struct Case {
        const char* Name;
        std::function<void()> Change;
        std::function<bool(const XPatch&)> Changed;
        // What an undo sends; redo sends the same kind with the new values.
        std::function<Messages(bool undo)> Sent;
    };
    // The undo values are those of a freshly started bank: Registration, Octave and Tone begin at
    // 0, the ensemble switch at 1.
    const Case cases[] = {
        {"a typed knob value", [this] { Row<XParamSlider>("Registration").SetValue(40); },
         [](const XPatch& p) { return p.Registration() == 40; },
         [](bool undo) {
             return Messages{{0xB0, 70, std::uint8_t(undo ? 0 : 40)}};
         }},
        {"a list choice", [this] { Row<XParamCombo>("Octave").SetValue(2); },
         [](const XPatch& p) { return p.Octave() == 2; },
         [](bool undo) {
             return Messages{{0xB0, 71, std::uint8_t(undo ? 0 : 2)}};
         }},
        {"the switch", [this] { EnsembleSwitch().SetState(false); },
         [](const XPatch& p) { return p.EnsembleOn() == 0; },
         [](bool undo) {
             return Messages{{0xB0, 75, std::uint8_t(undo ? 1 : 0)}};
         }},
        {"a knob turned on the panel",
         [this] {
             // The three values arrive before Settle and must make one step: undo sends 0, not 30,
             // the value before the last.
             for (std::uint8_t value : {20, 30, 55})
                 Receive(SynthDevice, {0xB0, 70, value});
         },
         [](const XPatch& p) { return p.Registration() == 55; },
         [](bool undo) {
             return Messages{{0xB0, 70, std::uint8_t(undo ? 0 : 55)}};
         }},
        {"a byte without a control change (the whole patch goes)",
         [this] { Row<XParamSlider>("SplitKey").SetValue(72); },
         [](const XPatch& p) { return p.SplitKey() == 72; },
         [this](bool) { return Messages{EditBufferDump(0)}; }},
        {"the patch name", [this] { Row<XParamEdit>("Patch Name").TextField().setText("Lead"); },
         [](const XPatch& p) { return p.Name == "Lead"; }, [](bool) { return Messages{}; }},
        {"a library paste into the current slot",
         [this] {
             // The paste starts as a copy of the slot it goes to, so Tone is the one parameter
             // that differs and a single control change carries it.
             XPatch pasted = Current();
             pasted.Name = "Pasted";
             pasted.Tone() = 9;
             Form->CopyPatchToSlot(pasted, 0);
         },
         [](const XPatch& p) { return p.Name == "Pasted" && p.Tone() == 9; },
         [this](bool) {
             // Read when the check runs, after the undo or redo, so the same line expects the old
             // Tone first and then 9.
             return Messages{{0xB0, 76, Current().Tone()}};
         }},
    };
    for (const Case& each : cases) {
        // Each case needs a new start: the first one ends with Registration at 40, while the panel
        // case expects its undo to send 0.
        StartConnected();
        const XPatch before = Current();
        each.Change();
        // The step is recorded while events run; without this the undo would come before there is
        // a step for the change.
        Settle();
        ASSERT_TRUE(each.Changed(Current())) << each.Name;
        // Cleared so that the check after the undo shows that the undo itself marks the bank as
        // modified.
        Form->Synthesizer().Modified = false;
        SentSinceLast();

        Form->Undo();
        EXPECT_FALSE(each.Changed(Current())) << each.Name;
        EXPECT_EQ(Current().Name, before.Name) << each.Name;
        EXPECT_EQ(SentSinceLast(), each.Sent(true)) << each.Name;
        EXPECT_TRUE(Form->Modified()) << each.Name;

        Form->Redo();
        EXPECT_TRUE(each.Changed(Current())) << each.Name;
        EXPECT_EQ(SentSinceLast(), each.Sent(false)) << each.Name;
        Form->Redo();
        EXPECT_TRUE(SentSinceLast().empty()) << each.Name << ": nothing left to redo";
    }
}

TEST_F(History, UndoShowsTheSlotItChangesAndAnImportIsOneStep) {
    StartConnected();
    Row<XParamSlider>("Registration").SetValue(40);
    Settle();
    // The step belongs to slot 0, so with slot 5 shown the undo has to switch back first. That is
    // why a program change and the whole patch go out here, where the same undo within slot 0
    // sends one control change.
    QTest::mouseClick(&Slot(5), Qt::LeftButton);
    SentSinceLast();
    Form->Undo();
    EXPECT_EQ(Form->CurrentIndex(), 0);
    EXPECT_EQ(Current().Registration(), 0);
    EXPECT_EQ(SentSinceLast(), (Messages{ProgramChange(0), EditBufferDump(0)}));

    XSynthesizer other;
    for (XPatch& patch : other.Patches)
        patch.Reverb() = 33;
    WriteFileBytes(Folder.filePath("other.syx"), ExportBank(other));
    Dialogs.OpenAnswers = {Folder.filePath("other.syx")};
    Dialogs.SaveChoices = {TSaveAnswer::No};
    Form->Bank().ImportSysEx();
    EXPECT_EQ(Form->Synthesizer().Patches[7].Reverb(), 33);
    // One undo must take the value 33 out of all the patches, not just the current one.
    Form->Undo();
    for (const XPatch& patch : Form->Synthesizer().Patches)
        EXPECT_EQ(patch.Reverb(), 0);
    // A name is kept apart from the patch's parameter bytes, so it is checked on its own.
    EXPECT_EQ(Form->Synthesizer().Patches[5].Name, "Cellos");
}

TEST_F(History, LoadingABankStartsANewHistoryAndSavingKeepsIt) {
    StartConnected();
    Row<XParamSlider>("Registration").SetValue(40);
    Settle();
    Dialogs.SaveAnswers = {Folder.filePath("saved.cvb")};
    Form->Bank().SaveBankDialog();
    EXPECT_TRUE(Form->Edits().Steps().CanUndo()) << "saving keeps the history";
    // The bank has just been saved, so no answer to a save question is prepared for this load.
    Dialogs.OpenAnswers = {WriteBank("other.cvb")};
    Form->Bank().LoadBankDialog(nullptr);
    EXPECT_FALSE(Form->Edits().Steps().CanUndo());
    EXPECT_FALSE(Form->Edits().Steps().CanRedo());
}

TEST_F(History, CompareSwitchesBetweenTheEditedPatchAndItsStartAndAnEditContinuesFromIt) {
    StartConnected();
    Row<XParamSlider>("Registration").SetValue(40);
    Settle();
    SentSinceLast();
    // Taken now because EditBufferDump describes the slot as it is when called: after the first
    // toggle the same call gives the starting patch, with Registration 0 instead of 40.
    const Bytes edited = EditBufferDump(0);

    Form->ToggleCompare();
    EXPECT_TRUE(Form->Edits().Comparing());
    EXPECT_EQ(Current().Registration(), 0);
    EXPECT_EQ(Row<XParamSlider>("Registration").Value, 0);
    EXPECT_TRUE(Title().endsWith(" (compare)")) << Title().toStdString();
    EXPECT_EQ(SentSinceLast(), (Messages{EditBufferDump(0)}));

    Form->ToggleCompare();
    EXPECT_FALSE(Form->Edits().Comparing());
    EXPECT_EQ(Current().Registration(), 40);
    EXPECT_EQ(SentSinceLast(), (Messages{edited}));
    EXPECT_FALSE(Title().endsWith(" (compare)"));

    Form->ToggleCompare();
    // Tone changes while the starting patch is shown, so the result is Registration 0 with Tone
    // 12, and the edited 40 does not come back. The undo then takes away the 12 alone.
    Row<XParamSlider>("Tone").SetValue(12);
    Settle();
    EXPECT_FALSE(Form->Edits().Comparing()) << "an edit continues from the compared patch";
    EXPECT_EQ(Current().Registration(), 0);
    EXPECT_EQ(Current().Tone(), 12);
    Form->Undo();
    EXPECT_EQ(Current().Tone(), 0);
    EXPECT_EQ(Current().Registration(), 0);
}

} // namespace

namespace {

using HistoryKeys = History;

// The history keys reach the bank's history from a number field, whose own text undo would take
// them; a value still being typed counts as entered first.
TEST_F(HistoryKeys, WorkWithTheFocusInANumberField) {
    StartConnected();
    Form->show();
    // Key focus goes to a field of the active window only, and the last check asks for the focus
    // widget.
    QApplication::setActiveWindow(Form.get());
    XEdit& field = Row<XParamSlider>("Tone").NumericField();
    field.setFocus();
    const auto type = [&](const char* text) {
        // Selecting the old text makes the typed digits replace it; otherwise 44 would be added to
        // the 33 already there.
        field.selectAll();
        QTest::keyClicks(&field, text);
    };
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(&field, key, modifiers);
        Settle();
        return Current().Tone();
    };
    type("33");
    QTest::keyClick(&field, Qt::Key_Return);
    Settle();
    ASSERT_EQ(Current().Tone(), 33);
    type("44");

    // No Return followed the 44, so this key has to enter it before undoing. The values then stand
    // as 0, 33, 44, and the four presses walk through them: back to 33, back to 0, forward to 33,
    // forward to 44.
    EXPECT_EQ(press(Qt::Key_Z, Qt::ControlModifier), 33) << "44 entered, then undone";
    EXPECT_EQ(press(Qt::Key_Z, Qt::ControlModifier), 0);
    EXPECT_EQ(press(Qt::Key_Y, Qt::ControlModifier), 33);
    EXPECT_EQ(press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier), 44);
    EXPECT_EQ(field.text(), "44");
    EXPECT_EQ(QApplication::focusWidget(), &field);
}

} // namespace
