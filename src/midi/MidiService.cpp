#include "midi/MidiService.h"

#include "midi/RtMidiService.h"

#include <mutex>

namespace {

std::mutex CurrentMutex;
std::shared_ptr<MidiService> Current; // guarded by CurrentMutex

std::shared_ptr<MidiService> ExchangeService(std::shared_ptr<MidiService> Replacement) {
    std::lock_guard Lock(CurrentMutex);
    Current.swap(Replacement);
    return Replacement;
}

// A service that reports a failure without any text would otherwise leave an empty message box.
std::string TextOrCode(std::int32_t Code, const std::string& Text) {
    return Text.empty() ? "MIDI error " + std::to_string(Code) : Text;
}

} // namespace

MidiError::MidiError(std::int32_t Code, const std::string& Text)
    : std::runtime_error(TextOrCode(Code, Text)), ResultCode(Code) {}

std::shared_ptr<MidiService> CurrentMidiService() {
    std::lock_guard Lock(CurrentMutex);
    if (!Current)
        Current = std::make_shared<RtMidiService>(ChooseMidiApi());
    return Current;
}

ScopedMidiService::ScopedMidiService(std::shared_ptr<MidiService> Replacement)
    : Previous(ExchangeService(std::move(Replacement))) {}

ScopedMidiService::~ScopedMidiService() {
    ExchangeService(std::move(Previous));
}
