#include "editor/TEditorForm.h"
#include "editor/XEditorMidi.h"
#include "interface/controls/XButton.h"
#include "interface/controls/XSection.h"
#include "interface/params/XParamCombo.h"
#include "interface/params/XParamSlider.h"
#include "interface/services/ErrorGuard.h"
#include "midi/MidiSystemChoice.h"
#include "midi/RtMidiService.h"
#include "midi/TMidiInput.h"
#include "model/SoundDump.h"
#include "model/XSynthesizer.h"
#include "support/JackServer.h"
#include "support/ScriptedModal.h"
#include "support/SynthPeer.h"
#include "util/Clock.h"
#include "util/XRegistry.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Steady = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

constexpr int SysExDelay = 20;

// Real sleeps, since the replies travel through a real server, with a hook after each one: the
// moment at which a transfer waits.
class HookedClock : public SystemClock {
public:
    void Sleep(int milliseconds) override {
        SystemClock::Sleep(milliseconds);
        if (OnSleep)
            OnSleep();
    }
    std::function<void()> OnSleep;
};

Bytes Fields(const XPatch& patch) {
    return Bytes(patch.Data.begin(), patch.Data.end());
}

// The editor window in this process over the RtMidi backend on a JACK server of the test's own,
// opposite a synthesizer peer. Each test has its own server, since a test may take it down.
class JackFaults : public ::testing::Test {
protected:
    JackFaults() {
        Server.MakeDefault();
        ClearStore();
        for (int slot = 0; slot < PatchCount; ++slot) {
            Bank.Patches[slot].Registration() = std::uint8_t(10 + slot);
            Bank.Patches[slot].Name = QStringLiteral("Old %1").arg(slot);
        }
        Bank.PatchFile = Folder.filePath("bank.cvb");
        Bank.SaveBank();
    }
    ~JackFaults() override {
        Form.reset();
        ClearStore();
    }

    static void ClearStore() {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Quillvane", "Corvanel");
        store.clear();
        store.sync();
    }

    // A peer whose memories differ from the bank in every slot, and which answers the requests
    // for the slots below AnswerLimit only. Tone 99 marks A1, which every Receive Patch brings:
    // its program change to A1 loads that memory into the edit buffer.
    void MakePeer(int answerLimit = PatchCount, int toneOfA1 = 99) {
        Peer = std::make_unique<SynthPeer>("Strings");
        for (int slot = 0; slot < PatchCount; ++slot) {
            XPatch patch;
            ResetPatch(patch, slot);
            patch.Registration() = std::uint8_t(100 + slot);
            patch.Tone() = std::uint8_t(slot == 0 ? toneOfA1 : slot);
            Peer->SetMemory(slot, patch);
            if (slot >= answerLimit)
                Peer->SetReply(slot, SynthPeer::TReply::Silent);
        }
    }

    void StartEditor() {
        XRegistry registry;
        registry.OpenKey("\\Software\\Quillvane\\Corvanel");
        registry.WriteGroupString("MIDI", "Input", QString::fromStdString(Peer->OutputName()));
        registry.WriteGroupString("MIDI", "Output", QString::fromStdString(Peer->InputName()));
        Form = std::make_unique<TEditorForm>(EditorService, nullptr,
                                             QStringList{"corvanel", Bank.PatchFile});
        Form->Synthesizer().SysExDelay = SysExDelay;
        ASSERT_TRUE(Form->Midi().IsOpen(XDeviceSetting::Input));
    }

    void Click(const QString& caption) {
        for (XButton* button : Form->ActionButtons()) {
            if (button->Caption == caption)
                return QTest::mouseClick(button, Qt::LeftButton);
        }
        FAIL() << "no action button " << caption.toStdString();
    }

    template <typename Binder> Binder& Row(const QString& name) {
        for (IParam* param : Form->Binders()) {
            auto* found = dynamic_cast<Binder*>(param);
            if (found && found->objectName() == name)
                return *found;
        }
        throw std::runtime_error("no row " + name.toStdString());
    }

    // The position of Name in a device list, "<None>" being 0.
    static std::int32_t Position(const QStringList& list, const std::string& name) {
        return std::int32_t(list.indexOf(QString::fromStdString(name)));
    }

