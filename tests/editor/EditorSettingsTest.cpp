/*
 * Follows the editor's settings from the store into a window and back: defaults, a restart,
 * devices matched by name, values of the wrong kind and the number of file writes in a save. Tests
 * fill the store before Start, because the window reads it while it is built, and destroy the
 * window with Form.reset() before they look at what the exit saved. The last test calls the save
 * function directly, without a window.
 */
#include "editor/EditorSettings.h"

#include "EditorTestRig.h"

#include <QFileInfo>
#include <sys/inotify.h>
#include <unistd.h>

using EditorSettings = EditorRig;

TEST_F(EditorSettings, AnEmptyStoreGivesTheDefaults) {
    TEditorForm& editor = Start();
    const XSynthesizer& synth = editor.Synthesizer();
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
    // The list puts no device at 0, so input device 1, the keyboard, is entry 2.
    Row<XParamCombo>("MIDI Thru").SetValue(2);
    Form.reset();
    EXPECT_EQ(Stored("MIDI", "Thru"), "Keyboard");
    EXPECT_EQ(Stored("Synthesizer", "PatchFile"), Folder.filePath("bank.cvb"));

    // No bank file is passed this time: the path has to come from the store, or the load dialog
    // would be asked for.
    TEditorForm& again = Start();
    EXPECT_TRUE(Dialogs.OpenRequests.empty());
    EXPECT_EQ(again.Synthesizer().DeviceID, 17);
    EXPECT_EQ(again.Synthesizer().Channel, 9);
    EXPECT_EQ(again.Synthesizer().SysExDelay, 250);
    EXPECT_EQ(again.Synthesizer().Input, 1);
    EXPECT_EQ(again.Synthesizer().Thru, 2);
    EXPECT_EQ(again.Synthesizer().Output, 1);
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

// Devices are found again by name wherever they now stand. A device that is absent stays
// chosen and stored, shown last in its list as not connected.
TEST_F(EditorSettings, DevicesAreFoundByName) {
    Service->SetDevices({"Keyboard", "Other", "Synth"}, {"Synth"});
    // Differs from the device's name in case: the match ignores case, and the exit stores the
    // device's own spelling.
    Store("MIDI", "Input", "SYNTH");
    Store("MIDI", "Thru", "Keyboard");
    Store("MIDI", "Output", "Gone");
    Start();
    EXPECT_EQ(Form->Synthesizer().Input, 3);
    EXPECT_EQ(Form->Synthesizer().Thru, 1);
    // Entries are 0 for none, 1 for Synth and 2 for the absent device, added after the connected
    // ones.
    EXPECT_EQ(Form->Synthesizer().Output, 2);
    EXPECT_EQ(Row<XParamCombo>("MIDI Output").ListControl().Text, "Gone (not connected)");
    EXPECT_TRUE(Service->IsInputOpen(2));
    EXPECT_TRUE(Service->IsInputOpen(0));
    EXPECT_FALSE(Service->IsOutputOpen(0));
    EXPECT_TRUE(Dialogs.Messages.isEmpty());
    Form.reset();
    EXPECT_EQ(Stored("MIDI", "Input"), "Synth");
    EXPECT_EQ(Stored("MIDI", "Output"), "Gone");
}

// One bad value must not lock the user out: it is told once with the file and its name, taken as
// missing, and written validly at the next save. Numbers out of range stay as they are.
TEST_F(EditorSettings, ValuesOfTheWrongKindAreReportedOnceAndTakenAsMissing) {
    // Written with QSettings itself, since the rig's helpers store only strings and integers.
    QSettings raw(QSettings::NativeFormat, QSettings::UserScope, "Quillvane", "Corvanel");
    raw.setValue("MIDI.Channel", "abc");
    raw.setValue("EditorForm.Left", "abc");
    raw.setValue("MIDI.Output", QByteArray("Synth"));
    // This is 2 to the power of 32; cut to 32 bits it would become 0 instead of being reported.
    raw.setValue("MIDI.SysExDelay", "4294967296");
    raw.setValue("MIDI.DeviceID", "300");
    raw.sync();
    Start();
    ASSERT_EQ(Dialogs.Messages.size(), 1) << Dialogs.Messages.join("\n").toStdString();
    const QString report = Dialogs.Messages[0];
    EXPECT_TRUE(report.contains(QFileInfo(raw.fileName()).absoluteFilePath()))
        << report.toStdString();
    for (const char* name : {"MIDI.Channel", "EditorForm.Left", "MIDI.Output", "MIDI.SysExDelay"})
        EXPECT_TRUE(report.contains(name)) << name;
    EXPECT_FALSE(report.contains("DeviceID"));
    const XSynthesizer& synth = Form->Synthesizer();
    EXPECT_EQ(synth.Channel, 0);
    EXPECT_EQ(synth.Output, 0);
    EXPECT_EQ(synth.SysExDelay, 100);
    EXPECT_EQ(synth.DeviceID, 300);

    Row<XParamCombo>("MIDI Output").SetValue(1);
    EXPECT_TRUE(Service->IsOutputOpen(SynthDevice));
    Form.reset();
    Start();
    // Still the one message of the first start: the save replaced the bad values, so the second
    // start finds nothing to report.
    EXPECT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_EQ(Form->Synthesizer().Output, 1);
    EXPECT_EQ(Form->Synthesizer().SysExDelay, 100);
    EXPECT_EQ(OpenStore()->ReadGroupInteger("EditorForm", "Left", -1), Form->pos().x());
}

namespace {

// Counts how often the settings file is put in place: the store writes a whole new file and
// renames it over the old one.
class FileReplacements {
public:
    explicit FileReplacements(const QString& path)
        : Descriptor(inotify_init1(IN_NONBLOCK)), Name(QFileInfo(path).fileName().toLocal8Bit()) {
        // Watches the folder, not the file: a watch on the file would stay with the old one once
        // another is renamed over it. The folder has to exist by now.
        inotify_add_watch(Descriptor, QFileInfo(path).absolutePath().toLocal8Bit().constData(),
                          IN_MOVED_TO);
    }
    ~FileReplacements() { close(Descriptor); }

    // Reads the events queued since the last call, so each counts once. The descriptor does not
    // block, so read fails once the queue is empty and the loop ends.
    int Count() {
        int count = 0;
        // Aligned because the bytes are read in place as inotify_event.
        alignas(inotify_event) char buffer[4096];
        for (ssize_t size; (size = read(Descriptor, buffer, sizeof buffer)) > 0;) {
            for (char* next = buffer; next < buffer + size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(next);
                if (event->len > 0 && Name == event->name)
                    ++count;
                // An event is followed by len bytes of name, padding included, so the step can
                // differ from event to event.
                next += sizeof(inotify_event) + event->len;
            }
        }
        return count;
    }

private:
    int Descriptor;
    QByteArray Name;
};

} // namespace

TEST_F(EditorSettings, ASaveWritesTheFileOnce) {
    XSynthesizer synth;
    synth.PatchFile = "/banks/a.cvb";
    synth.DeviceID = 3;
    synth.Channel = 4;
    synth.SysExDelay = 20;
    XEditorMidi midi(synth, Service);
    midi.SetChosenName(XDeviceSetting::Input, "Synth");
    midi.SetChosenName(XDeviceSetting::Thru, "Keyboard");
    std::unique_ptr<XRegistry> registry = OpenStore();
    registry->WriteGroupInteger("Other", "Value", 1);
    // This first commit puts folder and file in place before the watch starts, so its own rename
    // is not counted.
    registry->Commit();
    FileReplacements replacements(registry->FileName());
    SaveEditorSettings(synth, *registry, midi);
    EXPECT_EQ(replacements.Count(), 1);
    EXPECT_EQ(Stored("MIDI", "Thru"), "Keyboard");
    // No output name was set above, and that is stored as a value of its own rather than left out.
    EXPECT_EQ(Stored("MIDI", "Output"), "<None>");
    EXPECT_EQ(OpenStore()->ReadGroupInteger("MIDI", "SysExDelay", 0), 20);
}
