#pragma once

#include <string>
#include <sys/types.h>

// The server's socket in JACK's directory, by which a server that comes back is told from the
// one that went: a killed server leaves its socket behind, so only a socket made anew counts.
// JACK 2 keeps its sockets in /dev/shm on Linux, named jack_<server>_<uid>_0, the server being
// JACK_DEFAULT_SERVER's or "default".
class JackServerWatch {
public:
    JackServerWatch();
    ~JackServerWatch();
    JackServerWatch(const JackServerWatch&) = delete;
    JackServerWatch& operator=(const JackServerWatch&) = delete;

    // The socket file's inode; 0 when there is none.
    ino_t SocketFile() const;
    // Starts watching the directory for files made in it; does nothing when it cannot.
    void Start();
    void Stop();
    // A descriptor that turns readable when a file is made, or -1 while not watching.
    int Descriptor() const { return Watch; }
    // Reads what the watch has seen; true when the server's socket was made meanwhile.
    bool SocketMade();

private:
    const std::string Socket;
    int Watch = -1;
};
