#include "midi/PendingMidiService.h"

PendingMidiService::PendingMidiService(std::function<std::shared_ptr<MidiService>()> make)
    : Making([this, make = std::move(make)] { Make(make); }) {}

// The watch of the service ends before the service goes, as the members' order has it.
PendingMidiService::~PendingMidiService() {
    if (Maker.joinable())
        Maker.join();
}

void PendingMidiService::Prepare() {
    std::lock_guard lock(MadeMutex);
    BeginMaking();
}

bool PendingMidiService::Ready() const {
    std::lock_guard lock(MadeMutex);
    return Finished;
}

void PendingMidiService::BeginMaking() const {
    if (!Maker.joinable())
        Maker = std::thread(Making);
}

// The arrival is reported after the service's own watch is in place, so that no change of the
// system between the two goes unreported.
void PendingMidiService::Make(const std::function<std::shared_ptr<MidiService>()>& make) {
    std::shared_ptr<MidiService> made;
    std::exception_ptr failure;
    try {
        made = make();
        ServiceWatch = made->Watch([this](MidiSystemChange change) { Report(change); });
    } catch (...) {
        failure = std::current_exception();
    }
    {
        std::lock_guard lock(MadeMutex);
        Service = std::move(made);
        Failure = failure;
        Finished = true;
    }
    Arrived.notify_all();
    Report(MidiSystemChange::DevicesChanged);
}

MidiService& PendingMidiService::Made() const {
    std::unique_lock lock(MadeMutex);
    BeginMaking();
    Arrived.wait(lock, [this] { return Finished; });
    if (Failure)
        std::rethrow_exception(Failure);
    return *Service;
}
