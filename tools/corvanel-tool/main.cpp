/*
 * The entry of the command line tool: it decodes the arguments, finds the command by its name and
 * turns whatever happens into an exit status. The table of commands serves both Dispatch, which
 * runs the entry that matches, and PrintUsage, which lists them. Commands report failure by
 * raising, and main is the one place here that catches, prints the message and picks the status.
 * Normal results are the return value of the command's own function.
 */
#include "BankCommands.h"
#include "DiffCommand.h"
#include "ExploreCommands.h"
#include "LibraryCommand.h"
#include "PortsCommand.h"
#include "ToolError.h"
#include "midi/MidiSystemChoice.h"
#include "midi/VersionText.h"
#include "util/ArgumentNames.h"
#include "util/Version.h"

#include <QCoreApplication>
#include <array>
#include <exception>
#include <functional>
#include <iostream>

namespace {

// One row of the command table. Run gets the arguments after the command's name and returns the
// exit status; the streams are passed in, so a command need not name the standard ones.
struct XCommand {
    // Compared whole and with case, so neither "Show" nor "sho" finds show.
    const char* Name;
    // The text after the tool's name on its line of the help.
    const char* Usage;
    std::function<int(const QStringList& arguments, std::ostream& out, std::ostream& err)> Run;
};

// A new command is one entry here; its usage line joins --help by itself.
const std::array Commands{
    XCommand{"show", "show [--raw] FILE", RunShowCommand},
    XCommand{"convert", "convert IN OUT [--current SLOT] [--device-id N] [--keep-partial]",
             RunConvertCommand},
    XCommand{"diff", "diff A B", RunDiffCommand},
    XCommand{"mutate",
             "mutate IN[:SLOT] OUT [--strength PERCENT] [--seed N] [--lock ROW,...] [--count N]",
             RunMutateCommand},
    XCommand{"morph", "morph A:SLOT B:SLOT OUT [--steps N]", RunMorphCommand},
    XCommand{"library",
             "library add FOLDER | list [QUERY] | duplicates | bank [QUERY] OUT | similar "
             "FILE:SLOT",
             [](const QStringList& arguments, std::ostream& out, std::ostream& err) {
                 // The name goes along because the library's messages quote the command as it was
                 // typed.
                 return RunLibraryCommand(QStringLiteral("library"), arguments, out, err);
             }},
    XCommand{"catalog", "catalog ...   (another name for library)",
             [](const QStringList& arguments, std::ostream& out, std::ostream& err) {
                 // The same function under its second name: a usage error or the summary of add
                 // then begins with "catalog".
                 return RunLibraryCommand(QStringLiteral("catalog"), arguments, out, err);
             }},
    XCommand{"ports", "ports",
             [](const QStringList& arguments, std::ostream& out, std::ostream& err) {
                 // Tested before the MIDI service is made, so a mistyped command line does not
                 // start one. The object that ChooseMidiService returns is a temporary; it lives
                 // until the whole return expression is done, which covers the run of the command.
                 if (!arguments.isEmpty())
                     RaiseUsage(QStringLiteral("ports takes no arguments"));
                 // The only command that uses MIDI makes the service, as the editor does.
                 return RunPortsCommand(ChooseMidiService().Service, out, err);
             }},
};

// The stream is a parameter because the same text is an answer on standard output for --help and a
// complaint on standard error when no command was given.
void PrintUsage(std::ostream& out) {
    out << "Usage:\n";
    for (const XCommand& command : Commands)
        out << "  corvanel-tool " << command.Usage << '\n';
    // Only the usage lines above come from the table. The descriptions, defaults and ranges below
    // are written by hand, so a change to a default in a command, such as the strength of 25, must
    // be repeated here.
    out << "  corvanel-tool --help\n"
           "  corvanel-tool --version\n"
           "\n"
           "FILE, IN and OUT are bank files (.cvb) or System Exclusive files (.syx).\n"
           "\n"
           "show      prints the twelve patches of FILE: the slot and the name, then every\n"
           "          parameter by its name, lists by their entries and switches as on/off.\n"
           "  --raw   prints the numbers instead, one tab-separated line per slot under the\n"
           "          keys of the bank file.\n"
           "convert   converts IN to OUT by their extensions. OUT is written only when all of\n"
           "          IN was read as it stands; after a bad dump in IN, or when IN was read in\n"
           "          part, it is left as it was.\n"
           "  --current SLOT   edit-buffer dumps of a .syx input land in SLOT (A1 to C4,\n"
           "                   default A1).\n"
           "  --device-id N    the device number (0 to 127, default 0) of the dumps written\n"
           "                   to a .syx output.\n"
           "  --keep-partial   writes OUT all the same: after a bad dump with the patches read\n"
           "                   before it (the rest are default patches; the status stays 1),\n"
           "                   and for IN read in part with what was read (status 0).\n"
           "diff      compares two patches or two banks by parameter name and value and prints\n"
           "          one line for each that differs. A and B are both banks (FILE) or both\n"
           "          patches (FILE:SLOT, as bank.cvb:A3 or dumps.syx:B2). Edit-buffer dumps of\n"
           "          a .syx file count as its slot A1.\n"
           "mutate    writes a bank of N (default 12) variations of one patch (IN:SLOT, or\n"
           "          IN's A1), named \"NAME 1\" ... in slots A1 onwards. Each parameter row\n"
           "          changes with the probability PERCENT (1 to 100, default 25) and by a\n"
           "          spread that grows with it; at 100 a row takes any of its values.\n"
           "  --lock ROW,...   rows that stay as they are, by their names as show prints\n"
           "                   them (Ensemble names both rows) or by their bank file keys.\n"
           "  --seed N         the same seed, patch, locks and strength give the same bank;\n"
           "                   without it the seed taken is printed.\n"
           "morph     writes N (2 to 12, default 12) patches from A to B in slots A1 onwards:\n"
           "          the first is A, the last is B, every knob moves one way between them\n"
           "          and every list takes the entry of the nearer end.\n"
           "library   the editor's patch library: add indexes FOLDER and keeps it; list prints\n"
           "          every patch whose name, file or tags hold all words of QUERY and that\n"
           "          passes its Parameter=Value filters (Ensemble=Strings+Chorus); duplicates\n"
           "          prints the patches with the same data bytes, a group a paragraph. One\n"
           "          patch a line: file, slot, name, tags. bank writes the first twelve\n"
           "          patches that QUERY finds, in that order, to OUT (.cvb or .syx) with\n"
           "          defaults for the rest; similar prints the ten patches nearest in sound\n"
           "          to FILE:SLOT, itself first, each with its distance and the rows that\n"
           "          differ most. Exit 1 when nothing matched.\n"
           "          Files and folders that cannot be read are named on standard error.\n"
           "catalog   another name for library.\n"
           "ports     prints the MIDI input and output devices at the positions the editor\n"
           "          lists them. CORVANEL_MIDI_API (alsa, jack or none) chooses the MIDI\n"
           "          system, as for the editor.\n"
           "--help    prints this text.\n"
           "--version prints the version of the tool, of Qt and of RtMidi, and the MIDI\n"
           "          systems built in.\n"
           "\n"
           "Options go anywhere after the command's name; after \"--\" every argument is a\n"
           "file, so that a name may start with a dash. A .syx file that holds no valid sound\n"
           "dump is an error. A file is read in part when a .cvb leaves patches or values out\n"
           "or is cut short (they read as defaults), a .syx ends inside a dump, or a value lies\n"
           "outside its range (it is clamped to it); standard error then says what, in one\n"
           "line. Only regular files are read, of at most 128 MiB.\n"
           "\n"
           "Exit status: 0 done (diff: the same), 1 a bad dump stopped the import, a .syx\n"
           "file held no sound dump, or show or convert read a file in part (diff: they\n"
           "differ), 2 a usage or file error (no file is changed).\n";
}

// Looks at the first argument alone to decide what runs. --help and --version therefore count only
// in that place; after a command's name they are passed on to the command like any other argument.
int Dispatch(const QStringList& arguments) {
    if (arguments.isEmpty()) {
        PrintUsage(std::cerr);
        // The same status as a usage error, so that a script which lost its arguments does not
        // take the help text for success.
        return 2;
    }
    const QString& first = arguments[0];
    if (first == QLatin1String("--help")) {
        PrintUsage(std::cout);
        return 0;
    }
    if (first == QLatin1String("--version")) {
        std::cout << VersionText(std::string("corvanel-tool (Corvanel Editor) ") + CorvanelVersion);
        return 0;
    }
    // Entries are tried in table order and the first match returns, so of two entries with the
    // same name the later one would never run.
    for (const XCommand& command : Commands) {
        // mid(1) drops the command's name; for a command typed alone this leaves an empty list,
        // which each command has to deal with itself.
        if (first == QLatin1String(command.Name))
            return command.Run(arguments.mid(1), std::cout, std::cerr);
    }
    // Both ways out are usage errors; the test for a dash only chooses whether the message speaks
    // of an option or of a command.
    if (first.startsWith(QLatin1Char('-')))
        RaiseUsage(QStringLiteral("unknown option %1").arg(first));
    // RaiseUsage does not return, so the function needs no return value after it.
    RaiseUsage(QStringLiteral("unknown command %1").arg(first));
}

} // namespace

int main(int argc, char** argv) {
    // Made before the arguments are read. It takes argc by reference and may remove options that
    // Qt itself knows, so the loop below sees what is left.
    QCoreApplication application(argc, argv);
    // From argv itself, so that a file name that is not UTF-8 keeps its bytes.
    QStringList arguments;
    // Starts at 1, since position 0 is the program's name.
    for (int position = 1; position < argc; ++position)
        arguments << DecodeArgument(argv[position]);
    try {
        // The status of a command that ended normally becomes that of the process unchanged, such
        // as the 1 of diff for patches that differ.
        return Dispatch(arguments);
    } catch (const XToolError& error) {
        // This handler has to stand before the one for std::exception, from which XToolError
        // derives; the other way round every error would end with 2, and the 1 of a stopped import
        // in mutate would be lost.
        Complain(std::cerr, QString::fromStdString(error.what()));
        return error.Status;
    } catch (const std::exception& error) {
        Complain(std::cerr, QString::fromStdString(error.what()));
        // Errors that carry no status of their own, such as those of the library index, count as
        // usage or file errors.
        return 2;
    }
}
