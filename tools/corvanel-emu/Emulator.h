#pragma once

#include "EmulatorOptions.h"
#include "model/XPatch.h"
#include "model/XSynthesizer.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

using XMessage = std::vector<std::uint8_t>;

// The synthesizer's side of the MIDI dialogue: twelve memories, an edit buffer, the answers to
// requests and dumps, the control changes and program changes it applies, the faults it plays
// on purpose and the panel a person works from standard input. It knows no port: bytes come in
// through Receive and PanelCommand and leave through OnSend. Safe to call from any thread.
class XEmulator {
public:
    explicit XEmulator(XEmulatorSettings settings);

    // Replaces the memories with the bank at Path (.cvb or .syx) and loads A1 into the edit
    // buffer. Raises for a file that is missing, unreadable or no regular file, and for a System
    // Exclusive file that stops at a bad checksum. Returns what was not read as the file holds
    // it (patches missing or cut short, values clamped), for the user to be told.
    XReadReport LoadBank(const QString& path);
    // Writes the twelve memories to Path in the format of its extension, in one step.
    void SaveBank(const QString& path);

    // One complete message from the input: a short message of one to three bytes, or a whole
    // System Exclusive message. A reply waits ReplyDelay on the calling thread first.
    void Receive(std::span<const std::uint8_t> message);
    // One line typed at the panel; a line it cannot read is answered with a trace line.
    void PanelCommand(const QString& line);

    XPatch Memory(int index) const;
    XPatch EditBuffer() const;

    // Each message that leaves, and each readable line about what came in or went out. Set them
    // before the first call; they are called under EventMutex, so never at the same time, and
    // the lines of one message or command stay together.
    std::function<void(std::span<const std::uint8_t> message)> OnSend;
    std::function<void(const QString& line)> OnTrace;

private:
    struct XOutcome {
        std::vector<XMessage> Sent = {};
        QStringList Lines = {};
        int Delay = 0;
    };

    XOutcome ApplyShort(std::span<const std::uint8_t> message);
    XOutcome ApplySysEx(std::span<const std::uint8_t> message);
    // Whether a request or dump is for this synthesizer: its device number, or any with
    // --any-device.
    bool ForThisDevice(std::span<const std::uint8_t> message) const;
    XOutcome ApplyRequest(std::span<const std::uint8_t> message);
    XOutcome ApplyDump(std::span<const std::uint8_t> message);
    XOutcome Reply(int number);
    QString ApplyControl(int number, int value);
    void LoadProgram(int index);
    XPatch& PatchOf(int number);

    XOutcome Control(const QStringList& words);
    XOutcome Program(const QStringList& words);
    XOutcome Dump(const QStringList& words);
    XOutcome Show(const QStringList& words);
    XOutcome Run(const QStringList& words);

    void Deliver(const XOutcome& outcome);

    const XEmulatorSettings Settings;
    mutable std::mutex StateMutex;
    XSynthesizer Memories; // its Patches: guarded by StateMutex
    XPatch Edit;           // guarded by StateMutex
    std::mutex EventMutex;
};
