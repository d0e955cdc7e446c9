#include "interface/params/ComboItems.h"

#include "util/NumberText.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <optional>

TComboItems SplitComboItems(const QString& ItemText) {
    TComboItems Lines;
    qsizetype Start = 0;
    const qsizetype Length = ItemText.size();
    while (Start < Length) {
        qsizetype End = Start;
        while (End < Length && ItemText[End] != u'\r' && ItemText[End] != u'\n')
            ++End;
        Lines.push_back({ItemText.mid(Start, End - Start), std::int32_t(Lines.size())});
        if (End < Length && ItemText[End] == u'\r' && End + 1 < Length &&
            ItemText[End + 1] == u'\n')
            ++End;
        Start = End + 1;
    }
    return Lines;
}

namespace {

// Where the numbering stands while the lines are read top to bottom.
struct TMarkupState {
    std::int32_t Counter = -1;
    bool CounterSet = false;
    std::int32_t Base = 0;
};

// The text and the mark of a line, when it has one.
struct TSplitLine {
    QString Text;
    std::optional<QString> Mark;
};

TSplitLine SplitMark(const QString& Line) {
    const qsizetype Hash = Line.indexOf(u'#');
    if (Hash < 0)
        return {Line, std::nullopt};
    if (Hash > 0 && Line[Hash - 1] == u'\\') {
        QString Text = Line;
        Text.remove(Hash - 1, 1);
        return {Text, std::nullopt};
    }
    return {Line.left(Hash), Line.mid(Hash + 1)};
}

// Numbering runs on in 32-bit two's complement, so a mark at either end of the range wraps
// instead of overflowing.
std::int32_t WrappedSum(std::int32_t A, std::int32_t B) {
    return std::int32_t(std::uint32_t(A) + std::uint32_t(B));
}

std::int32_t MarkedValue(QString Mark, std::int32_t Position, TMarkupState& State) {
    if (Mark.startsWith(u'@')) {
        State.Base = Position - 1;
        Mark.remove(0, 1);
    }
    if (Mark.startsWith(u'+')) {
        const QString Step = Mark.mid(1);
        return Step.isEmpty() ? Position : WrappedSum(State.Base, StrToInt(Step));
    }
    if (Mark.isEmpty())
        return Position;
    State.Counter = StrToInt(Mark);
    State.CounterSet = true;
    return State.Counter;
}

} // namespace

TComboItems ApplyComboMarkup(const TComboItems& Lines, bool HideDashed) {
    TComboItems Items;
    TMarkupState State;
    for (const XComboItem& Line : Lines) {
        QString Text = Line.Text;
        if (Text.isEmpty() || Text.startsWith(u'_'))
            continue;
        if (Text.startsWith(u'-') && Text != u"-") {
            if (HideDashed)
                continue;
            Text.remove(0, 1);
        }
        const TSplitLine Split = SplitMark(Text);
        std::int32_t Value = Line.Value;
        if (Split.Mark)
            Value = MarkedValue(*Split.Mark, Line.Value, State);
        else if (State.CounterSet)
            Value = State.Counter = WrappedSum(State.Counter, 1);
        Items.push_back({Split.Text, Value});
    }
    return Items;
}

void SortComboItems(TComboItems& Items) {
    QCollator Collator(QLocale::system());
    Collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(Items.begin(), Items.end(), [&](const XComboItem& A, const XComboItem& B) {
        return Collator.compare(A.Text, B.Text) < 0;
    });
}

int FindComboValue(const TComboItems& Items, std::int32_t Value) {
    const auto Found = std::find_if(Items.begin(), Items.end(), [Value](const XComboItem& Item) {
        return Item.Value == Value;
    });
    return Found == Items.end() ? -1 : int(Found - Items.begin());
}
