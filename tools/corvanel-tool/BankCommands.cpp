#include "BankCommands.h"

#include "model/BankFormat.h"
#include "model/ParameterTable.h"
#include "model/XSynthesizer.h"
#include "util/NumberText.h"

#include <stdexcept>

namespace {

[[noreturn]] void RaiseUsage(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

struct XConvertOptions {
    QString In;
    QString Out;
    int CurrentIndex = 0;
    std::int32_t DeviceID = 0;
};

int ParseSlot(const QString& text) {
    for (int index = 0; index < PatchCount; ++index) {
        if (text.compare(SlotName(index), Qt::CaseInsensitive) == 0)
            return index;
    }
    RaiseUsage(QStringLiteral("--current: \"%1\" is not a slot from A1 to C4").arg(text));
}

std::int32_t ParseDeviceID(const QString& text) {
    std::int32_t value = 0;
    if (!TryStrToInt(text, value) || value < 0 || value > 127)
        RaiseUsage(QStringLiteral("--device-id: \"%1\" is not a number from 0 to 127").arg(text));
    return value;
}

XConvertOptions ParseConvert(const QStringList& arguments) {
    XConvertOptions options;
    QStringList files;
    for (qsizetype position = 0; position < arguments.size(); ++position) {
        const QString& argument = arguments[position];
        if (!argument.startsWith(QLatin1String("--"))) {
            files << argument;
            continue;
        }
        if (argument != QLatin1String("--current") && argument != QLatin1String("--device-id"))
            RaiseUsage(QStringLiteral("unknown option %1").arg(argument));
        if (position + 1 == arguments.size())
            RaiseUsage(QStringLiteral("%1 needs a value").arg(argument));
        const QString& value = arguments[++position];
        if (argument == QLatin1String("--current"))
            options.CurrentIndex = ParseSlot(value);
        else
            options.DeviceID = ParseDeviceID(value);
    }
    if (files.size() != 2)
        RaiseUsage(QStringLiteral("convert takes an input and an output file"));
    options.In = files[0];
    options.Out = files[1];
    return options;
}

int ReportStop(const XImportResult& result, std::ostream& err) {
    if (!result.Stopped)
        return 0;
    err << result.ErrorText.toStdString() << '\n';
    return 1;
}

void PrintBank(const XSynthesizer& synthesizer, std::ostream& out) {
    out << "Slot";
    for (const XBankKey& key : BankKeys())
        out << '\t' << key.Key.toStdString();
    out << '\n';
    for (int index = 0; index < PatchCount; ++index) {
        const XPatch& patch = synthesizer.Patches[index];
        out << SlotName(index).toStdString();
        for (const XBankKey& key : BankKeys()) {
            out << '\t';
            if (key.Byte < 0)
                out << patch.Name.toStdString();
            else
                out << static_cast<int>(patch.Data.at(key.Byte));
        }
        out << '\n';
    }
}

} // namespace

int RunShowCommand(const QStringList& arguments, std::ostream& out, std::ostream& err) {
    for (const QString& argument : arguments) {
        if (argument.startsWith(QLatin1String("--")))
            RaiseUsage(QStringLiteral("unknown option %1").arg(argument));
    }
    if (arguments.size() != 1)
        RaiseUsage(QStringLiteral("show takes one file"));
    XSynthesizer synthesizer;
    const XImportResult result = ReadBank(synthesizer, arguments[0], 0);
    PrintBank(synthesizer, out);
    return ReportStop(result, err);
}

int RunConvertCommand(const QStringList& arguments, std::ostream&, std::ostream& err) {
    const XConvertOptions options = ParseConvert(arguments);
    FormatOf(options.In);
    FormatOf(options.Out);
    XSynthesizer synthesizer;
    synthesizer.DeviceID = options.DeviceID;
    const XImportResult result = ReadBank(synthesizer, options.In, options.CurrentIndex);
    WriteBank(synthesizer, options.Out);
    return ReportStop(result, err);
}
