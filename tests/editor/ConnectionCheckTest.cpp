/*
 * Tests how a MIDI connection is judged and what the user is told about it. The first tests hand
 * made-up traces and port states to the judging functions and compare the answer and its wording.
 * The later ones run Check Connection in the whole editor against a simulated synthesizer, with a
 * manual clock whose sleep hook plays the part of the listening time: the peer answers, or other
 * traffic arrives, from inside that hook. Each window test therefore sets up its ports, peer and
 * hooks before it starts the check.
 */
#include "EditorTestRig.h"
#include "editor/XConnectionCheck.h"
#include "model/SoundDump.h"
#include "model/SysExFile.h"
#include "model/XSynthesizer.h"
#include "support/SynthPeer.h"

#include <gtest/gtest.h>

namespace {

// QByteArray copies the bytes when it is given a pointer and a size, so the result outlives a
// temporary vector such as the one BuildDump returns.
QByteArray Bytes(const std::vector<std::uint8_t>& message) {
    return QByteArray(reinterpret_cast<const char*>(message.data()), qsizetype(message.size()));
}

TEST(ConnectionCheck, EachTraceGetsItsAnswer) {
    const XPatch patch = XSynthesizer().Patches[0];
    // The same request goes to every judgement below, so the echoed trace matches it byte for byte
    // and is taken for a loop.
    const std::vector<std::uint8_t> request = BuildRequest(EditBufferNumber, 0);
    QByteArray damaged = Bytes(BuildDump(patch, EditBufferNumber, 0));
    // Flipping the lowest bit leaves the top bit alone, so a data byte stays a data byte and the
    // message keeps its framing. What gives the damage away is the checksum.
    damaged[10] = char(damaged[10] ^ 1);
    struct Case {
        const char* Name;
        XConnectionTrace Trace;
        XConnectionAnswer Answer;
        const char* Says;
    } cases[] = {
        {"nothing", {}, XConnectionAnswer::Silent, "is Device ID (now 0)"},
        {"the request echoed", {Bytes(request), {}}, XConnectionAnswer::Loop, "MIDI loop"},
        {"a good reply",
         {Bytes(BuildDump(patch, EditBufferNumber, 0)), {0xFE}},
         XConnectionAnswer::Works,
         "The connection works"},
        {"a reply of device 5",
         {Bytes(BuildDump(patch, EditBufferNumber, 5)), {}},
         XConnectionAnswer::OtherDevice,
         "answered as device 5, but Device ID is 0"},
        {"a damaged reply", {damaged, {}}, XConnectionAnswer::BadChecksum, "bad checksum"},
        {"clock and control changes",
         {{}, {0xF8, 0xB0, 0xB3}},
         XConnectionAnswer::OtherMessages,
         "only other messages: MIDI clock, control changes"},
        {"another maker's dump",
         {QByteArray::fromHex("F04101F7"), {}},
         XConnectionAnswer::OtherMessages,
         "a message from another device (manufacturer code 41h)"},
    };
    for (const Case& each : cases) {
        // The last argument is the editor's own Device ID. With 0 here, the dump built for device
        // 5 is a proper reply from the wrong device, not noise.
        const XConnectionVerdict verdict = JudgeConnection(each.Trace, request, 0);
        EXPECT_EQ(verdict.Answer, each.Answer) << each.Name;
        EXPECT_TRUE(verdict.Text.contains(QLatin1String(each.Says)))
            << each.Name << ": " << verdict.Text.toStdString();
    }
    // Index 3 is the reply of device 5, so a case inserted above it has to move this index too.
    EXPECT_EQ(JudgeConnection(cases[3].Trace, request, 0).ReplyDevice, 5);
}

TEST(ConnectionCheck, NamesThePortThatIsMissing) {
    // A default state means that no port is chosen. A name with false means that one is chosen but
    // not there, and the two get different sentences.
    const XPortState none;
    const XPortState open{"Synth", true};
    const XPortState gone{"Synth", false};
    struct Case {
        XPortState Input, Output;
        const char* Starts;
    } cases[] = {
        {none, open, "No MIDI input is chosen."},
        {open, none, "No MIDI output is chosen."},
        {none, none, "No MIDI input and no MIDI output"},
        {gone, open, "The chosen MIDI input \"Synth\" is not connected."},
        {open, gone, "The chosen MIDI output \"Synth\" is not connected."},
        {gone, none, "No MIDI output is chosen. The chosen MIDI input \"Synth\" is not"},
    };
    for (const Case& each : cases) {
        // Just the start is compared, as the text may go on with advice. The last case fixes the
        // order when both ports have a fault: the one never chosen comes first, even though it is
        // the output.
        const QString text = NoPortsVerdict(each.Input, each.Output).Text;
        EXPECT_TRUE(text.startsWith(QLatin1String(each.Starts))) << text.toStdString();
    }
}

} // namespace

namespace {

// The editor against a peer that plays one fault while Check Connection listens.
class ConnectionCheckWindow : public EditorRig {
protected:
    // Runs one whole check against a fresh peer, so that no option of an earlier case is left.
    // With answers false the peer is never served, and the request stays unanswered as it would
    // with a dead cable.
    void Check(const XSynthPeerOptions& options, bool answers) {
        Peer = std::make_unique<SynthPeer>(*Service, SynthDevice, SynthDevice, options);
        Clock->OnSleep = [this, answers](int) {
            // The exchange empties OnListen before calling it, so it acts on the first sleep and
            // not again, however often the check sleeps.
            if (OnListen)
                std::exchange(OnListen, nullptr)();
            if (answers)
                Peer->Serve();
        };
        Form->Transfers().CheckConnection();
        // Without this, a later sleep on the shared clock, outside any check, would serve the peer
        // as well.
        Clock->OnSleep = nullptr;
    }

