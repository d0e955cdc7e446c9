#include "DiffCommand.h"

#include "BankFiles.h"
#include "CommandArguments.h"
#include "PatchText.h"
#include "ToolError.h"
#include "model/XSynthesizer.h"

#include <memory>

namespace {

// Edit-buffer dumps of a System Exclusive file are compared as its slot A1.
constexpr int EditBufferSlot = 0;

// Errors of diff end with status 2, as diff(1)'s do, so that 1 always means "they differ".
constexpr int ErrorStatus = 2;

// What was not read as the file holds it is told on Err, and the comparison goes on with it.
std::unique_ptr<XSynthesizer> ReadSource(const QString& file, std::ostream& err) {
    auto synthesizer = std::make_unique<XSynthesizer>();
    const XImportResult result = ReadInput(*synthesizer, file, EditBufferSlot, ErrorStatus);
    if (result.Stopped)
        throw XToolError(StopText(file, result) + QStringLiteral(" (the import stopped there)"),
                         ErrorStatus);
    if (!result.Report.Empty())
        Complain(err, PartialText(file, result));
    return synthesizer;
}

QString Quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Prints a line for every parameter in which the two patches differ, each after Prefix;
// returns how many it printed.
int PrintDifferences(const XPatch& left, const XPatch& right, const QString& prefix,
                     std::ostream& out) {
    int count = 0;
    auto print = [&](const QString& name, const QString& from, const QString& to) {
        out << (prefix + name + QStringLiteral(": ") + from + QStringLiteral(" -> ") + to)
                   .toStdString()
            << '\n';
        ++count;
    };
    if (left.Name != right.Name)
        print(QStringLiteral("Name"), Quoted(left.Name), Quoted(right.Name));
    for (const XParameterRow* row : PatchRows()) {
        const std::uint8_t from = left.Data[row->Byte];
        const std::uint8_t to = right.Data[row->Byte];
        if (from != to)
            print(ParameterKey(*row), ValueText(*row, from), ValueText(*row, to));
    }
    return count;
}

} // namespace

int RunDiffCommand(const QStringList& arguments, std::ostream& out, std::ostream& err) {
    const XCommandArguments command(arguments, {}, {});
    if (command.Files.size() != 2)
        RaiseUsage(QStringLiteral("diff takes two patches or two banks"));
    const XPatchSource left = ParsePatchSource(command.Files[0]);
    const XPatchSource right = ParsePatchSource(command.Files[1]);
    if (left.Slot.has_value() != right.Slot.has_value())
        RaiseUsage(QStringLiteral("diff compares two patches (FILE:SLOT) or two banks (FILE), "
                                  "not a patch with a bank"));
    const auto leftBank = ReadSource(left.File, err);
    const auto rightBank = ReadSource(right.File, err);
    int differences = 0;
    if (left.Slot) {
        differences = PrintDifferences(leftBank->Patches[*left.Slot],
                                       rightBank->Patches[*right.Slot], QString(), out);
    } else {
        for (int index = 0; index < PatchCount; ++index)
            differences += PrintDifferences(leftBank->Patches[index], rightBank->Patches[index],
                                            SlotName(index) + QLatin1Char(' '), out);
    }
    return differences == 0 ? 0 : 1;
}
