/*
 * Backs the show and convert commands. Both split their arguments with XCommandArguments, read the
 * bank through ReadInput into a local XSynthesizer, and then print it or hand it to WriteOutput.
 * The XImportResult of that read decides the exit status and which complaints go to Err. Usage
 * mistakes are raised before the input is read, so a mistyped command line leaves both files
 * alone.
 */
#include "BankCommands.h"

#include "BankFiles.h"
#include "CommandArguments.h"
#include "PatchText.h"
#include "ToolError.h"
#include "model/BankFormat.h"
#include "model/ParameterTable.h"
#include "model/XSynthesizer.h"
#include "util/ArgumentNames.h"
#include "util/NumberText.h"

namespace {

// The first edit-buffer dump of a System Exclusive file lands here unless --current says.
constexpr int DefaultCurrent = 0;

int ParseCurrent(const QString& text) {
    const std::optional<int> index = SlotIndex(text);
    if (!index)
        RaiseUsage(QStringLiteral("--current: \"%1\" is not a slot from A1 to C4").arg(text));
    // Reached with a value only because RaiseUsage leaves by exception.
    return *index;
}

std::int32_t ParseDeviceID(const QString& text) {
    std::int32_t value = 0;
    // The range is tested only after the parse succeeds; 0 and 127 are both accepted, 128 is not.
    if (!TryStrToInt(text, value) || value < 0 || value > 127)
        RaiseUsage(QStringLiteral("--device-id: \"%1\" is not a number from 0 to 127").arg(text));
    return value;
}

// The numbers of every patch byte under the bank file's keys, one line per slot, tab-separated.
void PrintRawBank(const XSynthesizer& synthesizer, std::ostream& out) {
    out << "Slot";
    for (const XBankKey& key : BankKeys())
        out << '\t' << key.Key.toStdString();
    out << '\n';
    for (int index = 0; index < PatchCount; ++index) {
        const XPatch& patch = synthesizer.Patches[index];
        out << SlotName(index).toStdString();
        for (const XBankKey& key : BankKeys()) {
            out << '\t';
            // A negative Byte marks the key that stands for the patch name, which has no index in
            // Data. The cast makes the stream write a number even if the byte has a character
            // type.
            if (key.Byte < 0)
                out << patch.Name.toStdString();
            else
                out << static_cast<int>(patch.Data.at(key.Byte));
        }
        out << '\n';
    }
}

void PrintBank(const XSynthesizer& synthesizer, std::ostream& out) {
    for (int index = 0; index < PatchCount; ++index) {
        if (index > 0)
            out << '\n';
        for (const QString& line : PatchLines(synthesizer.Patches[index], index))
            out << line.toStdString() << '\n';
    }
}

} // namespace

int RunShowCommand(const QStringList& arguments, std::ostream& out, std::ostream& err) {
    const XCommandArguments command(arguments, {QStringLiteral("--raw")}, {});
    if (command.Files.size() != 1)
        RaiseUsage(QStringLiteral("show takes one file"));
    const QString& file = command.Files[0];
    XSynthesizer synthesizer;
    const XImportResult result = ReadInput(synthesizer, file, DefaultCurrent, 1);
    if (command.Has(QStringLiteral("--raw")))
        PrintRawBank(synthesizer, out);
    else
        PrintBank(synthesizer, out);
    if (!result.Stopped && result.Report.Empty())
        return 0;
    // The bank goes out before the complaints, so that on a shared terminal they follow it. A
    // stopped import can also have a report, and then both lines appear.
    out.flush();
    if (!result.Report.Empty())
        Complain(err, PartialText(file, result));
    if (result.Stopped)
        Complain(err, StopText(file, result) + QStringLiteral(" (the import stopped there)"));
    return 1;
}

namespace {

// What became of OUT when IN was not read whole: one line, after the report on IN.
int ConvertPartial(XSynthesizer& synthesizer, const QString& in, const QString& out,
                   const XImportResult& result, bool keepPartial, std::ostream& err) {
    const QString partial = PartialText(in, result);
    if (!keepPartial) {
        const QString kept = QStringLiteral("%1 is left as it was (--keep-partial writes it all "
                                            "the same)")
                                 .arg(ShownName(out));
        // A stop leads the line and the report follows on its own; without a stop the report
        // itself leads, so it must not be printed again below.
        Complain(err, result.Stopped ? StopText(in, result) + QStringLiteral("; ") + kept
                                     : partial + QLatin1Char(' ') + kept + QLatin1Char('.'));
        if (result.Stopped && !partial.isEmpty())
            Complain(err, partial);
        return 1;
    }
    // Written before any complaint, so that a failed write raises before a message can claim that
    // OUT holds patches.
    WriteOutput(synthesizer, out);
    if (!partial.isEmpty())
        Complain(err, partial);
    // With --keep-partial, a report of missing or changed values alone still ends in 0; only a
    // stopped import gives 1, although OUT was written.
    if (!result.Stopped)
        return 0;
    Complain(err,
             StopText(in, result) +
                 QStringLiteral("; %1 holds the patches read before the stop").arg(ShownName(out)));
    return 1;
}

} // namespace

int RunConvertCommand(const QStringList& arguments, std::ostream&, std::ostream& err) {
    const QString current = QStringLiteral("--current");
    const QString deviceID = QStringLiteral("--device-id");
    const QString keepPartial = QStringLiteral("--keep-partial");
    const XCommandArguments command(arguments, {keepPartial}, {current, deviceID});
    if (command.Files.size() != 2)
        RaiseUsage(QStringLiteral("convert takes an input and an output file"));
    const QString& in = command.Files[0];
    const QString& out = command.Files[1];
    const int currentIndex =
        command.Has(current) ? ParseCurrent(command.Value(current)) : DefaultCurrent;
    XSynthesizer synthesizer;
    synthesizer.DeviceID = command.Has(deviceID) ? ParseDeviceID(command.Value(deviceID)) : 0;
    // The results are dropped: both calls serve only as checks of the two names, made before IN is
    // read and long before OUT is replaced.
    FormatOf(ShownName(in));
    FormatOf(ShownName(out));
    const XImportResult result = ReadInput(synthesizer, in, currentIndex, 1);
    if (result.Stopped || !result.Report.Empty())
        return ConvertPartial(synthesizer, in, out, result, command.Has(keepPartial), err);
    WriteOutput(synthesizer, out);
    return 0;
}
