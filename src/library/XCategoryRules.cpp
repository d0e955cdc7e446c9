/*
 * Turns a short text of rules into tests on a patch's bytes and runs them to find the patch's
 * categories. Load picks one source of rules and gives its text to Parse, which goes through it
 * line by line and resolves names and values to byte positions and numbers, so that testing a
 * patch needs no text. Bits and Categories run the stored rules, and Named turns bits back into
 * names. A line that fails goes to ProblemList with its number and leaves the other rules in
 * force.
 */
#include "library/XCategoryRules.h"

#include "model/ParameterText.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

const QString RulesName = QStringLiteral("categories.txt");

// The look-up by label goes first, and only when it finds nothing is Name compared with each row's
// Field. More than one row can answer; ParseCondition then makes a reading of each.
std::vector<const XParameterRow*> RowsNamed(const QString& name) {
    std::vector<const XParameterRow*> rows = PatchRowsNamed(name);
    if (!rows.empty())
        return rows;
    for (const XParameterRow* row : PatchRows()) {
        if (name.compare(QLatin1String(row->Field), Qt::CaseInsensitive) == 0)
            rows.push_back(row);
    }
    return rows;
}

// The byte value that Text stands for in Row: a number in its range, a list entry's name, or
// on and off for a switch.
std::optional<int> ValueIn(const XParameterRow& row, const QString& text) {
    // A whole number is settled here, in range or not: it is never looked up among the entries'
    // names. In a row from 0 to 100, "100" gives 100 and "101" gives nothing.
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    if (isNumber)
        return number >= row.Min && number <= row.Max ? std::optional<int>(number) : std::nullopt;
    if (row.Kind == XRowKind::Switch) {
        if (text.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0)
            return row.Max;
        if (text.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0)
            return row.Min;
    }
    const QStringList entries = ParameterEntries(row);
    for (qsizetype entry = 0; entry < entries.size(); ++entry) {
        // Entries count from Min: in a row whose Min is 1, the third entry (index 2) stands for 3.
        if (text.compare(entries[entry], Qt::CaseInsensitive) == 0)
            return row.Min + int(entry);
    }
    return std::nullopt;
}

QString RangeText(const XParameterRow& row) {
    if (row.Kind == XRowKind::Switch)
        return QStringLiteral("on or off");
    if (row.Kind == XRowKind::List)
        return ParameterEntries(row).join(QStringLiteral(", "));
    return QStringLiteral("%1 to %2").arg(row.Min).arg(row.Max);
}

// Failure is set only when the file cannot be opened and is otherwise left alone, so the caller
// tells an unreadable file from an empty one by Failure, not by the text.
QString ReadText(const QString& path, QString& failure) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        failure = QStringLiteral("%1: cannot be read (%2); the default categories hold")
                      .arg(path, file.errorString());
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace

// Blank and comment lines are counted too, so the numbers in the problems match the file. Trimming
// also takes off the carriage return of a Windows line end.
XCategoryRules XCategoryRules::Parse(const QString& text, const QString& source) {
    XCategoryRules parsed;
    parsed.SourceText = source;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype line = 0; line < lines.size(); ++line)
        parsed.ParseLine(lines[line].trimmed(), int(line) + 1);
    return parsed;
}

// The rule is stored only after all its conditions were read. A line therefore fails as a whole,
// and a category named only in failed lines never enters CategoryNames.
void XCategoryRules::ParseLine(const QString& line, int number) {
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
        return;
    const auto fail = [&](const QString& text) { ProblemList.push_back({number, text}); };
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    const QString category = colon < 0 ? QString() : line.left(colon).trimmed();
    if (category.isEmpty())
        return fail(QStringLiteral("expected \"Category: condition and ...\""));
    static const QRegularExpression joins(QStringLiteral("\\s+and\\s+"),
                                          QRegularExpression::CaseInsensitiveOption);
    XRule rule;
    // "Crescendo >= 80 and Release >= 60" gives two parts; the word needs white space on both
    // sides. With nothing after the colon there is one empty part, which ParseCondition refuses,
    // so no rule without conditions is stored: Holds would find it true for every patch.
    for (const QString& part : line.mid(colon + 1).trimmed().split(joins)) {
        QString failure;
        std::optional<XCondition> condition = ParseCondition(part.trimmed(), failure);
        if (!condition)
            return fail(failure);
        rule.Conditions.push_back(std::move(*condition));
    }
    // Names are compared with their case, so "Pad" and "pad" are two categories. The index is
    // given at the first good line and stays, which fixes the order and the bit of each category.
    qsizetype known = CategoryNames.indexOf(category);
    if (known < 0) {
        known = CategoryNames.size();
        CategoryNames.append(category);
    }
    rule.Category = int(known);
    Rules.push_back(std::move(rule));
}

