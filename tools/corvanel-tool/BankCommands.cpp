#include "BankCommands.h"

#include "editor/model/BankFormat.h"
#include "editor/model/ParameterTable.h"
#include "editor/model/XSynthesizer.h"
#include "util/NumberText.h"

#include <stdexcept>

namespace {

[[noreturn]] void RaiseUsage(const QString& Text) {
    throw std::runtime_error(Text.toStdString());
}

struct XConvertOptions {
    QString In;
    QString Out;
    int CurrentIndex = 0;
    std::int32_t DeviceID = 0;
};

int ParseSlot(const QString& Text) {
    for (int Index = 0; Index < PatchCount; ++Index) {
        if (Text.compare(SlotName(Index), Qt::CaseInsensitive) == 0)
            return Index;
    }
    RaiseUsage(QStringLiteral("--current: \"%1\" is not a slot from A1 to C4").arg(Text));
}

std::int32_t ParseDeviceID(const QString& Text) {
    std::int32_t Value = 0;
    if (!TryStrToInt(Text, Value) || Value < 0 || Value > 127)
        RaiseUsage(QStringLiteral("--device-id: \"%1\" is not a number from 0 to 127").arg(Text));
    return Value;
}

XConvertOptions ParseConvert(const QStringList& Arguments) {
    XConvertOptions Options;
    QStringList Files;
    for (qsizetype Position = 0; Position < Arguments.size(); ++Position) {
        const QString& Argument = Arguments[Position];
        if (!Argument.startsWith(QLatin1String("--"))) {
            Files << Argument;
            continue;
        }
        if (Argument != QLatin1String("--current") && Argument != QLatin1String("--device-id"))
            RaiseUsage(QStringLiteral("unknown option %1").arg(Argument));
        if (Position + 1 == Arguments.size())
            RaiseUsage(QStringLiteral("%1 needs a value").arg(Argument));
        const QString& Value = Arguments[++Position];
        if (Argument == QLatin1String("--current"))
            Options.CurrentIndex = ParseSlot(Value);
        else
            Options.DeviceID = ParseDeviceID(Value);
    }
    if (Files.size() != 2)
        RaiseUsage(QStringLiteral("convert takes an input and an output file"));
    Options.In = Files[0];
    Options.Out = Files[1];
    return Options;
}

int ReportStop(const XImportResult& Result, std::ostream& Err) {
    if (!Result.Stopped)
        return 0;
    Err << Result.ErrorText.toStdString() << '\n';
    return 1;
}

void PrintBank(const XSynthesizer& Synthesizer, std::ostream& Out) {
    Out << "Slot";
    for (const XBankKey& Key : BankKeys())
        Out << '\t' << Key.Key.toStdString();
    Out << '\n';
    for (int Index = 0; Index < PatchCount; ++Index) {
        const XPatch& Patch = Synthesizer.Patches[Index];
        Out << SlotName(Index).toStdString();
        for (const XBankKey& Key : BankKeys()) {
            Out << '\t';
            if (Key.Byte < 0)
                Out << Patch.Name.toStdString();
            else
                Out << static_cast<int>(Patch.Bytes()[Key.Byte]);
        }
        Out << '\n';
    }
}

} // namespace

int RunShowCommand(const QStringList& Arguments, std::ostream& Out, std::ostream& Err) {
    for (const QString& Argument : Arguments) {
        if (Argument.startsWith(QLatin1String("--")))
            RaiseUsage(QStringLiteral("unknown option %1").arg(Argument));
    }
    if (Arguments.size() != 1)
        RaiseUsage(QStringLiteral("show takes one file"));
    XSynthesizer Synthesizer;
    const XImportResult Result = ReadBank(Synthesizer, Arguments[0], 0);
    PrintBank(Synthesizer, Out);
    return ReportStop(Result, Err);
}

int RunConvertCommand(const QStringList& Arguments, std::ostream&, std::ostream& Err) {
    const XConvertOptions Options = ParseConvert(Arguments);
    FormatOf(Options.In);
    FormatOf(Options.Out);
    XSynthesizer Synthesizer;
    Synthesizer.DeviceID = Options.DeviceID;
    const XImportResult Result = ReadBank(Synthesizer, Options.In, Options.CurrentIndex);
    WriteBank(Synthesizer, Options.Out);
    return ReportStop(Result, Err);
}
