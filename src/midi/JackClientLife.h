#pragma once

#include <memory>
#include <vector>

typedef struct _jack_client jack_client_t;
struct JackClientLink;

// A client of the service and the link its callbacks reach.
struct JackClientView {
    jack_client_t* Client = nullptr;
    std::shared_ptr<JackClientLink> Link;
};

// The steps of a JACK client's life that the service takes: opening one with the callbacks of
// its kind, leaving one behind, closing one without waiting for ever. The callbacks reach only
// the client's link, which outlives every client it served.
struct JackClientLife {
    // Null when no server answers, or when libjack's open fails, as it does now and then while
    // another program opens a client at the same moment.
    static jack_client_t* Open(const char* name);
    // The watcher hears of the server's end and of the graph's changes; it has no process
    // callback, so the server leaves it out of its cycles.
    static void WatchGraph(jack_client_t* client, JackClientLink& link);
    // The port client moves MIDI in its process callback and hears of the server's end.
    static void MoveMidi(jack_client_t* client, JackClientLink& link);
    // The link of a client left behind stays for the rest of the run: libjack may still call a
    // halted client.
    static void KeepForGood(std::shared_ptr<JackClientLink> link);
    // Closes live clients on a thread of their own, which is given up after two seconds.
    static void CloseInTime(std::vector<JackClientView> views);
};
