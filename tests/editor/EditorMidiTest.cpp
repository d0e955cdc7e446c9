/*
 * Drives a complete editor window over an in-process MIDI service and checks its traffic both
 * ways: what clicks and row edits send, and what incoming messages do to the bank and the rows.
 * The bank written for a connected start has Registration 99 and the name Cellos in patch 5, so a
 * switch to that slot shows in the rows. Starting already sends messages, so tests discard them
 * with SentSinceLast before comparing the next batch.
 */
#include "EditorTestRig.h"

#include <QTest>

using EditorMidi = EditorRig;

TEST_F(EditorMidi, ClickingASlotSendsItsProgramChangeAndDumpEveryTime) {
    StartConnected();
    SentSinceLast();
    QTest::mouseClick(&Slot(5), Qt::LeftButton);
    EXPECT_EQ(SentSinceLast(), (Messages{ProgramChange(5), EditBufferDump(5)}));
    EXPECT_EQ(Form->CurrentIndex(), 5);
    // Compares addresses: the current patch is the bank's own element, so an edit needs no copying
    // back.
    EXPECT_EQ(&Form->CurrentPatch(), &Form->Synthesizer().Patches[5]);
    EXPECT_FALSE(Slot(0).Active);
    EXPECT_TRUE(Slot(5).Active);
    EXPECT_EQ(Row<XParamSlider>("Registration").Value, 99);
    EXPECT_EQ(Row<XParamEdit>("Patch Name").TextField().text(), "Cellos");

    QTest::mouseClick(&Slot(5), Qt::LeftButton);
    EXPECT_EQ(SentSinceLast(), (Messages{ProgramChange(5), EditBufferDump(5)}));
    EXPECT_TRUE(Slot(5).Active);
}

TEST_F(EditorMidi, SwitchingSlotsEmptiesTheUndoLists) {
    StartConnected();
    XParamSlider& registration = Row<XParamSlider>("Registration");
    registration.PushUndo();
    registration.SetValue(40);
    QTest::mouseClick(&Slot(5), Qt::LeftButton);
    // A surviving entry would put patch 0's old Registration, 0, into patch 5 in place of its 99.
    registration.Undo();
    EXPECT_EQ(Form->Synthesizer().Patches[5].Registration(), 99);
    EXPECT_EQ(Form->Synthesizer().Patches[0].Registration(), 40);
}

TEST_F(EditorMidi, EditsSendControlChangesAndMarkTheBankAsTheirRowsSay) {
    struct Case {
        const char* Row;
        float Value;
        Messages Sent;
        bool Modified;
    };
    // SplitKey changes the bank but sends nothing; Device ID and SysEx Delay are settings, so they
    // leave the bank unmodified too.
    const Case cases[] = {
        {"Registration", 100, {{0xB0, 70, 100}}, true},
        {"Balance", 127, {{0xB0, 82, 127}}, true},
        {"SplitKey", 72, {}, true},
        {"Device ID", 5, {}, false},
        {"SysEx Delay", 250, {}, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Row);
        // A fresh window for each case clears the modified flag, which the first three cases set.
        StartConnected();
        SentSinceLast();
        Row<XParamSlider>(each.Row).SetValue(each.Value);
        EXPECT_EQ(SentSinceLast(), each.Sent);
        EXPECT_EQ(Form->Modified(), each.Modified);
    }
}

TEST_F(EditorMidi, ListsAndTheSwitchSendTheirValues) {
    StartConnected();
    SentSinceLast();
    // Two clicks bring the switch back to where it began. If it starts on, wasOn is 1 and the
    // clicks send 0, then 1.
    const std::uint8_t wasOn = EnsembleSwitch().State ? 1 : 0;
    Row<XParamCombo>("Octave").SetValue(2);
    QTest::mouseClick(&EnsembleSwitch(), Qt::LeftButton);
    QTest::mouseClick(&EnsembleSwitch(), Qt::LeftButton);
    EXPECT_EQ(SentSinceLast(),
              (Messages{{0xB0, 71, 2}, {0xB0, 75, std::uint8_t(1 - wasOn)}, {0xB0, 75, wasOn}}));
    EXPECT_EQ(Form->Synthesizer().Patches[0].Octave(), 2);
}

