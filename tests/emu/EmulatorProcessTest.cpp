#include "editor/model/SoundDump.h"
#include "editor/model/XSynthesizer.h"
#include "midi/RtMidiService.h"
#include "support/JackServer.h"
#include "util/FileBytes.h"

#include <QProcess>
#include <QTemporaryDir>
#include <RtMidi.h>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace {

using namespace std::chrono_literals;
using XMessage = std::vector<std::uint8_t>;

const auto* const Server = ::testing::AddGlobalTestEnvironment(new JackServerEnvironment);

const QString EmulatorProgram = QStringLiteral(CORVANEL_BINARY_DIR "/tools/corvanel-emu");

// A second client on the JACK server, connected to the emulator's two ports as the editor
// would be.
class EmulatorPeer {
public:
    EmulatorPeer() : Out(RtMidi::UNIX_JACK, "EmuTestPeer"), In(RtMidi::UNIX_JACK, "EmuTestPeer") {
        Out.openPort(EmulatorPort(Out));
        In.ignoreTypes(false, true, true);
        In.setCallback(&EmulatorPeer::Arrived, this);
        In.openPort(EmulatorPort(In));
    }

    void Send(const XMessage& Message) { Out.sendMessage(&Message); }

    // The next message that arrives within a few seconds; empty when none does.
    XMessage Next() {
        std::unique_lock Lock(ReceivedMutex);
        if (!Changed.wait_for(Lock, 10s, [this] { return Taken < Messages.size(); }))
            return {};
        return Messages[Taken++];
    }

private:
    static unsigned EmulatorPort(RtMidi& Port) {
        for (unsigned Number = 0; Number < Port.getPortCount(); ++Number) {
            if (Port.getPortName(Number).ends_with(":Corvanel Emulator"))
                return Number;
        }
        throw std::runtime_error("the emulator's port is not listed");
    }

    static void Arrived(double, std::vector<unsigned char>* Message, void* Peer) {
        auto& Self = *static_cast<EmulatorPeer*>(Peer);
        {
            std::lock_guard Lock(Self.ReceivedMutex);
            Self.Messages.push_back(*Message);
        }
        Self.Changed.notify_all();
    }

    RtMidiOut Out;
    std::mutex ReceivedMutex;
    std::condition_variable Changed; // with ReceivedMutex
    std::vector<XMessage> Messages;  // guarded by ReceivedMutex
    std::size_t Taken = 0;           // guarded by ReceivedMutex
    // Last, so that its thread stops before the members above go.
    RtMidiIn In;
};

// Reads the emulator's trace until a line equal to Line has come, or its output ends.
bool WaitForLine(QProcess& Emulator, const QString& Line) {
    const auto Deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < Deadline) {
        while (Emulator.canReadLine()) {
            if (QString::fromUtf8(Emulator.readLine()).trimmed() == Line)
                return true;
        }
        if (!Emulator.waitForReadyRead(1000) && Emulator.state() != QProcess::Running)
            return false;
    }
    return false;
}

void Start(QProcess& Emulator, const QStringList& Arguments) {
    Emulator.start(EmulatorProgram, Arguments);
    ASSERT_TRUE(Emulator.waitForStarted());
    ASSERT_TRUE(WaitForLine(Emulator, "Corvanel Emulator ready on jack, channel 1, device 4"))
        << Emulator.readAllStandardError().toStdString();
}

bool EndsWithSuccess(QProcess& Emulator) {
    return Emulator.waitForFinished(10000) && Emulator.exitStatus() == QProcess::NormalExit &&
           Emulator.exitCode() == 0;
}

// Whether the editor's own MIDI layer lists a device of that name among its inputs or outputs.
bool EditorLists(bool Inputs, const std::string& Name) {
    RtMidiService Service(MidiSystem::Jack);
    const int Count = Inputs ? Service.InputCount() : Service.OutputCount();
    for (int Device = 0; Device < Count; ++Device) {
        if ((Inputs ? Service.InputName(Device) : Service.OutputName(Device)) == Name)
            return true;
    }
    return false;
}