std::optional<XCategoryRules::XCondition> XCategoryRules::ParseCondition(const QString& part,
                                                                         QString& failure) {
    // The name ends at the first sign, and the two-character signs stand before their single ones.
    // "Crescendo>=80" gives Crescendo, >= and 80; with > tried first, the value would be "=80".
    static const QRegularExpression comparison(
        QStringLiteral("^(.+?)\\s*(>=|<=|!=|==|=|<|>|\u2265|\u2264|\u2260)\\s*(.+)$"));
    const QRegularExpressionMatch match = comparison.match(part);
    if (!match.hasMatch()) {
        failure = QStringLiteral("\"%1\" is no comparison (as in Crescendo >= 80)").arg(part);
        return std::nullopt;
    }
    const QString name = match.captured(1).trimmed();
    const QString value = match.captured(3).trimmed();
    const std::vector<const XParameterRow*> rows = RowsNamed(name);
    if (rows.empty()) {
        failure = QStringLiteral("no parameter is named %1").arg(name);
        return std::nullopt;
    }
    const XCompare compare = CompareOf(match.captured(2));
    XCondition condition;
    // Rows that cannot take the value are dropped silently; it is an error only when no row is
    // left.
    for (const XParameterRow* row : rows) {
        if (const std::optional<int> byteValue = ValueIn(*row, value))
            condition.push_back({row->Byte, compare, *byteValue});
    }
    if (condition.empty()) {
        failure =
            QStringLiteral("%1 is no value of %2 (%3)").arg(value, name, RangeText(*rows.back()));
        return std::nullopt;
    }
    return condition;
}

XCategoryRules::XCompare XCategoryRules::CompareOf(const QString& sign) {
    if (sign == QLatin1String("!=") || sign == QChar(0x2260))
        return XCompare::NotEqual;
    if (sign == QLatin1String("<"))
        return XCompare::Less;
    if (sign == QLatin1String("<=") || sign == QChar(0x2264))
        return XCompare::LessOrEqual;
    if (sign == QLatin1String(">"))
        return XCompare::Greater;
    if (sign == QLatin1String(">=") || sign == QChar(0x2265))
        return XCompare::GreaterOrEqual;
    // Only = and == are left here, as the pattern in ParseCondition lets no other sign through.
    return XCompare::Equal;
}

bool XCategoryRules::Holds(const XTest& test, const XPatchData& data) {
    const int value = data[std::size_t(test.Byte)];
    switch (test.Compare) {
    case XCompare::Equal:
        return value == test.Value;
    case XCompare::NotEqual:
        return value != test.Value;
    case XCompare::Less:
        return value < test.Value;
    case XCompare::LessOrEqual:
        return value <= test.Value;
    case XCompare::Greater:
        return value > test.Value;
    case XCompare::GreaterOrEqual:
        return value >= test.Value;
    }
    return false;
}

bool XCategoryRules::Holds(const XRule& rule, const XPatchData& data) const {
    return std::all_of(rule.Conditions.begin(), rule.Conditions.end(), [&](const auto& tests) {
        return std::any_of(tests.begin(), tests.end(),
                           [&](const XTest& test) { return Holds(test, data); });
    });
}

// Called for every patch of the library as its rows are made: no allocation.
std::uint64_t XCategoryRules::Bits(const XPatchData& data) const {
    std::uint64_t bits = 0;
    for (const XRule& rule : Rules) {
        // The category must be below 64, since a wider shift is undefined. Categories checks this
        // against MostBits; another caller has to compare the size of Names() first.
        const std::uint64_t bit = std::uint64_t(1) << rule.Category;
        if ((bits & bit) == 0 && Holds(rule, data))
            bits |= bit;
    }
    return bits;
}

QStringList XCategoryRules::Named(std::uint64_t bits) const {
    QStringList categories;
    // The loop ends as soon as no bit is left. Bits of 5 (binary 101) give the names 0 and 2.
    for (qsizetype category = 0; category < CategoryNames.size() && bits != 0;
         ++category, bits >>= 1) {
        if ((bits & 1) != 0)
            categories.append(CategoryNames[category]);
    }
    return categories;
}

QStringList XCategoryRules::Categories(const XPatchData& data) const {
    if (std::size_t(CategoryNames.size()) <= MostBits)
        return Named(Bits(data));
    // With more than 64 categories a flag for each takes the place of the bits; the order of the
    // result is the same.
    std::vector<bool> taken(std::size_t(CategoryNames.size()), false);
    for (const XRule& rule : Rules) {
        if (!taken[std::size_t(rule.Category)] && Holds(rule, data))
            taken[std::size_t(rule.Category)] = true;
    }
    QStringList categories;
    for (std::size_t category = 0; category < taken.size(); ++category) {
        if (taken[category])
            categories.append(CategoryNames[qsizetype(category)]);
    }
    return categories;
}

QString XCategoryRules::ProblemText() const {
    QStringList lines;
    const QString file = SourceText.isEmpty() ? RulesName : SourceText;
    for (const XProblem& problem : ProblemList)
        lines.append(
            problem.Line > 0
                ? QStringLiteral("%1 line %2: %3").arg(file).arg(problem.Line).arg(problem.Text)
                : problem.Text);
    return lines.join(QLatin1Char('\n'));
}

QString XCategoryRules::UserPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Corvanel/") + RulesName;
}

QString XCategoryRules::InstalledPath() {
    return QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                  QStringLiteral("corvanel/") + RulesName);
}

XCategoryRules XCategoryRules::Load() {
    QString failure;
    // The first file that exists decides alone; the two are not merged. An empty file counts as
    // read and gives no categories instead of the defaults.
    for (const QString& path : {UserPath(), InstalledPath()}) {
        if (path.isEmpty() || !QFileInfo::exists(path))
            continue;
        const QString text = ReadText(path, failure);
        if (failure.isEmpty())
            return Parse(text, path);
        // An unreadable user file does not lead on to the installed one: the built-in rules take
        // over.
        break;
    }
    XCategoryRules defaults = Parse(BuiltInText());
    if (!failure.isEmpty())
        defaults.ProblemList.insert(defaults.ProblemList.begin(), XProblem{0, failure});
    return defaults;
}
