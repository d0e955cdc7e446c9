#include "Emulator.h"
#include "EmulatorOptions.h"
#include "EmulatorPorts.h"
#include "LineReader.h"
#include "MessageQueue.h"
#include "SaveTarget.h"
#include "midi/MidiSystemChoice.h"
#include "midi/VersionText.h"
#include "util/ArgumentNames.h"
#include "util/Version.h"

#include <QCoreApplication>
#include <csignal>
#include <exception>
#include <iostream>
#include <pthread.h>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace {

void Complain(const QString& text) {
    std::cerr << "corvanel-emu: " << text.toStdString() << std::endl;
}

void PrintLine(const QString& line) {
    std::cout << line.toStdString() << std::endl;
}

// The signals that end the program, blocked in every thread so that only WaitForStop takes
// them. SIGUSR1 is the panel reader's way to say that the input has ended.
sigset_t BlockStopSignals() {
    sigset_t stops;
    sigemptyset(&stops);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGUSR1})
        sigaddset(&stops, signal);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    // A reader of the trace that goes away must not end the program before it saves.
    std::signal(SIGPIPE, SIG_IGN);
    return stops;
}

void WaitForStop(const sigset_t& stops) {
    int signal = 0;
    sigwait(&stops, &signal);
}

// The system as the editor would choose it. The service made for the choice goes at once: the
// ports stand on RtMidi, whose clients take the ports' name (see EmulatorPorts.h).
MidiSystem ChooseSystem() {
    const MidiChoice choice = ChooseMidiService();
    if (const MidiNote note = choice.Service->Note(); note.Refused)
        throw std::runtime_error(note.Text);
    return choice.System;
}

// An error on the dialogue or panel thread ends neither, as a real synthesizer keeps playing.
template <typename Action> void Guarded(Action&& run) {
    try {
        run();
    } catch (const std::exception& error) {
        Complain(QString::fromStdString(error.what()));
    }
}

// The memories go to SavePath when the session ends, or to a file beside it when that fails.
int SaveAtTheEnd(XEmulator& emulator, const QString& savePath) {
    if (savePath.isEmpty())
        return 0;
    const XSaveOutcome saved = SaveMemories(emulator, savePath);
    if (!saved.Error.isEmpty()) {
        Complain(QStringLiteral("%1 The memories are saved to %2 instead.")
                     .arg(saved.Error, saved.SavedTo));
        return 1;
    }
    PrintLine(QStringLiteral("memories saved to %1").arg(saved.SavedTo));
    return 0;
}

int Run(XEmulator& emulator, const XEmulatorOptions& options, const sigset_t& stops) {
    const MidiSystem system = ChooseSystem();
    XMessageQueue queue;
    TEmulatorPorts ports(system);
    emulator.OnSend = [&ports](std::span<const std::uint8_t> message) { ports.Send(message); };
    emulator.OnTrace = PrintLine;
    ports.OnMessage = [&queue](std::span<const std::uint8_t> message) { queue.Push(message); };
    ports.Open();
    PrintLine(
        QStringLiteral("%1 ready on %2, channel %3, device %4")
            .arg(QLatin1String(TEmulatorPorts::PortName), QLatin1String(MidiSystemName(system)))
            .arg(options.Settings.Channel + 1)
            .arg(options.Settings.DeviceID));

    std::thread dialogue([&] {
        while (const auto message = queue.Pop())
            Guarded([&] { emulator.Receive(*message); });
    });
    TLineReader panel(STDIN_FILENO);
    panel.OnLine = [&emulator](const QString& line) {
        Guarded([&] { emulator.PanelCommand(line); });
    };
    panel.OnEnd = [] { kill(getpid(), SIGUSR1); };
    if (options.ReadInput)
        panel.Start();

    WaitForStop(stops);
    panel.Stop();
    ports.CloseInput();
    queue.Close();
    dialogue.join();
    ports.CloseOutput();
    return SaveAtTheEnd(emulator, options.SavePath);
}

// Loads the starting bank and checks where the memories will be saved, before the session, so
// that no memory stored in it is lost at the end. False after telling what went wrong.
bool Prepare(XEmulator& emulator, const XEmulatorOptions& options) {
    try {
        if (!options.BankPath.isEmpty()) {
            XReadReport report;
            UseForReading(options.BankPath,
                          [&](const QString& path) { report = emulator.LoadBank(path); });
            if (!report.Empty())
                Complain(ShownName(options.BankPath) + QStringLiteral(": ") + report.Text());
        }
        if (!options.SavePath.isEmpty())
            CheckSaveTarget(options.SavePath);
        return true;
    } catch (const std::exception& error) {
        Complain(QString::fromStdString(error.what()));
        return false;
    }
}

} // namespace

int main(int argc, char** argv) {
    // Before any thread exists, Qt's and RtMidi's included, so that every one inherits the mask.
    const sigset_t stops = BlockStopSignals();
    QCoreApplication application(argc, argv);
    XEmulatorOptions options;
    try {
        // From argv itself, so that a file name that is not UTF-8 keeps its bytes.
        QStringList arguments;
        for (int position = 1; position < argc; ++position)
            arguments << DecodeArgument(argv[position]);
        options = ParseEmulatorArguments(arguments);
    } catch (const XUsageError& error) {
        Complain(QString::fromStdString(error.what()));
        return 2;
    }
    if (options.Help) {
        std::cout << EmulatorUsage().toStdString();
        return 0;
    }
    if (options.Version) {
        std::cout << VersionText(std::string("corvanel-emu (Corvanel Editor) ") + CorvanelVersion);
        return 0;
    }
    XEmulator emulator(options.Settings);
    if (!Prepare(emulator, options))
        return 2;
    try {
        return Run(emulator, options, stops);
    } catch (const std::exception& error) {
        Complain(QString::fromStdString(error.what()));
        return 1;
    }
}
