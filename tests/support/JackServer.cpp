#include "support/JackServer.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <jack/jack.h>
#include <sstream>
#include <stdexcept>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

void IgnoreJackMessage(const char*) {}

// Waits up to Milliseconds for Process to exit; true when it did.
bool WaitForExit(pid_t process, int milliseconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        const pid_t result = waitpid(process, &status, WNOHANG);
        if (result == process || (result < 0 && errno == ECHILD))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

JackServer::JackServer() : JackServer(Options{}) {}

JackServer::JackServer(Options serverSettings) : Settings(std::move(serverSettings)) {
    jack_set_error_function(IgnoreJackMessage);
    jack_set_info_function(IgnoreJackMessage);
    const auto lockPath = std::filesystem::temp_directory_path() / "corvanel-jack-server.lock";
    LockFile = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (LockFile < 0 || flock(LockFile, LOCK_EX) != 0)
        throw std::runtime_error("Cannot lock " + lockPath.string());
    try {
        Start();
    } catch (...) {
        close(LockFile);
        throw;
    }
}

void JackServer::Start() {
    LogPath =
        (std::filesystem::temp_directory_path() / ("jackd-" + Settings.Name + ".log")).string();
    const std::vector<std::string> arguments = {"jackd", "--no-realtime",
                                                "-n",    Settings.Name,
                                                "-d",    "dummy",
                                                "-r",    std::to_string(Settings.SampleRate),
                                                "-p",    std::to_string(Settings.PeriodFrames)};
    Process = fork();
    if (Process < 0)
        throw std::runtime_error("Cannot start jackd: fork failed");
    if (Process == 0) {
        // A test program that crashes takes its server with it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int log = open(LogPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        // No desktop session bus is there to hand out the audio device.
        setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execvp("jackd", argv.data());
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(Settings.StartTimeoutMilliseconds);
    while (!Answers()) {
        int status = 0;
        if (waitpid(Process, &status, WNOHANG) == Process) {
            Process = -1;
            throw std::runtime_error("jackd exited: " + Output());
        }
        if (std::chrono::steady_clock::now() > deadline) {
            Stop();
            throw std::runtime_error("jackd does not answer: " + Output());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

JackServer::~JackServer() {
    Stop();
    ReclaimKilledEntry();
    std::filesystem::remove(LogPath);
    close(LockFile);
}

void JackServer::MakeDefault() const {
    setenv("JACK_DEFAULT_SERVER", Settings.Name.c_str(), 1);
    setenv("CORVANEL_MIDI_API", "jack", 1);
}

bool JackServer::Answers() const {
    jack_status_t status;
    jack_client_t* probe = jack_client_open(
        "JackServerProbe", static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status,
        Settings.Name.c_str());
    if (!probe)
        return false;
    jack_client_close(probe);
    return true;
}

void JackServer::Stop() {
    if (Process <= 0)
        return;
    kill(Process, SIGTERM);
    if (!WaitForExit(Process, 5000)) {
        kill(Process, SIGKILL);
        WaitForExit(Process, 5000);
    }
    Process = -1;
}

void JackServer::Kill() {
    if (Process <= 0)
        return;
    kill(Process, SIGKILL);
    WaitForExit(Process, 5000);
    Process = -1;
    Killed = true;
}

void JackServer::Restart() {
    Stop();
    Start();
    Killed = false;
}

// A killed server leaves its entry in JACK's registry of servers, which holds only a few for the
// whole machine; a server of the same name takes the entry over and frees it as it stops. Only
// once the clients of the killed server are gone: libjack crashes a client whose server comes
// back under the same name.
void JackServer::ReclaimKilledEntry() {
    if (!Killed)
        return;
    Killed = false;
    try {
        Start();
        Stop();
    } catch (const std::exception&) {
    }
}

// One name for every test server: the lock file lets only one run at a time, and a server whose
// process was killed (by a test, or with a test program that timed out) leaves its entry in
// JACK's registry, which holds only eight servers for the whole machine. The next server of the
// same name takes such an entry over instead of filling another.
std::string JackServer::DefaultName() {
    return "corvanel-test";
}

std::string JackServer::Output() const {
    std::ifstream log(LogPath);
    std::stringstream text;
    text << log.rdbuf();
    return text.str();
}

void JackServerEnvironment::SetUp() {
    Running = std::make_unique<JackServer>();
    Running->MakeDefault();
}

void JackServerEnvironment::TearDown() {
    Running.reset();
}

JackServer& JackServerEnvironment::Server() {
    return *Running;
}