    // What the user was shown, error boxes and top-level messages alike.
    QStringList Shown() const { return Dialogs.ErrorBoxes + Dialogs.Messages; }

    JackServer Server;
    std::shared_ptr<HookedClock> Waits = std::make_shared<HookedClock>();
    ScopedClock InstalledClock{Waits};
    std::shared_ptr<MidiService> EditorService = std::make_shared<RtMidiService>(MidiSystem::Jack);
    ScriptedModal Dialogs;
    QTemporaryDir Folder;
    XSynthesizer Bank;
    std::unique_ptr<SynthPeer> Peer;
    std::unique_ptr<TEditorForm> Form;
};

// Each message as its status byte and length, "C0/2 F0/59".
std::string Described(const std::vector<SynthPeer::Message>& messages) {
    std::string text = std::to_string(messages.size()) + " messages:";
    for (const SynthPeer::Message& message : messages)
        text += " " +
                QString::number(message.empty() ? 0 : message[0], 16).toUpper().toStdString() +
                "/" + std::to_string(message.size());
    return text;
}

} // namespace

// How the server goes: killed, so that its clients get no word, or stopped, so that they are
// told to shut down.
struct TServerEnd {
    const char* Name;
    void (JackServer::*End)();
};

void PrintTo(const TServerEnd& end, std::ostream* out) {
    *out << end.Name;
}

class JackServerEnds : public JackFaults, public ::testing::WithParamInterface<TServerEnd> {};

INSTANTIATE_TEST_SUITE_P(Ends, JackServerEnds,
                         ::testing::Values(TServerEnd{"Killed", &JackServer::Kill},
                                           TServerEnd{"Stopped", &JackServer::Stop}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.Name); });

// The peer answers A1 to A4; while the editor waits for B1 the server goes. The receive ends
// with an error naming the slot it stopped at and those it received, the four received patches stay
// in the bank, which is marked modified so that closing offers to save them, and the window stays
// usable and closes in good time.
TEST_P(JackServerEnds, DuringABankReceiveKeepThePatchesReceivedBefore) {
    constexpr int Answered = 4;
    MakePeer(Answered);
    StartEditor();
    bool killed = false;
    Waits->OnSleep = [&] {
        if (!killed && Peer->Unanswered() == Answered) {
            killed = true;
            (Server.*GetParam().End)();
        }
    };

    Click("Receive Bank");
    Waits->OnSleep = nullptr;

    ASSERT_TRUE(killed);
    ASSERT_FALSE(Shown().isEmpty());
    EXPECT_TRUE(Shown()[0].startsWith("Invalid Patch: B1\n") &&
                Shown()[0].endsWith("\nA1 to A4 were received; B1 failed."))
        << Shown().join("\n").toStdString();
    for (int slot = 0; slot < PatchCount; ++slot) {
        const XPatch expected = slot < Answered ? Peer->Memory(slot) : Bank.Patches[slot];
        EXPECT_EQ(Fields(Form->Synthesizer().Patches[slot]), Fields(expected)) << slot;
        EXPECT_EQ(Form->Synthesizer().Patches[slot].Name, Bank.Patches[slot].Name) << slot;
    }
    EXPECT_TRUE(Form->Modified());
    EXPECT_EQ(Form->BankTitle()->Caption, "*bank.cvb");

    Guarded([&] { Row<XParamSlider>("Tone").SetValue(33); });
    EXPECT_EQ(Form->CurrentPatch().Tone(), 33);
    Dialogs.YesNoAnswers = {false};
    Form->show();
    EXPECT_TRUE(Form->close());
    EXPECT_EQ(Dialogs.Questions, QStringList{"Do you want to save bank bank.cvb?"});
    const Steady::time_point closing = Steady::now();
    Form.reset();
    EXPECT_LT(Steady::now() - closing, std::chrono::seconds(5));
}

