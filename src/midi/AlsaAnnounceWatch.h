#pragma once

#include "midi/MidiService.h"

#include <functional>
#include <optional>
#include <thread>

typedef struct snd_seq_event snd_seq_event_t;
typedef struct _snd_seq snd_seq_t;

// What an event from the sequencer's announce port (System:Announce) means for the device
// lists: a client or port that started, ended or changed is a change, the same one that JACK's
// registration callbacks make; subscriptions and everything else are not.
std::optional<MidiSystemChange> DecodeAnnounce(const snd_seq_event_t& event);

// A sequencer client of its own, subscribed to the announce port, whose thread sleeps in poll
// until the sequencer or the destructor wakes it: no timer runs while nothing changes. Its one
// port can be neither read from nor written to by others, so no device list shows it.
class AlsaAnnounceWatch {
public:
    // OnChange runs on the watch's thread. Raises MidiError when the sequencer does not answer.
    explicit AlsaAnnounceWatch(std::function<void(MidiSystemChange)> onChange);
    ~AlsaAnnounceWatch();
    AlsaAnnounceWatch(const AlsaAnnounceWatch&) = delete;
    AlsaAnnounceWatch& operator=(const AlsaAnnounceWatch&) = delete;

private:
    void Run();
    void ReadEvents();

    const std::function<void(MidiSystemChange)> OnChange;
    snd_seq_t* Sequencer = nullptr;
    int WakeFd = -1;
    std::thread Thread;
};
