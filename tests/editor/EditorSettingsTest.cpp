#include "editor/EditorSettings.h"

#include "EditorTestRig.h"

using EditorSettings = EditorRig;

TEST_F(EditorSettings, AnEmptyStoreGivesTheDefaults) {
    TEditorForm& editor = Start();
    const XSynthesizer& synth = *editor.Synthesizer;
    EXPECT_TRUE(synth.PatchFile.isEmpty());
    EXPECT_EQ(synth.DeviceID, 0);
    EXPECT_EQ(synth.Channel, 0);
    EXPECT_EQ(synth.Input, 0);
    EXPECT_EQ(synth.Thru, 0);
    EXPECT_EQ(synth.Output, 0);
    EXPECT_EQ(synth.SysExDelay, 100);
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

    TEditorForm& again = Start();
    EXPECT_TRUE(Dialogs.OpenRequests.empty());
    EXPECT_EQ(again.Synthesizer->DeviceID, 17);
    EXPECT_EQ(again.Synthesizer->Channel, 9);
    EXPECT_EQ(again.Synthesizer->SysExDelay, 250);
    EXPECT_EQ(again.Synthesizer->Input, 1);
    EXPECT_EQ(again.Synthesizer->Thru, 2);
    EXPECT_EQ(again.Synthesizer->Output, 1);
    EXPECT_EQ(Row<XParamSlider>("SysEx Delay").Value, 250);
    EXPECT_EQ(Row<XParamCombo>("MIDI Channel").ListControl().Text, "10");
    EXPECT_EQ(Row<XParamCombo>("MIDI Thru").ListControl().Text, "Keyboard");
    EXPECT_TRUE(Service->IsInputOpen(KeyboardDevice));
}

TEST_F(EditorSettings, TheBankFileArgumentWinsAndIsStoredAtExit) {
    Store("Synthesizer", "PatchFile", WriteBank("stored.cvb"));
    const QString argument = WriteBank("argument.cvb");
    Start({"corvanel", argument});
    EXPECT_EQ(Title(), "argument.cvb");
    Form.reset();
    EXPECT_EQ(Stored("Synthesizer", "PatchFile"), argument);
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
    QSettings raw(QSettings::NativeFormat, QSettings::UserScope, "Quillvane", "Corvanel");
    raw.setValue("MIDI.Channel", "four");
    raw.sync();
    EXPECT_THROW(Start(), std::runtime_error);
}
