#pragma once

#include "corvanel-emu/Emulator.h"

#include <QStringList>
#include <vector>

// An emulator with its output and trace captured, as a test sees the synthesizer.
struct EmulatorRig {
    explicit EmulatorRig(const XEmulatorSettings& Settings = {}) : Emulator(Settings) {
        Emulator.OnSend = [this](std::span<const std::uint8_t> Message) {
            Sent.emplace_back(Message.begin(), Message.end());
        };
        Emulator.OnTrace = [this](const QString& Line) { Lines << Line; };
    }

    void Receive(const XMessage& Message) { Emulator.Receive(Message); }
    QString LastLine() const { return Lines.isEmpty() ? QString() : Lines.last(); }

    XEmulator Emulator;
    std::vector<XMessage> Sent;
    QStringList Lines;
};
