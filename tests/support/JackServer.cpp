#include "support/JackServer.h"

#include "support/ChildReaper.h"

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

constexpr const char* StandardName = "corvanel-test";

// True when Server's parent holds a test server lock open: a test that runs now started it
// (under another temporary folder's lock, or the lock would have kept this one waiting).
bool OwnedByARunningTest(pid_t server) {
    std::ifstream stat("/proc/" + std::to_string(server) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return false;
    std::istringstream fields(text.substr(close + 1));
    std::string state;
    pid_t parent = 0;
    fields >> state >> parent;
    std::error_code error;
    const std::filesystem::path descriptors = "/proc/" + std::to_string(parent) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(descriptors, error)) {
        if (std::filesystem::read_symlink(entry.path(), error).filename() ==
            JackServer::LockPath().filename())
            return true;
    }
    return false;
}

// The jackd processes left under Name ("jackd ... -n Name ..." or "--name Name") by a test
// program that has ended.
std::vector<pid_t> LeftoverServers(const std::string& name) {
    std::vector<pid_t> servers;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const pid_t process = static_cast<pid_t>(std::atoi(entry.path().filename().c_str()));
        std::ifstream file(entry.path() / "cmdline");
        std::vector<std::string> arguments;
        for (std::string argument; process > 0 && std::getline(file, argument, '\0');)
            arguments.push_back(argument);
        if (arguments.empty() || std::filesystem::path(arguments[0]).filename() != "jackd")
            continue;
        for (std::size_t i = 1; i + 1 < arguments.size(); ++i) {
            if ((arguments[i] == "-n" || arguments[i] == "--name") && arguments[i + 1] == name &&
                ChildReaper::Running(process) && !OwnedByARunningTest(process))
                servers.push_back(process);
        }
    }
    return servers;
}

// Sends Signal to every leftover server under Name and waits up to Milliseconds until none is
// left.
bool EndLeftoverServers(const std::string& name, int signal, int milliseconds) {
    for (const pid_t server : LeftoverServers(name))
        kill(server, signal);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!LeftoverServers(name).empty()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace

JackServer::JackServer() : JackServer(Options{}) {}

JackServer::JackServer(Options serverSettings) : Settings(std::move(serverSettings)) {
    jack_set_error_function(IgnoreJackMessage);
    jack_set_info_function(IgnoreJackMessage);
    if (Settings.TakeTurns) {
        const std::filesystem::path lockPath = LockPath();
        LockFile = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (LockFile < 0 || flock(LockFile, LOCK_EX) != 0)
            throw std::runtime_error("Cannot lock " + lockPath.string());
    }
    try {
        Start();
    } catch (...) {
        if (LockFile >= 0)
            close(LockFile);
        throw;
    }
}

// A server that ended a moment ago (a leftover, or the one a test just killed) keeps its entry
// in JACK's registry until its process is reaped, and a new server under its name refuses to
// start until then: it is tried again within the start's time.
void JackServer::Start() {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(Settings.StartTimeoutMilliseconds);
    while (true) {
        EndLeftovers();
        Launch();
        if (WaitUntilAnswering(deadline))
            return;
        const std::string output = Output();
        if (output.find("already active") == std::string::npos ||
            std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("jackd exited: " + output);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

void JackServer::Launch() {
    LogPath =
        (std::filesystem::temp_directory_path() / ("jackd-" + Settings.Name + ".log")).string();
    const std::vector<std::string> arguments = {"jackd", "--no-realtime",
                                                "-n",    Settings.Name,
                                                "-d",    "dummy",
                                                "-r",    std::to_string(Settings.SampleRate),
                                                "-p",    std::to_string(Settings.PeriodFrames)};
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // No desktop session bus is there to hand out the audio device.
    std::string noReservation = "JACK_NO_AUDIO_RESERVATION=1";
    std::vector<char*> environment = {noReservation.data()};
    for (char** variable = environ; *variable; ++variable)
        environment.push_back(*variable);
    environment.push_back(nullptr);
    const pid_t group = ChildReaper::Group();
    const pid_t parent = getpid();
    Process = fork();
    if (Process < 0)
        throw std::runtime_error("Cannot start jackd: fork failed");
    if (Process == 0) {
        // A test program that crashes or is killed takes its server with it.
        ChildReaper::Join(group, parent);
        const int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, STDIN_FILENO);
        const int log = open(LogPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        execvpe("jackd", argv.data(), environment.data());
        _exit(127);
    }
    // jackd makes a process group of its own, so it is tracked rather than grouped.
    ChildReaper::Track(Process);
}

// True once the server answers; false when jackd exited. Raises when it does not answer by
// Deadline.
bool JackServer::WaitUntilAnswering(std::chrono::steady_clock::time_point deadline) {
    while (!Answers()) {
        int status = 0;
        if (waitpid(Process, &status, WNOHANG) == Process) {
            Forget();
            return false;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            Stop();
            throw std::runtime_error("jackd does not answer: " + Output());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

JackServer::~JackServer() {
    Stop();
    ReclaimKilledEntry();
    std::filesystem::remove(LogPath);
    if (LockFile >= 0)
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
    Forget();
}

void JackServer::Kill() {
    if (Process <= 0)
        return;
    kill(Process, SIGKILL);
    WaitForExit(Process, 5000);
    Forget();
    Killed = true;
}

void JackServer::Forget() {
    ChildReaper::Untrack(Process);
    Process = -1;
}

void JackServer::Restart() {
    Stop();
    Start();
    Killed = false;
}

// Only one test server runs at a time (the lock), so a server under this name that runs now was
// left by a test program that ended without stopping it: it would keep the new server from
// starting, and its clients from finding the new one.
void JackServer::EndLeftovers() const {
    if (EndLeftoverServers(Settings.Name, SIGTERM, 5000) ||
        EndLeftoverServers(Settings.Name, SIGKILL, 5000))
        return;
    throw std::runtime_error("A jackd under the name " + Settings.Name + " does not end");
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
// same name takes such an entry over instead of filling another. A suite run under a name of its
// own (CORVANEL_TEST_JACK_NAME) takes turns only with the runs under that name.
std::string JackServer::DefaultName() {
    const char* chosen = std::getenv("CORVANEL_TEST_JACK_NAME");
    return chosen && *chosen ? chosen : StandardName;
}

std::filesystem::path JackServer::LockPath() {
    const std::string name = DefaultName();
    const std::string file = name == StandardName ? "corvanel-jack-server.lock"
                                                  : "corvanel-jack-server-" + name + ".lock";
    return std::filesystem::temp_directory_path() / file;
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
