#include "BankCommands.h"
#include "PortsCommand.h"

#include <QCoreApplication>
#include <array>
#include <exception>
#include <functional>
#include <iostream>

namespace {

struct XCommand {
    const char* Name;
    const char* Usage;
    std::function<int(const QStringList& Arguments, std::ostream& Out, std::ostream& Err)> Run;
};

// A new command is one entry here; its usage line joins --help by itself.
const std::array Commands{
    XCommand{"show", "show FILE", RunShowCommand},
    XCommand{"convert", "convert IN OUT [--current SLOT] [--device-id N]", RunConvertCommand},
    XCommand{
        "ports", "ports",
        [](const QStringList&, std::ostream& Out, std::ostream&) { return RunPortsCommand(Out); }},
};

void PrintUsage(std::ostream& Out) {
    Out << "Usage:\n";
    for (const XCommand& Command : Commands)
        Out << "  corvanel-tool " << Command.Usage << '\n';
    Out << "  corvanel-tool --help\n"
           "\n"
           "FILE, IN and OUT are bank files (.cvb) or System Exclusive files (.syx).\n"
           "show     prints the twelve patches of FILE, one line each.\n"
           "convert  converts IN to OUT by their extensions. Edit-buffer dumps of a .syx input\n"
           "         land in SLOT (A1 to C4, default A1); --device-id (0 to 127, default 0)\n"
           "         is the device number of the dumps written to a .syx output.\n"
           "ports    prints the MIDI input and output devices at the positions the editor\n"
           "         lists them.\n"
           "\n"
           "Exit status: 0 done, 1 an import stopped at a bad checksum (what came before it is\n"
           "still written), 2 a usage or file error (no file is changed).\n";
}

int Dispatch(const QStringList& Arguments) {
    if (Arguments.isEmpty()) {
        PrintUsage(std::cerr);
        return 2;
    }
    if (Arguments[0] == QLatin1String("--help")) {
        PrintUsage(std::cout);
        return 0;
    }
    for (const XCommand& Command : Commands) {
        if (Arguments[0] == QLatin1String(Command.Name))
            return Command.Run(Arguments.mid(1), std::cout, std::cerr);
    }
    std::cerr << "corvanel-tool: unknown command " << Arguments[0].toStdString()
              << " (see corvanel-tool --help)\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication Application(argc, argv);
    try {
        return Dispatch(Application.arguments().mid(1));
    } catch (const std::exception& Error) {
        std::cerr << "corvanel-tool: " << Error.what() << '\n';
        return 2;
    }
}