// The synthesizer goes while the editor's ports are open on it. Edits and requests go nowhere
// without harm, a receive reports that nothing came, picking the gone device again shows it as
// not connected, and once the synthesizer is back, picking its ports again brings the dialogue
// back. RtMidi's JACK backend does not watch the system, so only a pick looks again.
TEST_F(JackFaults, ASynthesizerUnpluggedWhileItsPortsAreOpenIsReportedAndCanComeBack) {
    MakePeer();
    StartEditor();
    Click("Receive Patch");
    ASSERT_TRUE(Shown().isEmpty()) << Shown().join("\n").toStdString();
    ASSERT_EQ(Form->CurrentPatch().Tone(), 99);

    Peer->Vanish();
    Guarded([&] { Row<XParamSlider>("Tone").SetValue(33); });
    EXPECT_EQ(Form->CurrentPatch().Tone(), 33);
    Click("Receive Patch");
    ASSERT_FALSE(Shown().isEmpty());
    EXPECT_TRUE(Shown().last().startsWith("Invalid Patch: Edit Buffer\n"));
    EXPECT_EQ(Form->CurrentPatch().Tone(), 33);
    EXPECT_EQ(Form->CurrentPatch().Name, Bank.Patches[0].Name);
    EXPECT_TRUE(Form->Modified());

    const qsizetype before = Shown().size();
    const std::int32_t input =
        Position(Form->Midi().Choices(XDeviceSetting::Input), Peer->OutputName());
    const std::int32_t output =
        Position(Form->Midi().Choices(XDeviceSetting::Output), Peer->InputName());
    Guarded([&] { Row<XParamCombo>("MIDI Input").SetValue(input); });
    EXPECT_EQ(Shown().size(), before) << Shown().join("\n").toStdString();
    EXPECT_FALSE(Form->Midi().IsOpen(XDeviceSetting::Input));
    EXPECT_EQ(Row<XParamCombo>("MIDI Input").ListControl().Text,
              QString::fromStdString(Peer->OutputName()) + " (not connected)");

    MakePeer(PatchCount, 55);
    Guarded([&] {
        Row<XParamCombo>("MIDI Input").SetValue(Form->Midi().ChosenPosition(XDeviceSetting::Input));
    });
    Guarded([&] { Row<XParamCombo>("MIDI Output").SetValue(output); });
    ASSERT_EQ(Shown().size(), before) << Shown().join("\n").toStdString();
    EXPECT_TRUE(Form->Midi().IsOpen(XDeviceSetting::Input));
    Click("Receive Patch");
    EXPECT_EQ(Shown().size(), before) << Shown().join("\n").toStdString();
    EXPECT_EQ(Form->CurrentPatch().Tone(), 55);
}

// The editor's first words to a synthesizer (program change 0, then A1 as the edit buffer)
// arrive exactly once at every start: nothing leaves before the JACK connection exists, and
// nothing is lost or repeated on the way. Over the program's own JACK service. CORVANEL_STARTS sets
// how often (a bench runs 1,000).
TEST_F(JackFaults, EveryStartSendsProgramChangeZeroAndTheA1DumpOnce) {
    const int starts = qEnvironmentVariableIntValue("CORVANEL_STARTS") > 0
                           ? qEnvironmentVariableIntValue("CORVANEL_STARTS")
                           : 100;
    EditorService = ChooseMidiService().Service;
    MakePeer();
    XSynthesizer loaded;
    loaded.PatchFile = Bank.PatchFile;
    loaded.LoadBank();
    const Bytes programChange = {0xC0, 0x00};
    const Bytes dump = BuildDump(loaded.Patches[0], EditBufferNumber, 0);
    int wrong = 0;
    for (int start = 0; start < starts; ++start) {
        const std::size_t before = Peer->Received().size();
        StartEditor();
        Peer->WaitForMessages(before + 2, std::chrono::seconds(5));
        Form.reset();
        const std::vector<SynthPeer::Message> all = Peer->Received();
        const std::vector<SynthPeer::Message> arrived(all.begin() + std::ptrdiff_t(before),
                                                      all.end());
        if (arrived != std::vector<SynthPeer::Message>{programChange, dump})
            ADD_FAILURE() << "start " << start << ": " << Described(arrived) << (++wrong, "");
    }
    RecordProperty("starts", starts);
    EXPECT_EQ(wrong, 0) << " of " << starts << " starts";
}
