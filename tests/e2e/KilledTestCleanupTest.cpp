#include "support/ChildReaper.h"
#include "support/JackServer.h"
#include "support/ProgramProcess.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What the holder started and still runs: its process group, and its children that left it
// (jackd makes a group of its own).
std::set<pid_t> Started(pid_t group, pid_t holder) {
    const std::vector<pid_t> members = ChildReaper::Members(group);
    std::set<pid_t> started(members.begin(), members.end());
    QDir processes(QStringLiteral("/proc"));
    for (const QString& entry : processes.entryList(QDir::Dirs)) {
        QFile stat(processes.filePath(entry) + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(stat.readAll());
        const QStringList fields = text.mid(text.lastIndexOf(QLatin1Char(')')) + 2).split(' ');
        if (fields.size() > 1 && fields[1].toInt() == holder && ChildReaper::Running(entry.toInt()))
            started.insert(entry.toInt());
    }
    return started;
}

std::set<pid_t> StillRunning(const std::set<pid_t>& processes) {
    std::set<pid_t> running;
    for (const pid_t process : processes) {
        if (ChildReaper::Running(process))
            running.insert(process);
    }
    return running;
}

// Their command names, cut to 15 characters as Linux keeps them.
std::multiset<QString> Names(const std::set<pid_t>& processes) {
    std::multiset<QString> names;
    for (const pid_t process : processes) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(process));
        if (comm.open(QIODevice::ReadOnly))
            names.insert(QString::fromUtf8(comm.readAll()).trimmed());
    }
    return names;
}

std::string Joined(const std::set<pid_t>& processes) {
    const std::multiset<QString> names = Names(processes);
    return QStringList(names.begin(), names.end()).join(QLatin1Char(' ')).toStdString();
}

bool Answers(const std::string& name) {
    jack_status_t status;
    jack_client_t* probe = jack_client_open(
        "LeftoverProbe", static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status,
        name.c_str());
    if (probe)
        jack_client_close(probe);
    return probe != nullptr;
}

// A test process killed as the ctest timeout kills it (SIGKILL, no destructor runs) while it has
// a JACK server, an X server, a session bus with its accessibility bus, the emulator and the
// editor running: all of them end, and the next test gets a server under the same name.
TEST(KilledTest, LeavesNothingRunningAndTheNextServerStarts) {
    ProgramProcess holder(QStringLiteral("tests/e2e/test-process-holder"));
    holder.Start({});
    const auto ready = holder.WaitForLine(
        [](const QString& line) { return line.startsWith(QLatin1String("ready ")); }, 0, 90s);
    ASSERT_TRUE(ready) << holder.ErrorOutput().toStdString();
    const QStringList fields = holder.Lines()[*ready].split(QLatin1Char(' '));
    const pid_t holderProcess = fields[1].toInt();
    const pid_t group = fields[2].toInt();
    ASSERT_GT(group, 0);

    const std::multiset<QString> expected = {"Xvfb",         "at-spi-bus-laun", "corvanel",
                                             "corvanel-emu", "dbus-daemon",     "jackd"};
    auto deadline = Clock::now() + 30s;
    auto includesExpected = [&] {
        const std::multiset<QString> names = Names(Started(group, holderProcess));
        return std::includes(names.begin(), names.end(), expected.begin(), expected.end());
    };
    while (!includesExpected() && Clock::now() < deadline)
        QThread::msleep(50);
    const std::set<pid_t> started = Started(group, holderProcess);
    ASSERT_TRUE(includesExpected()) << Joined(started);

    kill(holderProcess, SIGKILL);
    EXPECT_FALSE(holder.WaitForExit(10s).has_value());
    deadline = Clock::now() + 15s;
    while (!StillRunning(started).empty() && Clock::now() < deadline)
        QThread::msleep(50);
    EXPECT_TRUE(StillRunning(started).empty()) << Joined(StillRunning(started));

    JackServer next;
    EXPECT_TRUE(next.Answers());
}

// A server under the test servers' name that no running test owns, as a killed test of an older
// build left it (its parent gone, in no group of ours), is ended before the next server starts.
TEST(KilledTest, ALeftoverServerOfTheSameNameIsEndedFirst) {
    const std::string name = JackServer::DefaultName();
    // The leftover starts in the test servers' turn, so that it meets no other test's server.
    const std::filesystem::path lockPath = JackServer::LockPath();
    const int turn = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_EQ(flock(turn, LOCK_EX), 0);
    int started[2];
    ASSERT_EQ(pipe(started), 0);
    const pid_t parent = fork();
    ASSERT_GE(parent, 0);
    if (parent == 0) {
        setsid();
        const pid_t server = fork();
        if (server == 0) {
            setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
            execlp("jackd", "jackd", "--no-realtime", "-n", name.c_str(), "-d", "dummy", nullptr);
            _exit(127);
        }
        (void)!write(started[1], &server, sizeof server);
        _exit(0);
    }
    close(started[1]);
    pid_t leftover = 0;
    ASSERT_EQ(read(started[0], &leftover, sizeof leftover), ssize_t(sizeof leftover));
    close(started[0]);
    waitpid(parent, nullptr, 0);
    const auto deadline = Clock::now() + 10s;
    while (!Answers(name) && Clock::now() < deadline)
        QThread::msleep(20);
    const bool answered = Answers(name);
    close(turn);
    ASSERT_TRUE(answered);

    JackServer server;
    EXPECT_TRUE(server.Answers());
    EXPECT_FALSE(ChildReaper::Running(leftover));
}

} // namespace
