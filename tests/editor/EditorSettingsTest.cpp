#include "editor/EditorSettings.h"

#include "EditorTestRig.h"

using EditorSettings = EditorRig;

TEST_F(EditorSettings, AnEmptyStoreGivesTheDefaults) {
    TEditorForm& Editor = Start();
    const XSynthesizer& Synth = *Editor.Synthesizer;
    EXPECT_TRUE(Synth.PatchFile.isEmpty());
    EXPECT_EQ(Synth.DeviceID, 0);
    EXPECT_EQ(Synth.Channel, 0);
    EXPECT_EQ(Synth.Input, 0);
    EXPECT_EQ(Synth.Thru, 0);
    EXPECT_EQ(Synth.Output, 0);
    EXPECT_EQ(Synth.SysExDelay, 100);
    EXPECT_EQ(Row<XParamCombo>("MIDI Channel").ListControl().Text, "1");
    EXPECT_EQ(Row<XParamCombo>("MIDI Input").ListControl().Text, "<None>");
}

TEST_F(EditorSettings, SurviveARestart) {
    StartConnected();
    Row<XParamSlider>("Device ID").SetValue(17);
    Row<XParamCombo>("MIDI Channel").SetValue(9);
    Row<XParamSlider>("SysEx Delay").SetValue(250);
    Row<XParamCombo>("MIDI Thru").SetValue(2);
    Form.reset();
    EXPECT_EQ(Stored("MIDI", "Thru"), "Keyboard");
    EXPECT_EQ(Stored("Synthesizer", "PatchFile"), Folder.filePath("bank.cvb"));

    TEditorForm& Again = Start();
    EXPECT_TRUE(Dialogs.OpenRequests.empty());
    EXPECT_EQ(Again.Synthesizer->DeviceID, 17);
    EXPECT_EQ(Again.Synthesizer->Channel, 9);
    EXPECT_EQ(Again.Synthesizer->SysExDelay, 250);
    EXPECT_EQ(Again.Synthesizer->Input, 1);
    EXPECT_EQ(Again.Synthesizer->Thru, 2);
    EXPECT_EQ(Again.Synthesizer->Output, 1);
    EXPECT_EQ(Row<XParamSlider>("SysEx Delay").Value, 250);
    EXPECT_EQ(Row<XParamCombo>("MIDI Channel").ListControl().Text, "10");
    EXPECT_EQ(Row<XParamCombo>("MIDI Thru").ListControl().Text, "Keyboard");
    EXPECT_TRUE(Service->IsInputOpen(KeyboardDevice));
}

TEST_F(EditorSettings, TheBankFileArgumentWinsAndIsStoredAtExit) {
    Store("Synthesizer", "PatchFile", WriteBank("stored.cvb"));
    const QString Argument = WriteBank("argument.cvb");
    Start({"corvanel", Argument});
    EXPECT_EQ(Title(), "argument.cvb");
    Form.reset();
    EXPECT_EQ(Stored("Synthesizer", "PatchFile"), Argument);
}

// Devices are found again by name wherever they now stand, and a device that is gone reads as
// "<None>" and is stored so at the next save.
TEST_F(EditorSettings, DevicesAreFoundByName) {
    Service->SetDevices({"Keyboard", "Other", "Synth"}, {"Synth"});
    Store("MIDI", "Input", "SYNTH");
    Store("MIDI", "Thru", "Keyboard");
    Store("MIDI", "Output", "Gone");
    Start();
    EXPECT_EQ(Form->Synthesizer->Input, 3);
    EXPECT_EQ(Form->Synthesizer->Thru, 1);
    EXPECT_EQ(Form->Synthesizer->Output, 0);
    EXPECT_TRUE(Service->IsInputOpen(2));
    EXPECT_TRUE(Service->IsInputOpen(0));
    Form.reset();
    EXPECT_EQ(Stored("MIDI", "Input"), "Synth");
    EXPECT_EQ(Stored("MIDI", "Output"), "<None>");
}

TEST_F(EditorSettings, AValueOfTheWrongKindRaisesTheStoresError) {
    QSettings Raw(QSettings::NativeFormat, QSettings::UserScope, "Quillvane", "Corvanel");
    Raw.setValue("MIDI.Channel", "four");
    Raw.sync();
    EXPECT_THROW(Start(), std::runtime_error);
}
