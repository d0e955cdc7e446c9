#include "midi/JackClientLife.h"

#include "midi/JackMidiPort.h"

#include <chrono>
#include <future>
#include <jack/jack.h>
#include <mutex>
#include <thread>

namespace {

// How long the close of a live client may take before it is left to end by itself.
constexpr auto ClosePatience = std::chrono::seconds(2);

JackClientLink& Of(void* link) {
    return *static_cast<JackClientLink*>(link);
}

int Process(jack_nframes_t frames, void* link) {
    Of(link).Process(frames);
    return 0;
}

void Shutdown(jack_status_t, const char*, void* link) {
    Of(link).Down = true;
    Of(link).Signals->WakeMonitor();
}

void Changed(void* link) {
    JackSignals& signals = *Of(link).Signals;
    signals.InputsStale = true;
    signals.OutputsStale = true;
    signals.ChangeSeen = true;
    signals.WakeMonitor();
}

void PortRegistered(jack_port_id_t, int, void* link) {
    Changed(link);
}

void ClientRegistered(const char*, int, void* link) {
    Changed(link);
}

void PortRenamed(jack_port_id_t, const char*, const char*, void* link) {
    Changed(link);
}

} // namespace

jack_client_t* JackClientLife::Open(const char* name) {
    jack_status_t status;
    return jack_client_open(name, JackNoStartServer, &status);
}

void JackClientLife::WatchGraph(jack_client_t* client, JackClientLink& link) {
    jack_on_info_shutdown(client, &Shutdown, &link);
    jack_set_port_registration_callback(client, &PortRegistered, &link);
    jack_set_client_registration_callback(client, &ClientRegistered, &link);
    jack_set_port_rename_callback(client, &PortRenamed, &link);
}

void JackClientLife::MoveMidi(jack_client_t* client, JackClientLink& link) {
    jack_set_process_callback(client, &Process, &link);
    jack_on_info_shutdown(client, &Shutdown, &link);
}

void JackClientLife::KeepForGood(std::shared_ptr<JackClientLink> link) {
    static std::mutex keptMutex;
    static auto* kept = new std::vector<std::shared_ptr<JackClientLink>>();
    std::lock_guard lock(keptMutex);
    kept->push_back(std::move(link));
}

// libjack can wait for a long time to close a client whose server is going. The closing thread
// keeps the clients' links, which their callbacks use until the close returns, and touches
// nothing of the service.
void JackClientLife::CloseInTime(std::vector<JackClientView> views) {
    if (views.empty())
        return;
    auto closed = std::make_shared<std::promise<void>>();
    std::future<void> done = closed->get_future();
    std::thread([views = std::move(views), closed] {
        for (const JackClientView& view : views) {
            jack_client_close(view.Client);
            view.Link->Clear();
        }
        closed->set_value();
    }).detach();
    done.wait_for(ClosePatience);
}
