#pragma once

#include "corvanel-emu/Emulator.h"

#include <QStringList>
#include <vector>

// An emulator with its output and trace captured, as a test sees the synthesizer.
struct EmulatorRig {
    explicit EmulatorRig(const XEmulatorSettings& settings = {}) : Emulator(settings) {
        Emulator.OnSend = [this](std::span<const std::uint8_t> message) {
            Sent.emplace_back(message.begin(), message.end());
        };
        Emulator.OnTrace = [this](const QString& line) { Lines << line; };
    }

    void Receive(const XMessage& message) { Emulator.Receive(message); }
    QString LastLine() const { return Lines.isEmpty() ? QString() : Lines.last(); }

    XEmulator Emulator;
    std::vector<XMessage> Sent;
    QStringList Lines;
};
