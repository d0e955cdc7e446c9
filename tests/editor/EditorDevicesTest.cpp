#include "EditorTestRig.h"
#include "interface/controls/XButton.h"
#include "midi/MidiSystemChoice.h"
#include "midi/PendingMidiService.h"

#include <QTest>
#include <atomic>
#include <functional>
#include <future>
#include <thread>
#include <cstdlib>

namespace {

const QString Synth = QStringLiteral("Synth");
const QString Absent = QStringLiteral("Synth (not connected)");

// The rig's synthesizer with its input and output stored, over a service whose lists change
// while the editor runs, as a watch of the MIDI system reports them.
class EditorDevices : public EditorRig {
protected:
    void Change(std::vector<std::string> inputs, std::vector<std::string> outputs,
                MidiSystemChange change = MidiSystemChange::DevicesChanged) {
        Service->SetDevices(std::move(inputs), std::move(outputs));
        Service->Announce(change);
        QCoreApplication::processEvents();
    }
    QStringList Entries(const QString& row) {
        QStringList texts;
        for (const XComboItem& item : Row<XParamCombo>(row).ListControl().Items)
            texts << item.Text;
        return texts;
    }
    QString Shown(const QString& row) { return Row<XParamCombo>(row).ListControl().Text; }
};

} // namespace

// One run without the synthesizer keeps the stored choice; when it is plugged in, both ports
// open by themselves and the next slot click reaches it.
TEST_F(EditorDevices, AStoredDeviceThatAppearsLaterOpensByItselfAndTheNextClickReachesIt) {
    Service->SetDevices({"Keyboard"}, {});
    StartConnected();
    EXPECT_EQ(Entries("MIDI Input"), (QStringList{"<None>", "Keyboard", Absent}));
    EXPECT_EQ(Entries("MIDI Output"), (QStringList{"<None>", Absent}));
    EXPECT_EQ(Shown("MIDI Output"), Absent);
    EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join("\n").toStdString();
    Row<XParamCombo>("MIDI Thru").SetValue(1);
    EXPECT_EQ(Stored("MIDI", "Output"), Synth);

    Change({"Keyboard", "Synth"}, {"Synth"});
    EXPECT_EQ(Entries("MIDI Input"), (QStringList{"<None>", "Keyboard", Synth}));
    EXPECT_EQ(Shown("MIDI Input"), Synth);
    EXPECT_EQ(Form->Synthesizer().Input, 2);
    EXPECT_TRUE(Service->IsInputOpen(1));
    ASSERT_TRUE(Service->IsOutputOpen(0));
    QTest::mouseClick(&Slot(3), Qt::LeftButton);
    EXPECT_EQ(Service->Sent(0), (Messages{ProgramChange(3), EditBufferDump(3)}));
    Receive(1, {0xB0, 76, 40});
    EXPECT_EQ(Form->CurrentPatch().Tone(), 40);
}

// The chosen entry stays chosen by name while the lists change around it; a device that goes
// closes its port and comes back open.
TEST_F(EditorDevices, ADeviceThatGoesIsShownAsNotConnectedAndOpensAgainWhenItReturns) {
    StartConnected();
    const int opens = Service->Calls(InProcessMidiService::Operation::OpenOutput);
    Change({"Other", "Synth", "Keyboard"}, {"Other", "Synth"});
    EXPECT_EQ(Shown("MIDI Output"), Synth);
    EXPECT_EQ(Form->Synthesizer().Output, 2);
    EXPECT_EQ(Service->Calls(InProcessMidiService::Operation::OpenOutput), opens);

    Change({"Other", "Keyboard"}, {"Other"});
    EXPECT_EQ(Entries("MIDI Output"), (QStringList{"<None>", "Other", Absent}));
    EXPECT_EQ(Shown("MIDI Output"), Absent);
    EXPECT_FALSE(Form->Midi().IsOpen(XDeviceSetting::Output));
    EXPECT_FALSE(Form->Midi().IsOpen(XDeviceSetting::Input));
    QTest::mouseClick(&Slot(2), Qt::LeftButton);
    EXPECT_TRUE(Dialogs.ErrorBoxes.isEmpty()) << Dialogs.ErrorBoxes.join("\n").toStdString();

    Change({"Synth", "Keyboard"}, {"Synth"});
    EXPECT_TRUE(Form->Midi().IsOpen(XDeviceSetting::Output));
    EXPECT_TRUE(Form->Midi().IsOpen(XDeviceSetting::Input));
    SentSinceLast();
    QTest::mouseClick(&Slot(4), Qt::LeftButton);
    EXPECT_EQ(SentSinceLast(), (Messages{ProgramChange(4), EditBufferDump(4)}));
}