std::vector<std::uint8_t> BytesOf(const XPatch& Patch) {
    return {Patch.Bytes(), Patch.Bytes() + PatchByteCount};
}

} // namespace

TEST(EmuProcess, AnswersOverJackByteForByteAndSavesWhatItReceivedAtTheEndOfInput) {
    QTemporaryDir Folder;
    XSynthesizer Start;
    Start.Patches[10].Tone = 101;
    Start.PatchFile = Folder.filePath("start.cvb");
    Start.SaveBank();

    QProcess Emulator;
    ::Start(Emulator,
            {"--bank", Start.PatchFile, "--save", Folder.filePath("end.cvb"), "--device-id", "4"});
    // JACK makes the name of the second client unique; the output port is opened first.
    EXPECT_TRUE(EditorLists(true, "Corvanel Emulator:Corvanel Emulator"));
    EXPECT_TRUE(EditorLists(false, "Corvanel Emulator-01:Corvanel Emulator"));
    EmulatorPeer Peer;
    Peer.Send(BuildRequest(10, 4));
    EXPECT_EQ(Peer.Next(), BuildDump(Start.Patches[10], 10, 4));

    XPatch Received;
    ResetPatch(Received, 1);
    Received.Animate = 66;
    Peer.Send(BuildDump(Received, 1, 4));
    EXPECT_TRUE(WaitForLine(Emulator, "dump stored in A2"));
    Emulator.write("cc Registration 99\n");
    ASSERT_TRUE(Emulator.waitForBytesWritten());
    EXPECT_EQ(Peer.Next(), (XMessage{0xB0, 70, 99}));

    Emulator.closeWriteChannel();
    ASSERT_TRUE(EndsWithSuccess(Emulator)) << Emulator.readAllStandardError().toStdString();
    XSynthesizer Saved;
    Saved.PatchFile = Folder.filePath("end.cvb");
    Saved.LoadBank();
    EXPECT_EQ(BytesOf(Saved.Patches[1]), BytesOf(Received));
    EXPECT_EQ(Saved.Patches[10].Tone, 101);
}

TEST(EmuProcess, EndsCleanlyOnSigtermAndSaves) {
    QTemporaryDir Folder;
    QProcess Emulator;
    ::Start(Emulator, {"--no-input", "--device-id", "4", "--save", Folder.filePath("end.syx")});
    EmulatorPeer Peer;
    Peer.Send({0xB0, 70, 99});
    EXPECT_TRUE(WaitForLine(Emulator, "CC 70 Registration 99"));
    Emulator.terminate();
    ASSERT_TRUE(EndsWithSuccess(Emulator)) << Emulator.readAllStandardError().toStdString();
    EXPECT_EQ(ReadFileBytes(Folder.filePath("end.syx")).size(), DumpSize * PatchCount);
}

TEST(EmuProcess, BadArgumentsGiveOneLineAndStatus2) {
    for (const QStringList& Arguments :
         {QStringList{"--channel", "17"}, QStringList{"--bank", "/nonexistent/bank.cvb"},
          QStringList{"--what"}}) {
        QProcess Emulator;
        Emulator.start(EmulatorProgram, Arguments);
        ASSERT_TRUE(Emulator.waitForFinished(10000));
        EXPECT_EQ(Emulator.exitCode(), 2) << Arguments.join(' ').toStdString();
        const QString Error = QString::fromUtf8(Emulator.readAllStandardError());
        EXPECT_TRUE(Error.startsWith("corvanel-emu: ")) << Error.toStdString();
        EXPECT_EQ(Error.count('\n'), 1) << Error.toStdString();
        EXPECT_TRUE(Emulator.readAllStandardOutput().isEmpty());
    }
}
