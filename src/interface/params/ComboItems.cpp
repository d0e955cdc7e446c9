/*
 * Turns the item text of a list parameter into pairs of text and value. SplitComboItems numbers
 * the lines, ApplyComboMarkup may then replace those numbers, and SortComboItems may reorder the
 * result. Markup must come before sorting, because its running numbers depend on the original line
 * order.
 */
#include "interface/params/ComboItems.h"

#include "util/NumberText.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <optional>

// Empty lines in the middle are kept and use up an index: "A", CR LF, "B", LF, LF, "C" gives A 0,
// B 1, an empty text 2 and C 3. Empty text gives an empty list.
TComboItems SplitComboItems(const QString& itemText) {
    TComboItems lines;
    qsizetype start = 0;
    const qsizetype length = itemText.size();
    while (start < length) {
        qsizetype end = start;
        while (end < length && itemText[end] != u'\r' && itemText[end] != u'\n')
            ++end;
        lines.push_back({itemText.mid(start, end - start), std::int32_t(lines.size())});
        if (end < length && itemText[end] == u'\r' && end + 1 < length &&
            itemText[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

namespace {

// Where the numbering stands while the lines are read top to bottom.
struct TMarkupState {
    // Means nothing until CounterSet is true; a plain number mark sets both.
    std::int32_t Counter = -1;
    bool CounterSet = false;
    std::int32_t Base = 0;
};

// The text and the mark of a line, when it has one.
struct TSplitLine {
    QString Text;
    std::optional<QString> Mark;
};

// Only the first "#" counts. If it is escaped, the line has no mark, even when another "#"
// follows.
TSplitLine SplitMark(const QString& line) {
    const qsizetype hash = line.indexOf(u'#');
    if (hash < 0)
        return {line, std::nullopt};
    if (hash > 0 && line[hash - 1] == u'\\') {
        QString text = line;
        text.remove(hash - 1, 1);
        return {text, std::nullopt};
    }
    return {line.left(hash), line.mid(hash + 1)};
}

// Numbering runs on in 32-bit two's complement, so a mark at either end of the range wraps
// instead of overflowing.
std::int32_t WrappedSum(std::int32_t a, std::int32_t b) {
    return std::int32_t(std::uint32_t(a) + std::uint32_t(b));
}

// "@" sets the base to one below the line's position and may be followed by another mark: at
// position 5, "@+1" sets base 4 and gives 5, and a later "+3" gives 7. Marks with "+" and empty
// marks leave the counter alone.
std::int32_t MarkedValue(QString mark, std::int32_t position, TMarkupState& state) {
    if (mark.startsWith(u'@')) {
        state.Base = position - 1;
        mark.remove(0, 1);
    }
    if (mark.startsWith(u'+')) {
        const QString step = mark.mid(1);
        return step.isEmpty() ? position : WrappedSum(state.Base, StrToInt(step));
    }
    if (mark.isEmpty())
        return position;
    state.Counter = StrToInt(mark);
    state.CounterSet = true;
    return state.Counter;
}

} // namespace

TComboItems ApplyComboMarkup(const TComboItems& lines, bool hideDashed) {
    TComboItems items;
    TMarkupState state;
    for (const XComboItem& line : lines) {
        QString text = line.Text;
        if (text.isEmpty() || text.startsWith(u'_'))
            continue;
        // A lone "-" is an item and stays even with hideDashed. A hidden line's mark is not read,
        // so it does not start the counter.
        if (text.startsWith(u'-') && text != u"-") {
            if (hideDashed)
                continue;
            text.remove(0, 1);
        }
        const TSplitLine split = SplitMark(text);
        std::int32_t value = line.Value;
        // Without a counter a line keeps its original index, counting dropped lines: "A", "_x",
        // "B" gives 0 and 2. With "A#10", "_x", "B" the result is 10 and 11.
        if (split.Mark)
            value = MarkedValue(*split.Mark, line.Value, state);
        else if (state.CounterSet)
            value = state.Counter = WrappedSum(state.Counter, 1);
        items.push_back({split.Text, value});
    }
    return items;
}

void SortComboItems(TComboItems& items) {
    QCollator collator(QLocale::system());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The sort is stable, so items whose texts compare equal keep their order.
    std::stable_sort(items.begin(), items.end(), [&](const XComboItem& a, const XComboItem& b) {
        return collator.compare(a.Text, b.Text) < 0;
    });
}

// When several items share a value the first one wins, and the position holds only until the list
// is sorted again.
int FindComboValue(const TComboItems& items, std::int32_t value) {
    const auto found = std::find_if(items.begin(), items.end(), [value](const XComboItem& item) {
        return item.Value == value;
    });
    return found == items.end() ? -1 : int(found - items.begin());
}
