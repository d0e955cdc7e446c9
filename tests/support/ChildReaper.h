#pragma once

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <linux/close_range.h>
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

// Everything that a test process starts (servers, the built programs, and whatever those start
// in turn) goes into one process group of that test process. A watcher process outside the
// group waits for the test process to end, however it ends (an exception, a crash, the SIGKILL
// of the ctest timeout), and then ends the whole group: SIGTERM first, and SIGKILL for whatever
// is still there a few seconds later. So a killed test leaves no server behind for the next.
// A child that leaves the group on its own (jackd makes a group of its own) is tracked by its
// process id instead.
//
//     const pid_t group = ChildReaper::Group();     // before fork; starts the watcher once
//     if (fork() == 0) { ChildReaper::Join(group, parent); execvp(...); }
//     process.setChildProcessModifier(ChildReaper::Modifier());       // the same, for QProcess
//
// Header-only, since the JACK server helper is built into programs that link no test library.
class ChildReaper {
public:
    // The group that started children join; -1 when the watcher cannot be had, in which case
    // the children still get their death signal.
    static pid_t Group() {
        static const pid_t group = StartWatcher();
        return group;
    }

    // In a child between fork and exec (async-signal-safe calls only): joins Group and asks
    // for SIGTERM when Parent's thread ends. Parent may have ended before the request; then
    // the child ends at once.
    static void Join(pid_t group, pid_t parent) {
        if (group > 0)
            setpgid(0, group);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
    }

    // Has the watcher end Process too (and its own group, if it leads one), for a child that
    // leaves the group; Untrack once it has been waited for, before its id can be reused.
    static void Track(pid_t process) { Tell(process); }
    static void Untrack(pid_t process) { Tell(-process); }

    // Join as QProcess runs it in the child.
    static std::function<void()> Modifier() {
        const pid_t group = Group();
        const pid_t parent = getpid();
        return [group, parent] { Join(group, parent); };
    }

    // The processes of Group that still run; zombies count as ended.
    static std::vector<pid_t> Members(pid_t group) {
        std::vector<pid_t> members;
        DIR* processes = opendir("/proc");
        if (!processes)
            return members;
        while (const dirent* entry = readdir(processes)) {
            const pid_t process = static_cast<pid_t>(std::atoi(entry->d_name));
            pid_t processGroup = 0;
            if (process > 0 && Status(process, &processGroup) && processGroup == group)
                members.push_back(process);
        }
        closedir(processes);
        return members;
    }

    // True while Process exists and is not a zombie.
    static bool Running(pid_t process) {
        pid_t group = 0;
        return Status(process, &group);
    }

private:
    static void Tell(pid_t message) {
        if (Group() <= 0)
            return;
        const std::int32_t record = message;
        while (write(LifeWriter, &record, sizeof record) < 0 && errno == EINTR) {
        }
    }

    // Reads the state and the group of Process from /proc; false when it is gone or a zombie.
    static bool Status(pid_t process, pid_t* group) {
        const std::string path = "/proc/" + std::to_string(process) + "/stat";
        FILE* file = std::fopen(path.c_str(), "r");
        if (!file)
            return false;
        char text[512] = {};
        const size_t length = std::fread(text, 1, sizeof text - 1, file);
        std::fclose(file);
        // The command name in parentheses may hold anything, so the fields after it are found
        // from the last parenthesis.
        const std::string line(text, length);
        const size_t close = line.rfind(')');
        char state = 0;
        int parent = 0;
        int processGroup = 0;
        if (close == std::string::npos ||
            std::sscanf(line.c_str() + close + 1, " %c %d %d", &state, &parent, &processGroup) !=
                3)
            return false;
        *group = processGroup;
        return state != 'Z' && state != 'X';
    }

    // The anchor is a process that does nothing but hold the group open, so that children can
    // join it at any time; the group is named after it. The watcher lives in a group of its
    // own, apart from the terminal's, so that a Ctrl-C that ends the test does not end it too.
    static pid_t StartWatcher() {
        int life[2];
        if (pipe2(life, O_CLOEXEC) != 0)
            return -1;
        const pid_t anchor = fork();
        if (anchor == 0) {
            setpgid(0, 0);
            KeepOnly(-1);
            while (true)
                pause();
        }
        if (anchor < 0) {
            close(life[0]);
            close(life[1]);
            return -1;
        }
        setpgid(anchor, anchor);
        const pid_t watcher = fork();
        if (watcher == 0) {
            setpgid(0, 0);
            signal(SIGINT, SIG_IGN);
            signal(SIGHUP, SIG_IGN);
            signal(SIGQUIT, SIG_IGN);
            KeepOnly(life[0]);
            Watch(anchor);
        }
        close(life[0]);
        // The write end stays open in this process only (close-on-exec, and the watcher and the
        // anchor close theirs): the watcher reads end of file once this process is gone.
        if (watcher < 0) {
            kill(anchor, SIGKILL);
            close(life[1]);
            return -1;
        }
        LifeWriter = life[1];
        return anchor;
    }

    // Reads tracked process ids (negative: no longer tracked) until the test process is gone,
    // then ends the group and the tracked processes. No allocation: this runs in a child forked
    // from a process with threads.
    [[noreturn]] static void Watch(pid_t group) {
        pid_t tracked[MaxTracked] = {};
        while (true) {
            std::int32_t record = 0;
            const ssize_t count = read(LifeDescriptor, &record, sizeof record);
            if (count == 0 || (count < 0 && errno != EINTR))
                break;
            if (count == sizeof record)
                Note(tracked, record);
        }
        Signal(group, tracked, SIGTERM);
        const timespec pause = {0, 20'000'000};
        for (int waited = 0; waited < 150 && AnyLeft(group, tracked); ++waited)
            nanosleep(&pause, nullptr);
        Signal(group, tracked, SIGKILL);
        _exit(0);
    }

    static void Note(pid_t* tracked, std::int32_t record) {
        const pid_t wanted = record > 0 ? 0 : -record;
        const pid_t stored = record > 0 ? record : 0;
        for (int slot = 0; slot < MaxTracked; ++slot) {
            if (tracked[slot] == wanted) {
                tracked[slot] = stored;
                return;
            }
        }
    }

    static void Signal(pid_t group, const pid_t* tracked, int signal) {
        kill(-group, signal);
        for (int slot = 0; slot < MaxTracked; ++slot) {
            if (tracked[slot] > 0) {
                kill(-tracked[slot], signal);
                kill(tracked[slot], signal);
            }
        }
    }

    static bool AnyLeft(pid_t group, const pid_t* tracked) {
        if (kill(-group, 0) == 0)
            return true;
        for (int slot = 0; slot < MaxTracked; ++slot) {
            if (tracked[slot] > 0 && kill(tracked[slot], 0) == 0)
                return true;
        }
        return false;
    }

    // Closes every descriptor the test process had, so that no pipe of a child and no lock
    // stays open in the helpers; Kept (when not -1) becomes LifeDescriptor.
    static void KeepOnly(int kept) {
        const int nothing = open("/dev/null", O_RDWR);
        dup2(nothing, STDIN_FILENO);
        dup2(nothing, STDOUT_FILENO);
        dup2(nothing, STDERR_FILENO);
        if (kept >= 0 && kept != LifeDescriptor)
            dup2(kept, LifeDescriptor);
        syscall(SYS_close_range, kept >= 0 ? LifeDescriptor + 1 : LifeDescriptor, ~0U, 0);
    }

    static constexpr int LifeDescriptor = 3;
    static constexpr int MaxTracked = 64;
    static inline int LifeWriter = -1;
};
