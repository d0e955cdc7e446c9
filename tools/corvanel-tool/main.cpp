#include "BankCommands.h"
#include "LibraryCommand.h"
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
    std::function<int(const QStringList& arguments, std::ostream& out, std::ostream& err)> Run;
};

// A new command is one entry here; its usage line joins --help by itself.
const std::array Commands{
    XCommand{"show", "show FILE", RunShowCommand},
    XCommand{"convert", "convert IN OUT [--current SLOT] [--device-id N]", RunConvertCommand},
    XCommand{"library", "library add FOLDER | list [QUERY] | duplicates", RunLibraryCommand},
    XCommand{"ports", "ports",
             [](const QStringList&, std::ostream& out, std::ostream& err) {
                 return RunPortsCommand(out, err);
             }},
};

void PrintUsage(std::ostream& out) {
    out << "Usage:\n";
    for (const XCommand& command : Commands)
        out << "  corvanel-tool " << command.Usage << '\n';
    out << "  corvanel-tool --help\n"
           "\n"
           "FILE, IN and OUT are bank files (.cvb) or System Exclusive files (.syx).\n"
           "show     prints the twelve patches of FILE, one line each.\n"
           "convert  converts IN to OUT by their extensions. Edit-buffer dumps of a .syx input\n"
           "         land in SLOT (A1 to C4, default A1); --device-id (0 to 127, default 0)\n"
           "         is the device number of the dumps written to a .syx output.\n"
           "library  the editor's patch library: add indexes FOLDER and keeps it; list prints\n"
           "         every patch whose name, file or tags hold all words of QUERY and that\n"
           "         passes its Parameter=Value filters (Ensemble=Strings+Chorus); duplicates\n"
           "         prints the patches with the same data bytes, a group a paragraph. One\n"
           "         patch a line: file, slot, name, tags. Exit 1 when nothing matched.\n"
           "ports    prints the MIDI input and output devices at the positions the editor\n"
           "         lists them.\n"
           "\n"
           "Exit status: 0 done, 1 an import stopped at a bad checksum (what came before it is\n"
           "still written), 2 a usage or file error (no file is changed).\n";
}

int Dispatch(const QStringList& arguments) {
    if (arguments.isEmpty()) {
        PrintUsage(std::cerr);
        return 2;
    }
    if (arguments[0] == QLatin1String("--help")) {
        PrintUsage(std::cout);
        return 0;
    }
    for (const XCommand& command : Commands) {
        if (arguments[0] == QLatin1String(command.Name))
            return command.Run(arguments.mid(1), std::cout, std::cerr);
    }
    std::cerr << "corvanel-tool: unknown command " << arguments[0].toStdString()
              << " (see corvanel-tool --help)\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    try {
        return Dispatch(application.arguments().mid(1));
    } catch (const std::exception& error) {
        std::cerr << "corvanel-tool: " << error.what() << '\n';
        return 2;
    }
}
