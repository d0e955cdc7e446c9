/*
 * Connects a sequencer client to ALSA's announce port and runs a thread that polls it together
 * with an eventfd. On each wake the thread drains the waiting events and calls the callback at
 * most once. The destructor wakes the thread through the eventfd and joins it before it closes the
 * handles that the thread uses.
 */
#include "midi/AlsaAnnounceWatch.h"

#include "midi/MidiLibraries.h"

#include <alsa/asoundlib.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::int32_t SequencerCode = 2;

} // namespace

std::optional<MidiSystemChange> DecodeAnnounce(const snd_seq_event_t& event) {
    switch (event.type) {
    case SND_SEQ_EVENT_CLIENT_START:
    case SND_SEQ_EVENT_CLIENT_EXIT:
    case SND_SEQ_EVENT_CLIENT_CHANGE:
    case SND_SEQ_EVENT_PORT_START:
    case SND_SEQ_EVENT_PORT_EXIT:
    case SND_SEQ_EVENT_PORT_CHANGE:
        return MidiSystemChange::DevicesChanged;
    default:
        return std::nullopt;
    }
}

AlsaAnnounceWatch::AlsaAnnounceWatch(std::function<void(MidiSystemChange)> onChange)
    : OnChange(std::move(onChange)) {
    SilenceMidiLibraries();
    // Nonblocking, because ReadEvents reads until nothing is left. A blocking handle would wait
    // there and not notice the destructor's wake.
    if (snd_seq_open(&Sequencer, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0)
        throw MidiError(SequencerCode, "The ALSA sequencer does not answer.");
    snd_seq_set_client_name(Sequencer, "Corvanel");
    const int port = snd_seq_create_simple_port(Sequencer, "Announcements",
                                                SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT,
                                                SND_SEQ_PORT_TYPE_APPLICATION);
    WakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // The destructor does not run when a constructor throws, so whatever is open by now is closed
    // here.
    if (port < 0 || WakeFd < 0 ||
        snd_seq_connect_from(Sequencer, port, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE) <
            0) {
        if (WakeFd >= 0)
            close(WakeFd);
        snd_seq_close(Sequencer);
        throw MidiError(SequencerCode, "The ALSA sequencer's announce port cannot be read.");
    }
    // Started last, as Run uses Sequencer and WakeFd at once.
    Thread = std::thread([this] { Run(); });
}

AlsaAnnounceWatch::~AlsaAnnounceWatch() {
    const std::uint64_t one = 1;
    // Makes WakeFd readable. Run never reads the counter back, so the wake is not lost when the
    // thread is outside poll at this moment.
    [[maybe_unused]] const ssize_t written = write(WakeFd, &one, sizeof one);
    // The thread cannot join itself, so the object must not be destroyed from inside OnChange.
    Thread.join();
    close(WakeFd);
    snd_seq_close(Sequencer);
}

void AlsaAnnounceWatch::Run() {
    const int count = snd_seq_poll_descriptors_count(Sequencer, POLLIN);
    std::vector<pollfd> descriptors(static_cast<std::size_t>(count) + 1);
    // Place 0 is the wake descriptor and the sequencer's follow from 1: one sequencer descriptor
    // makes a vector of two.
    descriptors[0] = {WakeFd, POLLIN, 0};
    snd_seq_poll_descriptors(Sequencer, descriptors.data() + 1, static_cast<unsigned>(count),
                             POLLIN);
    for (;;) {
        // A signal that interrupts poll does not end the watch; ReadEvents then simply finds what
        // is waiting, if anything.
        if (poll(descriptors.data(), descriptors.size(), -1) < 0 && errno != EINTR)
            return;
        if (descriptors[0].revents & POLLIN)
            return;
        ReadEvents();
    }
}

// A burst of events (a client with several ports) is reported as one change.
void AlsaAnnounceWatch::ReadEvents() {
    bool changed = false;
    snd_seq_event_t* event = nullptr;
    int result = 0;
    // An empty queue gives a negative result, which ends the loop. Reading goes on after the first
    // change so that the rest of the burst does not wake poll again.
    while ((result = snd_seq_event_input(Sequencer, &event)) >= 0 && event) {
        changed = changed || DecodeAnnounce(*event).has_value();
        event = nullptr;
    }
    // Events lost to a full queue may have been changes.
    if (changed || result == -ENOSPC)
        OnChange(MidiSystemChange::DevicesChanged);
}
