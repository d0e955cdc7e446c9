#include "midi/MidiService.h"

#include "midi/RtMidiService.h"

#include <mutex>

namespace {

std::mutex CurrentMutex;
std::shared_ptr<MidiService> Current; // guarded by CurrentMutex

std::shared_ptr<MidiService> ExchangeService(std::shared_ptr<MidiService> replacement) {
    std::lock_guard lock(CurrentMutex);
    Current.swap(replacement);
    return replacement;
}

// A service that reports a failure without any text would otherwise leave an empty message box.
std::string TextOrCode(std::int32_t code, const std::string& text) {
    return text.empty() ? "MIDI error " + std::to_string(code) : text;
}

} // namespace

MidiError::MidiError(std::int32_t code, const std::string& text)
    : std::runtime_error(TextOrCode(code, text)), ResultCode(code) {}

std::shared_ptr<MidiService> CurrentMidiService() {
    std::lock_guard lock(CurrentMutex);
    if (!Current)
        Current = std::make_shared<RtMidiService>(ChooseMidiApi());
    return Current;
}

ScopedMidiService::ScopedMidiService(std::shared_ptr<MidiService> replacement)
    : Previous(ExchangeService(std::move(replacement))) {}

ScopedMidiService::~ScopedMidiService() {
    ExchangeService(std::move(Previous));
}
