#include "Emulator.h"
#include "EmulatorOptions.h"
#include "EmulatorPorts.h"
#include "LineReader.h"
#include "MessageQueue.h"

#include <QCoreApplication>
#include <csignal>
#include <exception>
#include <iostream>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

void Complain(const char* Text) {
    std::cerr << "corvanel-emu: " << Text << std::endl;
}

void PrintLine(const QString& Line) {
    std::cout << Line.toStdString() << std::endl;
}

// The signals that end the program, blocked in every thread so that only WaitForStop takes
// them. SIGUSR1 is the panel reader's way to say that the input has ended.
sigset_t BlockStopSignals() {
    sigset_t Stops;
    sigemptyset(&Stops);
    for (int Signal : {SIGINT, SIGTERM, SIGHUP, SIGUSR1})
        sigaddset(&Stops, Signal);
    pthread_sigmask(SIG_BLOCK, &Stops, nullptr);
    // A reader of the trace that goes away must not end the program before it saves.
    std::signal(SIGPIPE, SIG_IGN);
    return Stops;
}

void WaitForStop(const sigset_t& Stops) {
    int Signal = 0;
    sigwait(&Stops, &Signal);
}

// An error on the dialogue or panel thread ends neither, as a real synthesizer keeps playing.
template <typename Action> void Guarded(Action&& Run) {
    try {
        Run();
    } catch (const std::exception& Error) {
        Complain(Error.what());
    }
}

int Run(XEmulator& Emulator, const XEmulatorOptions& Options, const sigset_t& Stops) {
    const MidiSystem System = ChooseMidiApi();
    XMessageQueue Queue;
    TEmulatorPorts Ports(System);
    Emulator.OnSend = [&Ports](std::span<const std::uint8_t> Message) { Ports.Send(Message); };
    Emulator.OnTrace = PrintLine;
    Ports.OnMessage = [&Queue](std::span<const std::uint8_t> Message) { Queue.Push(Message); };
    Ports.Open();
    PrintLine(
        QStringLiteral("%1 ready on %2, channel %3, device %4")
            .arg(QLatin1String(TEmulatorPorts::PortName), QLatin1String(MidiSystemName(System)))
            .arg(Options.Settings.Channel + 1)
            .arg(Options.Settings.DeviceID));

    std::thread Dialogue([&] {
        while (const auto Message = Queue.Pop())
            Guarded([&] { Emulator.Receive(*Message); });
    });
    TLineReader Panel(STDIN_FILENO);
    Panel.OnLine = [&Emulator](const QString& Line) {
        Guarded([&] { Emulator.PanelCommand(Line); });
    };
    Panel.OnEnd = [] { kill(getpid(), SIGUSR1); };
    if (Options.ReadInput)
        Panel.Start();

    WaitForStop(Stops);
    Panel.Stop();
    Ports.CloseInput();
    Queue.Close();
    Dialogue.join();
    Ports.CloseOutput();
    if (!Options.SavePath.isEmpty()) {
        Emulator.SaveBank(Options.SavePath);
        PrintLine(QStringLiteral("memories saved to %1").arg(Options.SavePath));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Before any thread exists, Qt's and RtMidi's included, so that every one inherits the mask.
    const sigset_t Stops = BlockStopSignals();
    QCoreApplication Application(argc, argv);
    XEmulatorOptions Options;
    try {
        Options = ParseEmulatorArguments(Application.arguments().mid(1));
    } catch (const XUsageError& Error) {
        Complain(Error.what());
        return 2;
    }
    if (Options.Help) {
        std::cout << EmulatorUsage().toStdString();
        return 0;
    }
    XEmulator Emulator(Options.Settings);
    try {
        if (!Options.BankPath.isEmpty())
            Emulator.LoadBank(Options.BankPath);
    } catch (const std::exception& Error) {
        Complain(Error.what());
        return 2;
    }
    try {
        return Run(Emulator, Options, Stops);
    } catch (const std::exception& Error) {
        Complain(Error.what());
        return 1;
    }
}
