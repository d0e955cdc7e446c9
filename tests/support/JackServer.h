#pragma once

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/types.h>

// A JACK server of the test's own: the dummy driver, no realtime, no sound card, under a name
// that no other test uses. Clients reach it through JACK_DEFAULT_SERVER.
//
// Only one of these servers runs at a time on the machine: each holds a lock on a file in the
// temporary directory for its lifetime, and the next one waits for it. JACK clients that open
// at the same moment in different processes fail now and then, even on different servers, so
// test programs that run in parallel would otherwise fail by chance.
//
//     JackServer Server;          // returns once the server answers
//     Server.MakeDefault();       // this process and its children now use it
class JackServer {
public:
    struct Options {
        std::string Name = DefaultName();
        int SampleRate = 48000;
        // Frames per cycle; MIDI moves once per cycle, so this bounds the latency. A client that
        // the machine's load keeps from finishing its cycle in time loses that cycle's MIDI, so
        // tests run four times the usual period, which leaves each client that much more time.
        int PeriodFrames = 1024;
        // How long the server may take to answer before the start counts as failed.
        int StartTimeoutMilliseconds = 10000;
        // Whether it waits for the machine's other test servers to end, as every test server
        // does. A long bench under a name of its own does not, so that tests are not kept
        // waiting for it.
        bool TakeTurns = true;
    };

    // Ends any server left under the same name, starts jackd and waits until a client can
    // connect. Raises std::runtime_error with jackd's
    // own output when it exits or does not answer in time.
    JackServer();
    explicit JackServer(Options settings);
    // Stops the server.
    ~JackServer();
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    const std::string& Name() const { return Settings.Name; }
    // Sets JACK_DEFAULT_SERVER to this server and CORVANEL_MIDI_API to "jack" in this process;
    // clients and child processes started afterwards use the server.
    void MakeDefault() const;
    // True while a client can connect to the server.
    bool Answers() const;
    // Stops the server and waits for jackd to exit; does nothing when it is stopped.
    void Stop();
    // Ends the server at once with SIGKILL, as a crash would, and waits for jackd to exit; its
    // clients get no word of it. Its entry in JACK's registry is reclaimed when this object goes,
    // after the test's clients, so that killed servers do not use up the few a machine can have.
    void Kill();
    // Starts the server again under the same name after Stop or Kill, and waits until it answers.
    // The clients of a killed server must be gone first: libjack trips over a client whose
    // server comes back under the same name.
    void Restart();

    // The test servers' name: CORVANEL_TEST_JACK_NAME, or "corvanel-test" when it is not set.
    static std::string DefaultName();
    // The file whose lock the servers under DefaultName take turns with.
    static std::filesystem::path LockPath();

private:
    void Start();
    void Launch();
    bool WaitUntilAnswering(std::chrono::steady_clock::time_point deadline);
    void EndLeftovers() const;
    void Forget();
    void ReclaimKilledEntry();
    std::string Output() const;

    Options Settings;
    int LockFile = -1;
    std::string LogPath;
    pid_t Process = -1;
    bool Killed = false;
};

// Runs one JACK server for the whole test program, made the default for its clients:
//     ::testing::AddGlobalTestEnvironment(new JackServerEnvironment);
// or, with the shared test main, by a static registration in a test file.
class JackServerEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
    static JackServer& Server();

private:
    static inline std::unique_ptr<JackServer> Running;
};