    // Has to stand before the ScopedClock, which is initialised from it.
    std::shared_ptr<ManualClock> Clock = std::make_shared<ManualClock>();
    ScopedClock InstalledListeningClock{Clock};
    std::unique_ptr<SynthPeer> Peer;
    std::function<void()> OnListen;
};

TEST_F(ConnectionCheckWindow, SaysWhatItSawAndChangesNoPatch) {
    struct Case {
        const char* Name;
        XSynthPeerOptions Options;
        bool Answers;
        bool Panel; // the synthesizer's panel sends a control change meanwhile
        const char* Says;
    } cases[] = {
        {"a good reply", {}, true, false, "The connection works"},
        {"nothing", {}, false, false, "Nothing arrived within a second"},
        {"a loop", {.Echo = true}, true, false, "MIDI loop"},
        {"a damaged reply",
         {.Settings = {.BadChecksum = {EditBufferNumber}}},
         true,
         false,
         "bad checksum"},
        {"only a knob on the panel", {}, false, true, "only other messages: control changes"},
    };
    for (const Case& each : cases) {
        StartConnected();
        // The bank is exported to bytes so that one comparison covers every patch. It would show a
        // reply or a panel change that had found its way into the bank.
        const QByteArray before = ExportBank(Form->Synthesizer());
        if (each.Panel)
            OnListen = [this] {
                Service->Inject(SynthDevice, {0xB0, 70, 99});
                // Waits for the delivery so that the control change counts as heard during this
                // sleep and not after the listening has ended.
                Service->WaitUntilDelivered();
            };
        // Drops the start-up traffic, so that the later comparison sees what the check itself
        // sent.
        SentSinceLast();
        Check(each.Options, each.Answers);
        ASSERT_FALSE(Dialogs.Messages.isEmpty()) << each.Name;
        // The newest message is read because the loop does not clear the list between cases.
        EXPECT_TRUE(Dialogs.Messages.back().contains(each.Says))
            << each.Name << ": " << Dialogs.Messages.back().toStdString();
        // Only the success is told with the information icon.
        EXPECT_EQ(Dialogs.Informations.contains(Dialogs.Messages.back()),
                  QLatin1String(each.Says) == QLatin1String("The connection works"))
            << each.Name;
        // One request and nothing else, even after silence or a loop: the check does not try
        // again.
        EXPECT_EQ(SentSinceLast(), (Messages{BuildRequest(EditBufferNumber, 0)})) << each.Name;
        EXPECT_EQ(ExportBank(Form->Synthesizer()), before) << each.Name;
        EXPECT_FALSE(Form->Modified()) << each.Name;
    }
}

TEST_F(ConnectionCheckWindow, AReplyOfAnotherDeviceOffersItsNumber) {
    for (const bool accept : {false, true}) {
        StartConnected();
        Dialogs.YesNoAnswers = {accept};
        // The peer is device 5 but answers a request addressed to device 0, which is how a wrong
        // Device ID shows itself.
        Check({.Settings = {.DeviceID = 5, .AnyDevice = true}}, true);
        ASSERT_EQ(Dialogs.Questions.size(), 1u);
        EXPECT_TRUE(Dialogs.Questions[0].endsWith("Set Device ID to 5?"))
            << Dialogs.Questions[0].toStdString();
        EXPECT_EQ(Form->Synthesizer().DeviceID, accept ? 5 : 0);
        EXPECT_EQ(Row<XParamSlider>("Device ID").Value, accept ? 5 : 0);
        // Cleared so that the count of one holds in the second round too.
        Dialogs.Questions.clear();
    }
}

TEST_F(ConnectionCheckWindow, WithoutAnOutputItSaysSoAndSendsNothing) {
    Store("MIDI", "Input", "Synth");
    Start({"corvanel", WriteBank("bank.cvb")});
    SentSinceLast();
    Form->Transfers().CheckConnection();
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_TRUE(Dialogs.Messages[0].startsWith("No MIDI output is chosen."));
    EXPECT_TRUE(Service->Sent(SynthDevice).empty());
}

// A device chosen in an earlier run and absent now is named, before any wait.
TEST_F(ConnectionCheckWindow, AChosenDeviceThatIsNotConnectedIsNamed) {
    Store("MIDI", "Input", "Synth");
    Store("MIDI", "Output", "Synth");
    // Has to come before the start, so that the editor finds the stored names missing from the
    // lists when it opens its ports.
    Service->SetDevices({"Keyboard"}, {});
    Start({"corvanel", WriteBank("bank.cvb")});
    int sleeps = 0;
    Clock->OnSleep = [&](int) { ++sleeps; };
    Form->Transfers().CheckConnection();
    // A transfer meets the same obstacle and begins with the same words, but shows them in an
    // error box where the check uses a message.
    Form->Transfers().ReceiveBank();
    const QString said = "The chosen MIDI input \"Synth\" is not connected. The chosen MIDI "
                         "output \"Synth\" is not connected.";
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_TRUE(Dialogs.Messages[0].startsWith(said)) << Dialogs.Messages[0].toStdString();
    ASSERT_EQ(Dialogs.ErrorBoxes.size(), 1u);
    EXPECT_TRUE(Dialogs.ErrorBoxes[0].startsWith(said)) << Dialogs.ErrorBoxes[0].toStdString();
    // No sleep at all means that both calls gave up before they listened for anything.
    EXPECT_EQ(sleeps, 0);
    EXPECT_FALSE(Form->Modified());
}

} // namespace
