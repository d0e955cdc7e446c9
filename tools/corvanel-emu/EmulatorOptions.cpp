#include "EmulatorOptions.h"

#include "PatchTarget.h"
#include "editor/model/BankFormat.h"

#include <functional>
#include <map>

namespace {

[[noreturn]] void Refuse(const QString& Text) {
    throw XUsageError(Text.toStdString());
}

class XArgumentReader {
public:
    explicit XArgumentReader(const QStringList& Arguments) : Arguments(Arguments) {}

    bool AtEnd() const { return Position >= Arguments.size(); }
    QString Next() { return Arguments[Position++]; }

    QString ValueOf(const QString& Option) {
        if (AtEnd())
            Refuse(QStringLiteral("%1 needs a value").arg(Option));
        return Next();
    }

    int NumberOf(const QString& Option, int Min, int Max) {
        const QString Text = ValueOf(Option);
        bool Ok = false;
        const int Number = Text.toInt(&Ok);
        if (!Ok || Number < Min || Number > Max)
            Refuse(QStringLiteral("%1 takes a number from %2 to %3, not '%4'")
                       .arg(Option)
                       .arg(Min)
                       .arg(Max)
                       .arg(Text));
        return Number;
    }

    int TargetOf(const QString& Option) {
        const QString Text = ValueOf(Option);
        const std::optional<int> Number = ParsePatchTarget(Text);
        if (!Number)
            Refuse(QStringLiteral("%1 takes a slot from A1 to C4 or 'edit', not '%2'")
                       .arg(Option, Text));
        return *Number;
    }

    QString BankPathOf(const QString& Option) {
        const QString Path = ValueOf(Option);
        try {
            FormatOf(Path);
        } catch (const std::runtime_error& Error) {
            Refuse(QStringLiteral("%1: %2").arg(Option, QString::fromStdString(Error.what())));
        }
        return Path;
    }

private:
    const QStringList& Arguments;
    qsizetype Position = 0;
};

using XOptionHandler = std::function<void(XArgumentReader&, XEmulatorOptions&, const QString&)>;

const std::map<QString, XOptionHandler>& OptionHandlers() {
    static const std::map<QString, XOptionHandler> Handlers{
        {"--bank", [](auto& In, auto& Out, auto& Name) { Out.BankPath = In.BankPathOf(Name); }},
        {"--save", [](auto& In, auto& Out, auto& Name) { Out.SavePath = In.BankPathOf(Name); }},
        {"--channel", [](auto& In, auto& Out,
                         auto& Name) { Out.Settings.Channel = In.NumberOf(Name, 1, 16) - 1; }},
        {"--device-id", [](auto& In, auto& Out,
                           auto& Name) { Out.Settings.DeviceID = In.NumberOf(Name, 0, 127); }},
        {"--reply-delay",
         [](auto& In, auto& Out, auto& Name) {
             Out.Settings.ReplyDelay = In.NumberOf(Name, 0, 60000);
         }},
        {"--silent", [](auto&, auto& Out, auto&) { Out.Settings.Silent = true; }},
        {"--foreign", [](auto&, auto& Out, auto&) { Out.Settings.Foreign = true; }},
        {"--bad-checksum", [](auto& In, auto& Out,
                              auto& Name) { Out.Settings.BadChecksum.insert(In.TargetOf(Name)); }},
        {"--truncate",
         [](auto& In, auto& Out, auto& Name) { Out.Settings.Truncate.insert(In.TargetOf(Name)); }},
        {"--no-input", [](auto&, auto& Out, auto&) { Out.ReadInput = false; }},
        {"--help", [](auto&, auto& Out, auto&) { Out.Help = true; }},
    };
    return Handlers;
}

} // namespace

XEmulatorOptions ParseEmulatorArguments(const QStringList& Arguments) {
    XEmulatorOptions Options;
    XArgumentReader Reader(Arguments);
    while (!Reader.AtEnd()) {
        const QString Name = Reader.Next();
        const auto Handler = OptionHandlers().find(Name);
        if (Handler == OptionHandlers().end())
            Refuse(QStringLiteral("unknown argument '%1' (see --help)").arg(Name));
        Handler->second(Reader, Options, Name);
    }
    return Options;
}

QString EmulatorUsage() {
    return QStringLiteral(
        "Usage: corvanel-emu [OPTION]...\n"
        "Plays the synthesizer on the MIDI ports \"Corvanel Emulator\" (the API is chosen by\n"
        "CORVANEL_MIDI_API: alsa or jack) and prints what it receives.\n"
        "\n"
        "  --bank FILE         start from the bank FILE (.cvb or .syx), not the default patches\n"
        "  --save FILE         write the twelve memories to FILE (.cvb or .syx) at the end\n"
        "  --channel N         MIDI channel 1 to 16 (default 1)\n"
        "  --device-id N       device number 0 to 127 (default 0)\n"
        "  --reply-delay MS    wait MS milliseconds before each reply\n"
        "  --silent            never answer a request\n"
        "  --bad-checksum SLOT answer requests for SLOT with a wrong checksum\n"
        "  --truncate SLOT     answer requests for SLOT with a dump cut short\n"
        "  --foreign           send a foreign System Exclusive message before each reply\n"
        "  --no-input          do not read commands from standard input; run until a signal\n"
        "  --help              show this text\n"
        "SLOT is A1 to C4 or 'edit'; --bad-checksum and --truncate may be given more than once.\n"
        "\n"
        "Lines on standard input act on the panel: type 'help' for the commands.\n"
        "It ends at the end of its input, on Ctrl+C or on SIGTERM.\n"
        "Exit status: 0 done, 1 a MIDI or file error, 2 a bad command line or bank file.\n");
}
