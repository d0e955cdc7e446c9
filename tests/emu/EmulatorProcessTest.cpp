/*
 * Runs the emulator as a separate program and talks to it as the editor would: over JACK MIDI
 * ports, by typed commands and by signal. JackServerEnvironment provides the server for the whole
 * run. A test starts the emulator first, then builds an EmulatorPeer, whose constructor looks for
 * the emulator's ports and throws if they are not there. Messages come in on a thread of RtMidi's
 * side and are handed to the test thread under a mutex. Saved files are read only after the
 * process has ended, since the emulator writes them at its end.
 */
#include "e2e/EmulatorProcess.h"

#include "midi/RtMidiService.h"
#include "model/SoundDump.h"
#include "model/XSynthesizer.h"
#include "support/JackServer.h"
#include "util/FileBytes.h"

#include <QFile>
#include <QTemporaryDir>
#include <RtMidi.h>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using XMessage = std::vector<std::uint8_t>;

// Registered while static objects are initialised, because the environment must be known to
// GoogleTest before the tests run. GoogleTest owns and deletes it; the pointer is there only to
// allow the call at this place.
const auto* const Server = ::testing::AddGlobalTestEnvironment(new JackServerEnvironment);

// A second client on the JACK server, connected to the emulator's two ports as the editor
// would be.
class EmulatorPeer {
public:
    EmulatorPeer() : Out(RtMidi::UNIX_JACK, "EmuTestPeer"), In(RtMidi::UNIX_JACK, "EmuTestPeer") {
        Out.openPort(EmulatorPort(Out));
        // RtMidi drops System Exclusive by default, which would lose the dumps. The other two
        // flags keep timing and active sensing out of Messages.
        In.ignoreTypes(false, true, true);
        // Set before the port is opened, so that no message goes to RtMidi's own queue instead of
        // to Arrived.
        In.setCallback(&EmulatorPeer::Arrived, this);
        In.openPort(EmulatorPort(In));
    }

    void Send(const XMessage& message) { Out.sendMessage(&message); }

    // The next message that arrives within a few seconds; empty when none does.
    XMessage Next() {
        std::unique_lock lock(ReceivedMutex);
        // The condition is tested before waiting and after every wake-up, so a message that came
        // before this call is returned at once and a spurious wake-up does no harm. The mutex is
        // free while waiting, which lets Arrived add to the list.
        if (!Changed.wait_for(lock, 10s, [this] { return Taken < Messages.size(); }))
            return {};
        return Messages[Taken++];
    }

private:
    static unsigned EmulatorPort(RtMidi& port) {
        for (unsigned number = 0; number < port.getPortCount(); ++number) {
            // Only the end of the name is compared, since JACK may change the client part in
            // front: both "Corvanel Emulator:Corvanel Emulator" and "Corvanel Emulator-01:Corvanel
            // Emulator" match.
            if (port.getPortName(number).ends_with(":Corvanel Emulator"))
                return number;
        }
        throw std::runtime_error("the emulator's port is not listed");
    }

    // Static because RtMidi takes a plain function pointer and passes the object back as user
    // data. The bytes are copied, as the vector belongs to RtMidi and is valid only during the
    // call.
    static void Arrived(double, std::vector<unsigned char>* message, void* peer) {
        auto& self = *static_cast<EmulatorPeer*>(peer);
        {
            std::lock_guard lock(self.ReceivedMutex);
            self.Messages.push_back(*message);
        }
        self.Changed.notify_all();
    }

    RtMidiOut Out;
    std::mutex ReceivedMutex;
    std::condition_variable Changed; // with ReceivedMutex
    std::vector<XMessage> Messages;  // guarded by ReceivedMutex
    std::size_t Taken = 0;           // guarded by ReceivedMutex
    // Last, so that its thread stops before the members above go.
    RtMidiIn In;
};

// Starts the emulator and checks the line it gets ready with.
void Start(EmulatorProcess& emulator, const QStringList& arguments) {
    emulator.Start(arguments);
    // With a wait of 0s the line must already be there when Start returns. It names device 4, so
    // callers have to pass that number. A failed ASSERT leaves only this helper, which is why the
    // tests wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(emulator.WaitForLine("Corvanel Emulator ready on jack, channel 1, device 4", 0, 0s))
        << emulator.Lines().join('\n').toStdString();
}

// Whether the editor's own MIDI layer lists a device of that name among its inputs or outputs.
bool EditorLists(bool inputs, const std::string& name) {
    // The service is made anew on each call, so ports that appeared since the last one are seen.
    RtMidiService service(MidiSystem::Jack);
    const int count = inputs ? service.InputCount() : service.OutputCount();
    for (int device = 0; device < count; ++device) {
        if ((inputs ? service.InputName(device) : service.OutputName(device)) == name)
            return true;
    }
    return false;
}

