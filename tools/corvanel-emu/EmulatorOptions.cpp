/*
 * Turns the command line into an XEmulatorOptions and holds the text that --help prints.
 * ParseEmulatorArguments takes an option name from an XArgumentReader, finds its handler in a
 * table and calls it; the handler takes the option's value, if it has one, from the same reader.
 * Both therefore share one position, which must rest on the next option name whenever a handler
 * returns. A bad name or value leaves through Refuse as an XUsageError, so no half-filled options
 * reach the caller.
 */
#include "EmulatorOptions.h"

#include "PatchTarget.h"
#include "model/BankFormat.h"
#include "util/ArgumentNames.h"

#include <functional>
#include <map>

namespace {

// Callers rely on this not returning: TargetOf, for one, dereferences its optional right after the
// check that calls it.
[[noreturn]] void Refuse(const QString& text) {
    throw XUsageError(text.toStdString());
}

// Holds the arguments by reference, so the list must outlive the reader.
class XArgumentReader {
public:
    explicit XArgumentReader(const QStringList& arguments) : Arguments(arguments) {}

    bool AtEnd() const { return Position >= Arguments.size(); }
    // Does no range check of its own; call it only while AtEnd is false.
    QString Next() { return Arguments[Position++]; }

    // Takes the next argument whatever it looks like, even another option: "--channel --silent" is
    // refused because '--silent' is not a number, not because the value is missing.
    QString ValueOf(const QString& option) {
        if (AtEnd())
            Refuse(QStringLiteral("%1 needs a value").arg(option));
        return Next();
    }

    // Both limits are allowed values. With 1 and 16, "16" passes and "17" is refused.
    int NumberOf(const QString& option, int min, int max) {
        const QString text = ValueOf(option);
        bool ok = false;
        const int number = text.toInt(&ok);
        // toInt clears ok for empty text, for stray characters and for a number too large for an
        // int. The typed text is filled in last, so that a place marker such as %1 inside it is
        // not replaced by a later arg.
        if (!ok || number < min || number > max)
            Refuse(QStringLiteral("%1 takes a number from %2 to %3, not '%4'")
                       .arg(option)
                       .arg(min)
                       .arg(max)
                       .arg(text));
        return number;
    }

    // Gives the patch number that the settings' sets are keyed by: 0 to 11 for a memory, 127 for
    // the edit buffer.
    int TargetOf(const QString& option) {
        const QString text = ValueOf(option);
        const std::optional<int> number = ParsePatchTarget(text);
        if (!number)
            Refuse(QStringLiteral("%1 takes a slot from A1 to C4 or 'edit', not '%2'")
                       .arg(option, text));
        return *number;
    }

    // FormatOf is called only for the exception it raises on an extension it does not know; its
    // result is dropped. Checking here stops a bad path during parsing, before a bank is loaded or
    // a port opened.
    QString BankPathOf(const QString& option) {
        const QString path = ValueOf(option);
        try {
            FormatOf(ShownName(path));
        } catch (const std::runtime_error& error) {
            Refuse(QStringLiteral("%1: %2").arg(option, QString::fromStdString(error.what())));
        }
        // The path goes back as it was given; the ShownName form serves the check alone.
        return path;
    }

private:
    const QStringList& Arguments;
    qsizetype Position = 0;
};

using XOptionHandler = std::function<void(XArgumentReader&, XEmulatorOptions&, const QString&)>;

// The table is built on the first call and shared afterwards. A handler must take exactly the
// value its option has, or the loop in ParseEmulatorArguments would read a value as an option
// name. When an option is repeated, a plain setting keeps the last value, while the slots of
// --bad-checksum and --truncate add up in their sets. The channel is stored one lower than typed:
// "--channel 10" stores 9.
const std::map<QString, XOptionHandler>& OptionHandlers() {
    static const std::map<QString, XOptionHandler> handlers{
        {"--bank", [](auto& in, auto& out, auto& name) { out.BankPath = in.BankPathOf(name); }},
        {"--save", [](auto& in, auto& out, auto& name) { out.SavePath = in.BankPathOf(name); }},
        {"--channel", [](auto& in, auto& out,
                         auto& name) { out.Settings.Channel = in.NumberOf(name, 1, 16) - 1; }},
        {"--device-id", [](auto& in, auto& out,
                           auto& name) { out.Settings.DeviceID = in.NumberOf(name, 0, 127); }},
        {"--reply-delay",
         [](auto& in, auto& out, auto& name) {
             // The limit of 60000 milliseconds is one minute.
             out.Settings.ReplyDelay = in.NumberOf(name, 0, 60000);
         }},
        {"--silent", [](auto&, auto& out, auto&) { out.Settings.Silent = true; }},
        {"--foreign", [](auto&, auto& out, auto&) { out.Settings.Foreign = true; }},
        {"--foreign-only", [](auto&, auto& out, auto&) { out.Settings.ForeignOnly = true; }},
        {"--echo", [](auto&, auto& out, auto&) { out.Settings.Echo = true; }},
        {"--any-device", [](auto&, auto& out, auto&) { out.Settings.AnyDevice = true; }},
        {"--bad-checksum", [](auto& in, auto& out,
                              auto& name) { out.Settings.BadChecksum.insert(in.TargetOf(name)); }},
        {"--truncate",
         [](auto& in, auto& out, auto& name) { out.Settings.Truncate.insert(in.TargetOf(name)); }},
        {"--no-input", [](auto&, auto& out, auto&) { out.ReadInput = false; }},
        {"--help", [](auto&, auto& out, auto&) { out.Help = true; }},
        {"--version", [](auto&, auto& out, auto&) { out.Version = true; }},
    };
    return handlers;
}

} // namespace

