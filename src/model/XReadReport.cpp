/*
 * Gathers what a reader had to replace in a bank or dump, and words it for the user. ClampToRanges
 * hands each out-of-range byte to ClampedValue, which records it in the caller's report. Text then
 * turns the report's lists into sentences, and TextFor puts the file name in front. The report
 * only grows here, so ask for its text once reading has ended.
 */
#include "model/XReadReport.h"

#include "model/ParameterTable.h"
#include "model/XPatch.h"

#include <QDir>
#include <QStringList>
#include <algorithm>

namespace {

// So many clamped values are named one by one; a huge file of bad dumps says how many more.
constexpr std::size_t ShownClamps = 5;

// "A1, A2" for two, "C1 to C4" for a run of three or more neighbours.
QStringList SlotRuns(const std::vector<int>& indexes, const QString& note) {
    // A run is found by comparing neighbours, so the indexes must ascend; the caller's list keeps
    // its order.
    std::vector<int> sorted = indexes;
    std::ranges::sort(sorted);
    QStringList runs;
    for (std::size_t first = 0; first < sorted.size();) {
        std::size_t last = first;
        while (last + 1 < sorted.size() && sorted[last + 1] == sorted[last] + 1)
            ++last;
        // Indexes 0 to 3 give a difference of 3 and one range; 0 and 1 give 1 and are named
        // singly.
        if (last - first >= 2) {
            runs << SlotName(sorted[first]) + QStringLiteral(" to ") + SlotName(sorted[last]);
        } else {
            for (std::size_t each = first; each <= last; ++each)
                runs << SlotName(sorted[each]);
        }
        first = last + 1;
    }
    // The note stands once, after the whole list; an empty list has no last entry to take it.
    if (!runs.isEmpty())
        runs.last() += note;
    return runs;
}

QString ClampedText(const std::vector<XReadReport::XClamped>& clamped, std::size_t count) {
    QStringList values;
    for (std::size_t index = 0; index < std::min(clamped.size(), ShownClamps); ++index) {
        const XReadReport::XClamped& each = clamped[index];
        values << QStringLiteral("%1 %2=%3 to %4")
                      .arg(SlotName(each.Slot), each.Key, each.Value)
                      .arg(each.Kept);
    }
    // The count goes on after the list is full, so 8 clamped values end in "3 more".
    if (count > ShownClamps)
        values << QStringLiteral("%1 more").arg(count - ShownClamps);
    return QStringLiteral("Clamped to the range: ") + values.join(QStringLiteral(", ")) +
           QLatin1Char('.');
}

} // namespace

QString XReadReport::Text() const {
    QStringList sentences;
    const QStringList defaults = SlotRuns(Missing, QStringLiteral(" (not in the file)")) +
                                 SlotRuns(Cut, QStringLiteral(" (cut short)"));
    if (!defaults.isEmpty())
        sentences << QStringLiteral("Read with default values: ") +
                         defaults.join(QStringLiteral(", ")) + QLatin1Char('.');
    if (!CutMessage.isEmpty())
        sentences << CutMessage;
    if (ClampedCount > 0)
        sentences << ClampedText(Clamped, ClampedCount);
    return sentences.join(QLatin1Char(' '));
}

QString XReadReport::TextFor(const QString& path) const {
    // Text is appended after arg has run, so a percent sign in it is not taken for a place marker.
    return QStringLiteral("\"%1\" was not read as it stands. ")
               .arg(QDir::toNativeSeparators(path)) +
           Text();
}

std::uint8_t ClampedValue(const XBankKey& key, std::int64_t value, const QString& text, int slot,
                          XReadReport& report) {
    // Compared in 64 bits, before narrowing: 300 cast to a byte first would become 44 and could
    // pass as in range.
    const std::int64_t kept = std::clamp<std::int64_t>(value, key.Min, key.Max);
    if (kept == value)
        return static_cast<std::uint8_t>(kept);
    if (report.Clamped.size() < ShownClamps)
        report.Clamped.push_back({slot, key.Key, text, static_cast<int>(kept)});
    ++report.ClampedCount;
    return static_cast<std::uint8_t>(kept);
}

void ClampToRanges(XPatch& patch, int slot, XReadReport& report) {
    for (int index = 0; index < PatchByteCount; ++index) {
        const XBankKey& key = BankKeyOfByte(index);
        std::uint8_t& byte = patch.Data[index];
        if (byte < key.Min || byte > key.Max)
            byte = ClampedValue(key, byte, QString::number(byte), slot, report);
    }
}