std::vector<std::uint8_t> BytesOf(const XPatch& patch) {
    return {patch.Data.begin(), patch.Data.end()};
}

} // namespace

TEST(EmuProcess, AnswersOverJackByteForByteAndSavesWhatItReceivedAtTheEndOfInput) {
    QTemporaryDir folder;
    XSynthesizer start;
    start.Patches[10].Tone() = 101;
    start.PatchFile = folder.filePath("start.cvb");
    start.SaveBank();

    EmulatorProcess emulator;
    ASSERT_NO_FATAL_FAILURE(::Start(emulator, {"--bank", start.PatchFile, "--save",
                                               folder.filePath("end.cvb"), "--device-id", "4"}));
    // JACK makes the name of the second client unique; the output port is opened first.
    EXPECT_TRUE(EditorLists(true, "Corvanel Emulator:Corvanel Emulator"));
    EXPECT_TRUE(EditorLists(false, "Corvanel Emulator-01:Corvanel Emulator"));
    EmulatorPeer peer;
    // Memory 10 is C3, the one given Tone 101 in the start bank, so the answer also proves that
    // the file was loaded.
    peer.Send(BuildRequest(10, 4));
    EXPECT_EQ(peer.Next(), BuildDump(start.Patches[10], 10, 4));

    XPatch received;
    ResetPatch(received, 1);
    received.Animate() = 66;
    peer.Send(BuildDump(received, 1, 4));
    // Sending does not wait for the emulator. Without this line the process could be told to
    // finish before it had stored the dump.
    EXPECT_TRUE(emulator.WaitForLine("dump stored in A2", 0, 10s));
    // A typed command goes out over MIDI as well: Registration is controller 70, sent on the first
    // channel as B0 70 99.
    emulator.Command("cc Registration 99");
    EXPECT_EQ(peer.Next(), (XMessage{0xB0, 70, 99}));

    ASSERT_TRUE(emulator.Finish()) << emulator.ErrorOutput().toStdString();
    XSynthesizer saved;
    saved.PatchFile = folder.filePath("end.cvb");
    saved.LoadBank();
    EXPECT_EQ(BytesOf(saved.Patches[1]), BytesOf(received));
    EXPECT_EQ(saved.Patches[10].Tone(), 101);
}

TEST(EmuProcess, EndsCleanlyOnSigtermAndSaves) {
    QTemporaryDir folder;
    EmulatorProcess emulator;
    ASSERT_NO_FATAL_FAILURE(::Start(
        emulator, {"--no-input", "--device-id", "4", "--save", folder.filePath("end.syx")}));
    EmulatorPeer peer;
    peer.Send({0xB0, 70, 99});
    // The trace line shows that the session is running and handling MIDI before it is told to
    // stop.
    EXPECT_TRUE(emulator.WaitForLine("CC 70 Registration 99", 0, 10s));
    ASSERT_TRUE(emulator.Stop()) << emulator.ErrorOutput().toStdString();
    EXPECT_EQ(ReadFileBytes(folder.filePath("end.syx")).size(), DumpSize * PatchCount);
}

TEST(EmuProcess, BadArgumentsGiveOneLineAndStatus2) {
    QTemporaryDir folder;
    // A FIFO and an endless device, which a reader or the final save would wait on for ever.
    const QString fifo = folder.filePath("fifo.cvb");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = folder.filePath("zero.syx");
    ASSERT_EQ(symlink("/dev/zero", QFile::encodeName(zero).constData()), 0);
    for (const QStringList& arguments :
         {QStringList{"--channel", "17"}, QStringList{"--bank", "/nonexistent/bank.cvb"},
          QStringList{"--what"}, QStringList{"--save", folder.filePath("missing/end.cvb")},
          QStringList{"--save", "/proc/end.cvb"}, QStringList{"--bank", fifo},
          QStringList{"--bank", zero}, QStringList{"--save", fifo}}) {
        // ProgramProcess is used directly because these runs never get ready; they are expected to
        // exit by themselves. The ten seconds bound the wait in case one of the special files does
        // block the program.
        ProgramProcess emulator("tools/corvanel-emu");
        emulator.Start(arguments);
        EXPECT_EQ(emulator.WaitForExit(10s), 2) << arguments.join(' ').toStdString();
        const QString error = QString::fromUtf8(emulator.ErrorOutput());
        EXPECT_TRUE(error.startsWith("corvanel-emu: ")) << error.toStdString();
        EXPECT_EQ(error.count('\n'), 1) << error.toStdString();
        // No ordinary output at all, so the arguments were refused before the ready line.
        EXPECT_TRUE(emulator.Lines().isEmpty());
    }
}
