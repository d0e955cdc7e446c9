/*
 * Makes banks of new patches out of existing ones, either by random variation of one patch or by
 * steps between two. Both commands parse their options first, then read their patches, build the
 * results in a vector in slot order and write the bank as the last step, so a usage or read error
 * ends the run before the output is touched. ParseNumber keeps the number of results within
 * PatchCount, and WritePatches relies on that.
 */
#include "ExploreCommands.h"

#include "BankFiles.h"
#include "CommandArguments.h"
#include "ToolError.h"
#include "explore/core/ExploreOperators.h"
#include "explore/core/RowChanges.h"
#include "model/XSynthesizer.h"
#include "util/NumberText.h"

#include <memory>
#include <random>

namespace {

// A patch named without a slot is the file's A1, where its edit-buffer dumps land.
constexpr int DefaultSlot = 0;
constexpr int DefaultStrength = 25;

// Low and high are both allowed: for --strength 1 and 100 pass, while 0 and 101 raise. The range
// is tested only after the text has parsed.
int ParseNumber(const QString& option, const QString& text, int low, int high) {
    std::int32_t value = 0;
    if (!TryStrToInt(text, value) || value < low || value > high)
        RaiseUsage(QStringLiteral("%1: \"%2\" is not a number from %3 to %4")
                       .arg(option, text)
                       .arg(low)
                       .arg(high));
    return value;
}

// Takes the whole unsigned 64-bit range, so that any seed mutate prints can be given back to it. A
// minus sign, other text or a number too large for 64 bits leaves valid false.
std::uint64_t ParseSeed(const QString& text) {
    bool valid = false;
    const std::uint64_t seed = text.toULongLong(&valid);
    if (!valid)
        RaiseUsage(QStringLiteral("--seed: \"%1\" is not a whole number from 0").arg(text));
    return seed;
}

// The patch a source names; a bad dump before the end of the file stops with status 1.
XPatch ReadPatch(const XPatchSource& source) {
    auto synthesizer = std::make_unique<XSynthesizer>();
    const XImportResult result = ReadInput(*synthesizer, source.File, DefaultSlot, 1);
    if (result.Stopped)
        throw XToolError(StopText(source.File, result) +
                             QStringLiteral(" (the import stopped there; nothing is written)"),
                         1);
    return synthesizer->Patches[std::size_t(source.Slot.value_or(DefaultSlot))];
}

// An empty text, which is also what Value gives when --lock is absent, returns default locks
// without looking up a name.
XRowLocks ParseLocks(const QString& text) {
    if (text.isEmpty())
        return {};
    QString unknown;
    const XRowLocks locks = LocksNamed(text.split(QLatin1Char(',')), unknown);
    if (!unknown.isEmpty())
        RaiseUsage(QStringLiteral("--lock: \"%1\" names no parameter row").arg(unknown));
    return locks;
}

// A bank of fresh patches with Patches in its first slots.
void WritePatches(const std::vector<XPatch>& patches, const QString& file) {
    // The loop does not check its bound, so patches must hold at most PatchCount entries. Slots
    // after the last one keep what the constructor put there.
    XSynthesizer synthesizer;
    for (std::size_t slot = 0; slot < patches.size(); ++slot)
        synthesizer.Patches[slot] = patches[slot];
    WriteOutput(synthesizer, file);
}

} // namespace

int RunMutateCommand(const QStringList& arguments, std::ostream& out, std::ostream&) {
    const QString strength = QStringLiteral("--strength");
    const QString seed = QStringLiteral("--seed");
    const QString lock = QStringLiteral("--lock");
    const QString count = QStringLiteral("--count");
    const XCommandArguments command(arguments, {}, {strength, seed, lock, count});
    if (command.Files.size() != 2)
        RaiseUsage(QStringLiteral("mutate takes a patch (FILE or FILE:SLOT) and an output file"));
    // Has decides, not the text, so an option given with an empty value goes to the parser instead
    // of quietly taking the default.
    const int percent = command.Has(strength)
                            ? ParseNumber(strength, command.Value(strength), 1, 100)
                            : DefaultStrength;
    const int variations =
        command.Has(count) ? ParseNumber(count, command.Value(count), 1, PatchCount) : PatchCount;
    const XRowLocks locks = ParseLocks(command.Value(lock));
    std::uint64_t start = 0;
    if (command.Has(seed)) {
        start = ParseSeed(command.Value(seed));
    } else {
        // One draw fills 32 bits, so two are joined into the upper and the lower half of the seed.
        start = (std::uint64_t(std::random_device{}()) << 32) | std::random_device{}();
        out << "seed " << start << '\n';
    }
    const XPatch patch = ReadPatch(ParsePatchSource(command.Files[0]));
    // Made once, outside the loop: a generator started anew from the same seed for each variation
    // would repeat the same draws.
    XExploreRandom random(start);
    std::vector<XPatch> bank;
    for (int variation = 1; variation <= variations; ++variation) {
        bank.push_back(Mutate(patch, locks, percent, random));
        bank.back().Name = patch.Name + QLatin1Char(' ') + QString::number(variation);
    }
    WritePatches(bank, command.Files[1]);
    return 0;
}

int RunMorphCommand(const QStringList& arguments, std::ostream&, std::ostream&) {
    const QString steps = QStringLiteral("--steps");
    const XCommandArguments command(arguments, {}, {steps});
    if (command.Files.size() != 3)
        RaiseUsage(QStringLiteral("morph takes two patches (FILE:SLOT) and an output file"));
    const XPatchSource from = ParsePatchSource(command.Files[0]);
    const XPatchSource to = ParsePatchSource(command.Files[1]);
    if (!from.Slot || !to.Slot)
        RaiseUsage(QStringLiteral("morph takes two patches, each as FILE:SLOT"));
    // At least 2, because the first and the last slot are set to the two ends below; a single step
    // would also make both weights 0.
    const int count =
        command.Has(steps) ? ParseNumber(steps, command.Value(steps), 2, PatchCount) : PatchCount;
    const std::array<XPatch, 2> ends{ReadPatch(from), ReadPatch(to)};
    std::vector<XPatch> bank;
    for (int step = 0; step < count; ++step) {
        // The weights add up to count - 1. With 5 steps they run 4:0, 3:1, 2:2, 1:3 and 0:4.
        const std::array<std::int64_t, 2> weights{count - 1 - step, step};
        bank.push_back(Morph(ends, weights, {}));
        bank.back().Name = ends[0].Name + QLatin1Char(' ') + QString::number(step + 1);
    }
    // The ends go in exactly as they were read, which also replaces the numbered names that the
    // loop gave these two slots.
    bank.front() = ends[0];
    bank.back() = ends[1];
    WritePatches(bank, command.Files[2]);
    return 0;
}