// Picking the absent entry keeps the choice; picking "<None>" forgets it.
TEST_F(EditorDevices, OnlyPickingAnotherEntryForgetsAnAbsentDevice) {
    Service->SetDevices({}, {});
    StartConnected();
    Row<XParamCombo>("MIDI Output").SetValue(1);
    EXPECT_EQ(Stored("MIDI", "Output"), Synth);
    EXPECT_EQ(Shown("MIDI Output"), Absent);
    Row<XParamCombo>("MIDI Output").SetValue(0);
    EXPECT_EQ(Stored("MIDI", "Output"), "<None>");
    EXPECT_EQ(Entries("MIDI Output"), QStringList{"<None>"});
    Change({}, {"Synth"});
    EXPECT_FALSE(Form->Midi().IsOpen(XDeviceSetting::Output));
}

// A device that is back but cannot be opened is told once, not at every later change.
TEST_F(EditorDevices, AReturningDeviceThatCannotBeOpenedIsReportedOnce) {
    Service->SetDevices({}, {});
    StartConnected();
    Service->FailNext(InProcessMidiService::Operation::OpenOutput, "Synth is busy");
    Change({}, {"Synth"});
    Change({"Keyboard"}, {"Synth"});
    EXPECT_EQ(Dialogs.Messages, QStringList{"Synth is busy"});
    EXPECT_FALSE(Form->Midi().IsOpen(XDeviceSetting::Output));
    Change({"Keyboard"}, {});
    Change({"Keyboard"}, {"Synth"});
    EXPECT_TRUE(Form->Midi().IsOpen(XDeviceSetting::Output));
}

// The server's loss is said once and closes the ports; when it is back, the lists fill and the
// chosen devices open again without another word.
TEST_F(EditorDevices, TheServersLossIsToldOnceAndItsReturnReconnects) {
    StartConnected();
    Change({}, {}, MidiSystemChange::ServerGone);
    ASSERT_EQ(Dialogs.ErrorBoxes.size(), 1);
    EXPECT_TRUE(Dialogs.ErrorBoxes[0].startsWith("The JACK server has gone, and MIDI is closed."));
    EXPECT_FALSE(Form->Midi().IsOpen(XDeviceSetting::Output));
    EXPECT_EQ(Shown("MIDI Input"), Absent);

    Change({"Synth", "Keyboard"}, {"Synth"}, MidiSystemChange::ServerBack);
    Service->Announce(MidiSystemChange::DevicesChanged);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Form->Midi().IsOpen(XDeviceSetting::Output));
    EXPECT_TRUE(Form->Midi().IsOpen(XDeviceSetting::Input));
    EXPECT_EQ(Shown("MIDI Input"), Synth);
    EXPECT_EQ(Dialogs.ErrorBoxes.size(), 1);
}

// A service that cannot watch the system is asked again whenever a list drops down.
TEST_F(EditorDevices, WithoutAWatchAListReadsTheDevicesWhenItDropsDown) {
    Service->SetDevices({}, {});
    StartConnected();
    Service->SetDevices({"Synth"}, {"Other", "Synth"});
    Row<XParamCombo>("MIDI Output").ListControl().DropDown();
    EXPECT_EQ(Entries("MIDI Output"), (QStringList{"<None>", "Other", Synth}));
    EXPECT_EQ(Shown("MIDI Output"), Synth);
    EXPECT_TRUE(Service->IsOutputOpen(1));
    EXPECT_TRUE(Service->IsInputOpen(0));
}

