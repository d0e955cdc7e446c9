#include "midi/MidiService.h"

namespace {

// A service that reports a failure without any text would otherwise leave an empty message box.
std::string TextOrCode(std::int32_t code, const std::string& text) {
    return text.empty() ? "MIDI error " + std::to_string(code) : text;
}

} // namespace

MidiError::MidiError(std::int32_t code, const std::string& text)
    : std::runtime_error(TextOrCode(code, text)), ResultCode(code) {}

std::unique_ptr<MidiService::WatchToken> MidiService::Watch(MidiChangeHandler handler) {
    std::lock_guard lock(WatchMutex);
    const int number = NextWatcher++;
    Watchers.emplace(number, std::move(handler));
    return std::make_unique<WatchToken>(*this, number);
}

void MidiService::Unwatch(int number) {
    std::lock_guard lock(WatchMutex);
    Watchers.erase(number);
}

// The lock is held while the handlers run, so that a token being destroyed waits for them.
void MidiService::Report(MidiSystemChange change) {
    std::lock_guard lock(WatchMutex);
    for (const auto& [number, handler] : Watchers)
        handler(change);
}
