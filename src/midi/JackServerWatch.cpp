/*
 * Spots a newly made JACK server socket through inotify and tells one socket file from another by
 * its inode. Start opens a descriptor that a caller can wait on; SocketMade then drains the queued
 * events without blocking and looks for the socket's name. While there is no watch the descriptor
 * is -1, and SocketMade returns false.
 */
#include "midi/JackServerWatch.h"

#include <cstdlib>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr const char* JackDirectory = "/dev/shm";

std::string SocketName() {
    const char* server = std::getenv("JACK_DEFAULT_SERVER");
    const std::string name = server && *server ? server : "default";
    return "jack_" + name + "_" + std::to_string(getuid()) + "_0";
}

} // namespace

JackServerWatch::JackServerWatch() : Socket(SocketName()) {}

JackServerWatch::~JackServerWatch() {
    Stop();
}

ino_t JackServerWatch::SocketFile() const {
    struct stat file {};
    const std::string path = std::string(JackDirectory) + "/" + Socket;
    return stat(path.c_str(), &file) == 0 ? file.st_ino : 0;
}

// Stopping first keeps a second Start from leaking the earlier descriptor.
void JackServerWatch::Start() {
    Stop();
    Watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (Watch >= 0 && inotify_add_watch(Watch, JackDirectory, IN_CREATE) < 0)
        Stop();
}

void JackServerWatch::Stop() {
    if (Watch >= 0)
        close(std::exchange(Watch, -1));
}

bool JackServerWatch::SocketMade() {
    bool made = false;
    alignas(inotify_event) char events[4096];
    ssize_t length = 0;
    while (Watch >= 0 && (length = read(Watch, events, sizeof events)) > 0) {
        for (char* at = events; at < events + length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0 && Socket == event->name)
                made = true;
            // Events vary in length, since each carries its name padded to len bytes.
            at += sizeof(inotify_event) + event->len;
        }
    }
    return made;
}