// Without a watch, the list shown may be older than the service's: a pick opens the device it
// names wherever that stands now, and a device gone since shows as not connected.
TEST_F(EditorDevices, APickOpensTheDeviceItNamesThoughTheNumbersMoved) {
    StartConnected();
    Row<XParamCombo>("MIDI Output").SetValue(0);
    Service->SetDevices({"Keyboard"}, {"Other", "Synth"});
    Row<XParamCombo>("MIDI Output").SetValue(1);
    EXPECT_TRUE(Service->IsOutputOpen(1));
    EXPECT_FALSE(Service->IsOutputOpen(0));
    Row<XParamCombo>("MIDI Input").SetValue(1);
    EXPECT_EQ(Shown("MIDI Input"), Absent);
    EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join("\n").toStdString();
}

namespace {

// The editor over a service that is made on a thread of its own, as the program has it; the
// making only counts and hands over the rig's service.
class EditorPendingMidi : public EditorDevices {
protected:
    EditorPendingMidi() { FormService = Pending; }
    ~EditorPendingMidi() override {
        if (Held)
            ReleaseTheMaking();
    }

    // The making waits for ReleaseTheMaking once Held is set.
    void ReleaseTheMaking() {
        Held = false;
        Release.set_value();
    }

    // Declared before the service, whose making may still wait on it while the service goes.
    std::promise<void> Release;
    std::shared_future<void> Released = Release.get_future().share();
    std::atomic<bool> Held = false;
    std::shared_ptr<PendingMidiService> Pending =
        std::make_shared<PendingMidiService>([this]() -> std::shared_ptr<MidiService> {
            ++Makings;
            if (Held)
                Released.wait();
            return MadeService;
        });
    std::shared_ptr<MidiService> MadeService = Service;
    std::atomic<int> Makings = 0;

    void ClickAction(const QString& caption) {
        for (XButton* button : Form->ActionButtons()) {
            if (button->Caption == caption)
                return button->Click();
        }
        FAIL() << "no action button " << caption.toStdString();
    }

    // Starts with the making held, sees the window built without the service, then lets the
    // making go and waits until its arrival has reached the lists.
    void StartHeldThenRelease() {
        Held = true;
        StartConnected();
        EXPECT_FALSE(Pending->Ready());
        EXPECT_TRUE(SentSinceLast().empty());
        EXPECT_EQ(Shown("MIDI Output"), Synth);
        ReleaseTheMaking();
        Form->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Entries("MIDI Input").size() == 3; }, 10'000));
    }

    // Runs Click while the making is held; the click waits for the making, which another thread
    // lets go. Afterwards the service's arrival sends nothing more.
    void ClickBeforeTheArrival(const std::function<void()>& click) {
        Held = true;
        StartConnected();
        ASSERT_FALSE(Pending->Ready());
        std::thread releaser([this] { ReleaseTheMaking(); });
        click();
        releaser.join();
        Form->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Entries("MIDI Input").size() == 3; }, 10'000));
        const Messages sent = Service->Sent(SynthDevice);
        QCoreApplication::processEvents();
        EXPECT_EQ(Service->Sent(SynthDevice), sent);
    }

    // Shows the window and lets it run until the service's arrival has reached the lists.
    void ShowAndWaitForTheService() {
        Form->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Pending->Ready(); }, 10'000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Entries("MIDI Input").size() > 1; }, 10'000));
    }
};

} // namespace