// Options that are not given keep the defaults of XEmulatorOptions. For "--channel 10 --silent"
// the first pass reads the name and its handler reads "10"; the second pass reads "--silent",
// whose handler takes nothing, and the reader is at its end. --help and --version only set a flag,
// so a bad argument after them is still refused.
XEmulatorOptions ParseEmulatorArguments(const QStringList& arguments) {
    XEmulatorOptions options;
    XArgumentReader reader(arguments);
    while (!reader.AtEnd()) {
        const QString name = reader.Next();
        const auto handler = OptionHandlers().find(name);
        if (handler == OptionHandlers().end())
            Refuse(QStringLiteral("unknown argument '%1' (see --help)").arg(name));
        handler->second(reader, options, name);
    }
    return options;
}

// The ranges and defaults here are written by hand and repeat those in OptionHandlers and
// XEmulatorSettings, so a change there needs one here too.
QString EmulatorUsage() {
    return QStringLiteral(
        "Usage: corvanel-emu [OPTION]...\n"
        "Plays the synthesizer on the MIDI ports \"Corvanel Emulator\" (the API is chosen by\n"
        "CORVANEL_MIDI_API: alsa or jack) and prints what it receives.\n"
        "\n"
        "  --bank FILE         start from the bank FILE (.cvb or .syx), not the default patches\n"
        "  --save FILE         write the twelve memories to FILE (.cvb or .syx) at the end;\n"
        "                      a FILE that cannot be written is refused at the start, and\n"
        "                      when the end's save fails all the same, the memories go to a\n"
        "                      file in the temporary folder whose name is printed\n"
        "  --channel N         MIDI channel 1 to 16 (default 1)\n"
        "  --device-id N       device number 0 to 127 (default 0)\n"
        "  --reply-delay MS    wait MS milliseconds before each reply\n"
        "  --silent            never answer a request\n"
        "  --bad-checksum SLOT answer requests for SLOT with a wrong checksum\n"
        "  --truncate SLOT     answer requests for SLOT with a dump cut short\n"
        "  --foreign           send a foreign System Exclusive message before each reply\n"
        "  --foreign-only      send the foreign message instead of each reply\n"
        "  --echo              send every message back unchanged instead of acting on it,\n"
        "                      as a MIDI loop does\n"
        "  --any-device        answer requests (and take dumps) for any device number, with\n"
        "                      its own device number in the reply\n"
        "  --no-input          do not read commands from standard input; run until a signal\n"
        "  --help              show this text\n"
        "  --version           show the versions of the emulator, Qt and RtMidi and the MIDI\n"
        "                      systems built in\n"
        "SLOT is A1 to C4 or 'edit'; --bad-checksum and --truncate may be given more than once.\n"
        "\n"
        "Lines on standard input act on the panel: type 'help' for the commands.\n"
        "It ends at the end of its input, on Ctrl+C or on SIGTERM.\n"
        "Exit status: 0 done, 1 a MIDI error or a failed save at the end (see --save), 2 a bad\n"
        "command line, bank file or --save FILE.\n");
}