TEST_F(EditorMidi, ChangingTheChannelMovesWhatIsSentAndLeavesTheBankUnmodified) {
    StartConnected();
    SentSinceLast();
    Row<XParamCombo>("MIDI Channel").SetValue(3);
    Row<XParamSlider>("Release").SetValue(10);
    // Status 0xB3 is a control change, 0xB0, on channel index 3. The channel pick itself sends
    // nothing, or the list would be longer.
    EXPECT_EQ(SentSinceLast(), (Messages{{0xB3, 72, 10}}));
    // Cleared by hand so that only the channel pick that follows could set it.
    Form->Synthesizer().Modified = false;
    Row<XParamCombo>("MIDI Channel").SetValue(0);
    EXPECT_FALSE(Form->Modified());
}

TEST_F(EditorMidi, IncomingControlChangesMoveTheRowsWithoutAnEcho) {
    struct Case {
        const char* Name;
        Bytes Incoming;
        int Byte;
        int Expected; // -1: the default stays
        bool Modified;
    };
    const Case cases[] = {
        {"list 74 selects Chorus", {0xB0, 74, 2}, 2, 2, true},
        {"switch 75 at 0 turns off", {0xB0, 75, 0}, 3, 0, true},
        {"knob 83 moves SplitKey", {0xB0, 83, 72}, 9, 72, true},
        {"another channel changes nothing", {0xB1, 74, 2}, 2, -1, false},
        {"an unknown controller changes nothing", {0xB0, 20, 5}, 2, -1, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Name);
        StartConnected();
        SentSinceLast();
        // Patch 0 of the bank file is as fresh as this one, since only patch 5 was altered, so it
        // supplies the expected byte where Expected is -1.
        XPatch defaults;
        ResetPatch(defaults, 0);
        Receive(SynthDevice, each.Incoming);
        EXPECT_EQ(Form->Synthesizer().Patches[0].Data[each.Byte],
                  each.Expected < 0 ? defaults.Data[each.Byte] : each.Expected);
        EXPECT_EQ(Form->Modified(), each.Modified);
        EXPECT_TRUE(SentSinceLast().empty());
        EXPECT_FALSE(Form->Midi().Applying());
    }
}

TEST_F(EditorMidi, TheEnsembleRowsFollowIncomingControlChanges) {
    StartConnected();
    Receive(SynthDevice, {0xB0, 74, 2});
    EXPECT_EQ(Row<XParamCombo>("Ensemble").ListControl().Text, "Chorus");
    // The star marks a modified bank: a change made at the synthesizer counts like one made here.
    EXPECT_EQ(Title(), "*bank.cvb");
    Receive(SynthDevice, {0xB0, 75, 0});
    EXPECT_FALSE(EnsembleSwitch().Active);
    // 64 is stored as 1: the patch keeps on or off, not the controller's value.
    Receive(SynthDevice, {0xB0, 75, 64});
    EXPECT_TRUE(EnsembleSwitch().Active);
    EXPECT_EQ(Form->Synthesizer().Patches[0].EnsembleOn(), 1);
    // Once moved by the synthesizer, SplitKey still never sends.
    Receive(SynthDevice, {0xB0, 83, 50});
    SentSinceLast();
    Row<XParamSlider>("SplitKey").SetValue(51);
    EXPECT_TRUE(SentSinceLast().empty());
}

TEST_F(EditorMidi, IncomingProgramChangesSelectSlotsSilently) {
    StartConnected();
    SentSinceLast();
    Receive(SynthDevice, {0xC0, 5});
    EXPECT_EQ(Form->CurrentIndex(), 5);
    EXPECT_TRUE(Slot(5).Active);
    EXPECT_FALSE(Slot(0).Active);
    EXPECT_EQ(Row<XParamEdit>("Patch Name").TextField().text(), "Cellos");
    Receive(SynthDevice, {0xC0, 12});
    EXPECT_EQ(Form->CurrentIndex(), 5);
    EXPECT_TRUE(SentSinceLast().empty());
}