// With no device stored, building the window asks nothing of the MIDI system; once it has
// painted the service is made, and the lists fill from its report.
TEST_F(EditorPendingMidi, WithNoDeviceStoredTheWindowShowsBeforeTheServiceIsMade) {
    Start({"corvanel", WriteBank("bank.cvb")});
    EXPECT_EQ(Makings, 0);
    EXPECT_FALSE(Pending->Ready());
    EXPECT_EQ(Entries("MIDI Input"), QStringList{"<None>"});

    ShowAndWaitForTheService();
    EXPECT_EQ(Entries("MIDI Input"), (QStringList{"<None>", Synth, "Keyboard"}));
    EXPECT_EQ(Entries("MIDI Output"), (QStringList{"<None>", Synth}));
    Row<XParamCombo>("MIDI Output").SetValue(1);
    EXPECT_TRUE(Service->IsOutputOpen(SynthDevice));
    EXPECT_EQ(Makings, 1);
    EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join("\n").toStdString();
}

// The window is built without waiting for the service; the stored devices show by name until
// it arrives, then open and get the start-up traffic once.
TEST_F(EditorPendingMidi, StoredDevicesOpenWhenTheServiceArrivesAndGetTheStartUpTrafficOnce) {
    StartHeldThenRelease();
    EXPECT_EQ(Shown("MIDI Output"), Synth);
    EXPECT_TRUE(Service->IsInputOpen(SynthDevice));
    EXPECT_EQ(SentSinceLast(), (Messages{ProgramChange(0), EditBufferDump(0)}));
    EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join("\n").toStdString();
    EXPECT_EQ(Makings, 1);
}

// Only the arrived service tells an absent device from a present one.
TEST_F(EditorPendingMidi, AStoredDeviceFoundAbsentOnTheServicesArrivalIsMarkedThen) {
    Service->SetDevices({"Synth", "Keyboard"}, {});
    StartHeldThenRelease();
    EXPECT_EQ(Shown("MIDI Output"), Absent);
    EXPECT_EQ(Shown("MIDI Input"), Synth);
    EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join("\n").toStdString();
}

// A slot click or a transfer before the service has arrived waits for it, so the synthesizer
// hears the start-up traffic first, as after a start that waited.
TEST_F(EditorPendingMidi, ASlotClickBeforeTheServiceArrivesWaitsForTheStartUpTraffic) {
    ClickBeforeTheArrival([this] { QTest::mouseClick(&Slot(3), Qt::LeftButton); });
    EXPECT_EQ(SentSinceLast(), (Messages{ProgramChange(0), EditBufferDump(0), ProgramChange(3),
                                         EditBufferDump(3)}));
}

TEST_F(EditorPendingMidi, ATransferBeforeTheServiceArrivesWaitsForTheStartUpTraffic) {
    ClickBeforeTheArrival([this] { ClickAction("Send Patch"); });
    EXPECT_EQ(SentSinceLast(), (Messages{ProgramChange(0), EditBufferDump(0),
                                         BuildDump(Form->Synthesizer().Patches[0], 0, 0)}));
    EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join("\n").toStdString();
}

// Without a MIDI system the note comes once the service has been made, after the window showed.
TEST_F(EditorPendingMidi, TheNoteWithoutAMidiSystemIsSaidOnceWhenTheServiceArrives) {
    setenv("CORVANEL_MIDI_API", "pulse", 1);
    MadeService = ChooseMidiService().Service;
    unsetenv("CORVANEL_MIDI_API");
    Start({"corvanel", WriteBank("bank.cvb")});
    EXPECT_TRUE(Dialogs.ErrorBoxes.isEmpty() && Dialogs.Messages.isEmpty());
    Form->show();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !(Dialogs.ErrorBoxes.isEmpty() && Dialogs.Messages.isEmpty()); }, 10'000));
    QCoreApplication::processEvents();
    const QStringList shown = Dialogs.ErrorBoxes + Dialogs.Messages;
    ASSERT_EQ(shown.size(), 1) << shown.join("\n").toStdString();
    EXPECT_TRUE(shown[0].contains("alsa, jack and none"));
}