TEST_F(EditorMidi, ThruMovesChannelMessagesToTheEditorsChannelAndDropsSystemMessages) {
    Store("MIDI", "Channel", 3);
    Store("MIDI", "Thru", "Keyboard");
    StartConnected();
    SentSinceLast();
    // The status keeps its upper four bits and gets channel 3 in the lower ones: 0x90 becomes 0x93
    // and 0xC1 becomes 0xC3. 0xF8 is a system message and has no channel to replace.
    Receive(KeyboardDevice, {0x90, 0x3C, 0x40});
    Receive(KeyboardDevice, {0xF8});
    Receive(KeyboardDevice, {0xC1, 0x07});
    EXPECT_EQ(SentSinceLast(), (Messages{{0x93, 0x3C, 0x40}, {0xC3, 0x07}}));
    EXPECT_FALSE(Form->Modified());
}

TEST_F(EditorMidi, SystemExclusiveBytesAreCollectedInOrder) {
    StartConnected();
    const Bytes dump = EditBufferDump(5);
    Receive(SynthDevice, dump);
    Receive(SynthDevice, {0xF0, 0x01, 0xF7});
    QByteArray expected(reinterpret_cast<const char*>(dump.data()), qsizetype(dump.size()));
    expected.append("\xF0\x01\xF7", 3);
    EXPECT_EQ(Form->Midi().TakeSysEx(), expected);
    EXPECT_EQ(Form->Midi().SysExSize(), 0u);
}

TEST_F(EditorMidi, PickingNoOutputSavesAtOnceAndSilencesEditsUntilAnotherIsPicked) {
    StartConnected();
    SentSinceLast();
    // Entry 0 stands for no output and device n is entry n + 1, so the synthesizer's device 0 is
    // picked with 1 below.
    Row<XParamCombo>("MIDI Output").SetValue(0);
    EXPECT_EQ(Stored("MIDI", "Output"), "<None>");
    EXPECT_FALSE(Service->IsOutputOpen(SynthDevice));
    Row<XParamSlider>("Tone").SetValue(30);
    QTest::mouseClick(&Slot(2), Qt::LeftButton);
    EXPECT_TRUE(Dialogs.Messages.isEmpty());

    Row<XParamCombo>("MIDI Output").SetValue(1);
    EXPECT_EQ(Stored("MIDI", "Output"), "Synth");
    Row<XParamSlider>("Tone").SetValue(31);
    // Only Tone 31 is here: the edit and the click made without an output were dropped, not held
    // back, and reopening sends nothing by itself.
    EXPECT_EQ(SentSinceLast(), (Messages{{0xB0, 76, 31}}));
}

TEST_F(EditorMidi, AFailingOutputIsReportedAndTheClickedSlotStillBecomesCurrent) {
    StartConnected();
    // Fails one short message only. The click's program change meets it, and the selection has to
    // go on after the report.
    Service->FailNext(InProcessMidiService::Operation::SendShort, "Output gone");
    QTest::mouseClick(&Slot(5), Qt::LeftButton);
    EXPECT_EQ(Dialogs.Messages, QStringList{"Output gone"});
    EXPECT_EQ(Form->CurrentIndex(), 5);
    EXPECT_TRUE(Slot(5).Active);
    Row<XParamSlider>("Registration").SetValue(3);
    EXPECT_EQ(Form->Synthesizer().Patches[5].Registration(), 3);
    EXPECT_EQ(Form->Synthesizer().Patches[0].Registration(), 0);
}

// The pick is stored before the port is reopened, so a device that is busy now is still the
// one chosen, and the next start tries it again.
TEST_F(EditorMidi, ADeviceThatFailsToOpenAfterAPickStaysChosenAndClosed) {
    StartConnected();
    // The start has already opened this device; dropping it first makes the next pick open it
    // again and run into the failure.
    Row<XParamCombo>("MIDI Output").SetValue(0);
    Service->FailNext(InProcessMidiService::Operation::OpenOutput, "Synth is busy");
    EXPECT_THROW(Row<XParamCombo>("MIDI Output").SetValue(1), std::runtime_error);
    EXPECT_EQ(Form->Synthesizer().Output, 1);
    EXPECT_EQ(Stored("MIDI", "Output"), "Synth");
    EXPECT_FALSE(Service->IsOutputOpen(SynthDevice));
}
