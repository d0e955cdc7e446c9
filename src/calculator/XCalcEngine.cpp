/*
 * Does the calculator's arithmetic and keeps its two texts. A character arriving at HandleChar
 * goes to a command waiting for its digit, to Evaluate, to the memory commands or to editing.
 * Typing changes Entry; TakeEntry moves it into Value before a calculation, and operators that
 * must wait are stacked in Operators with their left operands in Operands. Refresh rebuilds
 * Display and Status from that state, so it has to follow a change that should be seen. Both texts
 * are empty until it first runs.
 */
#include "calculator/XCalcEngine.h"

#include "util/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

const QString BackFace = QStringLiteral("\u2190");
// Infinity minus infinity, infinity times zero and the like have no number for a result.
const QString InvalidOperationText = QStringLiteral("Invalid operation");

// Numbers that do not read count as 0.
double ReadNumber(const QString& text) {
    double number = 0;
    return TryStrToFloat(text, number) ? number : 0;
}

// Characters that evaluate an operator, and the face of the key they light.
struct TOperatorKey {
    char16_t Character;
    char16_t Op;
    const char16_t* Face;
};

// The three bracket shapes share one operator, so "[2+3)" evaluates to 5 just like "(2+3)".
constexpr TOperatorKey OperatorKeys[] = {
    {u'(', u'(', u"("},   {u'[', u'(', u"("}, {u'{', u'(', u"("}, {u')', u')', u")"},
    {u']', u')', u")"},   {u'}', u')', u")"}, {u'%', u'%', u"%"}, {u'*', u'*', u"*"},
    {u'+', u'+', u"+"},   {u'-', u'-', u"-"}, {u'/', u'/', u"/"}, {u'K', u'K', u"\u221A"},
    {u'X', u'X', u"1/x"},
};

// Characters that start a memory or settings command; F and S light no key.
struct TMemoryKey {
    char16_t Character;
    char16_t Command;
    const char16_t* Face;
    bool EvaluateFirst;
};

constexpr TMemoryKey MemoryKeys[] = {
    {u'F', u'F', nullptr, false}, {u'S', u'S', nullptr, false}, {u'B', u'B', u"CM", false},
    {u'R', u'R', u"RM", false},   {u'M', u'M', u"M", false},    {u'D', u'D', u"M+", true},
    {u'O', u'O', u"M-", true},
};

template <typename Key, std::size_t Count>
const Key* FindKey(const Key (&keys)[Count], char16_t character) {
    for (const Key& each : keys) {
        if (each.Character == character)
            return &each;
    }
    return nullptr;
}

// Accepts the ASCII digits alone, because CompleteCommand subtracts '0' to index the ten
// registers; a digit of another script would land far outside them.
bool IsDigit(QChar character) {
    return character >= u'0' && character <= u'9';
}

// Exponent is the power of ten of the first digit. "12345" with exponent 3 splits after four
// digits into "1234.5", "5" with 2 is filled up to "500", and "5" with -2 gets one zero after the
// point, "0.05".
QString PlainText(bool negative, const QString& digits, int exponent) {
    QString text = negative ? QStringLiteral("-") : QString();
    if (exponent < 0)
        return text + QStringLiteral("0.") + QString(-exponent - 1, u'0') + digits;
    const int integerDigits = exponent + 1;
    if (digits.size() <= integerDigits)
        return text + digits + QString(integerDigits - digits.size(), u'0');
    return text + digits.left(integerDigits) + u'.' + digits.mid(integerDigits);
}

QString ScientificText(bool negative, const QString& digits, int exponent) {
    QString text = negative ? QStringLiteral("-") : QString();
    text += digits.left(1);
    if (digits.size() > 1)
        text += u'.' + digits.mid(1);
    text += u'E';
    if (exponent < 0)
        text += u'-';
    return text + QString::number(std::abs(exponent));
}

} // namespace

QString GeneralFloatText(double value) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Negative zero compares equal to 0 as well, so it loses its sign here.
    if (value == 0)
        return QStringLiteral("0");
    // Precision 14 counts the digits after the point, which makes 15 significant ones. 1234.5 is
    // written as "1.23450000000000e+03" and leaves digits "12345" and exponent 3. The exponent is
    // read after this rounding, so 999999999999999.9 ends as "1E15".
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    const QString scientific = QString::fromLatin1(buffer, result.ptr - buffer);
    const bool negative = scientific.startsWith(u'-');
    const qsizetype exponentAt = scientific.indexOf(u'e');
    QString digits = scientific.left(exponentAt).remove(u'-').remove(u'.');
    while (digits.endsWith(u'0'))
        digits.chop(1);
    const int exponent = scientific.mid(exponentAt + 1).toInt();
    if (exponent >= -5 && exponent < 15)
        return PlainText(negative, digits, exponent);
    return ScientificText(negative, digits, exponent);
}

XCalcEngine::XCalcEngine(double startValue) {
    CalcState.Value = startValue;
}

// The class is also the precedence that Reduce compares: the lower number binds tighter.
int XCalcEngine::OperatorClass(QChar op) {
    switch (op.unicode()) {
    case u'%':
    case u'K':
    case u'X':
        return 0;
    case u'*':
    case u'/':
        return 1;
    case u'+':
    case u'-':
        return 2;
    case u'(':
        return 3;
    case u')':
    case u'=':
        return 4;
    default:
        return -1;
    }
}

// A waiting command takes the next character whatever it is, so a "=" is then swallowed instead of
// evaluated. Characters from 128 up become 0, which matches no key, before upper-casing could turn
// one into an ASCII letter.
void XCalcEngine::HandleChar(QChar character) {
    if (!CalcState.PendingCommand.isNull()) {
        CompleteCommand(character);
        return;
    }
    // Letters count in either case.
    const char16_t code = character.unicode() < 128 ? character.toUpper().unicode() : 0;
    if (const TOperatorKey* key = FindKey(OperatorKeys, code)) {
        Light(QString::fromUtf16(key->Face));
        Evaluate(key->Op);
        return;
    }
    if (const TMemoryKey* key = FindKey(MemoryKeys, code)) {
        Light(key->Face ? QString::fromUtf16(key->Face) : QString());
        // M+ and M- finish the expression first: after "2*3" the register gains 6.
        if (key->EvaluateFirst)
            Evaluate(u'=');
        MemoryCommand(key->Command);
        return;
    }
    HandleEditingChar(code);
}

void XCalcEngine::HandleEditingChar(char16_t code) {
    if (IsDigit(QChar(code)) || code == u'.' || code == u',') {
        TypeDigit(code == u',' ? QChar(u'.') : QChar(code));
        return;
    }
    switch (code) {
    case 8:
        Light(BackFace);
        Backspace();
        return;
    case u'C':
        Light(QStringLiteral("C"));
        Clear();
        return;
    case u'P':
        Light(QStringLiteral("+/-"));
        ToggleSign();
        return;
    case u'=':
        Light(QStringLiteral("="));
        Equals();
        return;
    default:
        return;
    }
}

void XCalcEngine::TypeDigit(QChar character) {
    Light(QString(character));
    const bool secondPoint = character == u'.' && CalcState.Entry.contains(u'.');
    // The limit counts the sign and the point too; a character that does not fit is dropped
    // although its key lights. A lone zero is replaced, so "-0" and "5" give "-5".
    if (CalcState.Entry.size() < MaxEntryLength && !secondPoint) {
        if (CalcState.Entry == QStringLiteral("0"))
            CalcState.Entry.clear();
        else if (CalcState.Entry == QStringLiteral("-0"))
            CalcState.Entry = QStringLiteral("-");
        CalcState.Entry += character;
    }
    Refresh();
}

// A computed value has no text to shorten, so Backspace on it clears the display to 0.
void XCalcEngine::Backspace() {
    if (!CalcState.Entry.isEmpty())
        CalcState.Entry.chop(1);
    if (CalcState.Entry.isEmpty())
        CalcState.Entry = QStringLiteral("0");
    Refresh();
}

// A typed number changes its sign as text, which keeps its digits as typed; a computed one has
// only Value to negate.
void XCalcEngine::ToggleSign() {
    if (CalcState.Entry.isEmpty())
        CalcState.Value = -CalcState.Value;
    else if (CalcState.Entry.startsWith(u'-'))
        CalcState.Entry.remove(0, 1);
    else
        CalcState.Entry.prepend(u'-');
    Refresh();
}

void XCalcEngine::Equals() {
    // Has to be read before Evaluate empties Operators. After "2+3" the first "=" shows 5 and the
    // second closes.
    const bool nothingWaited = CalcState.Operators.isEmpty();
    Evaluate(u'=');
    if (nothingWaited)
        Close(true);
}

// Memory, Register, Decimals and OkPressed keep their values.
void XCalcEngine::Clear() {
    CalcState.Entry.clear();
    CalcState.Operators.clear();
    CalcState.Operands.clear();
    CalcState.Value = 0;
    CalcState.LastOperator = u'=';
    CalcState.PendingCommand = QChar();
    Refresh();
}

// Waiting operators stay, so a pasted 5 after "2+" becomes the right operand.
void XCalcEngine::Paste(const QString& text) {
    CalcState.Value = ReadNumber(text);
    CalcState.Entry.clear();
    Refresh();
}

// "F" waits for the decimals and "S" for the register; the other commands act on the current
// register at once.
void XCalcEngine::MemoryCommand(QChar command) {
    // Set before the HandleChar call below, which then passes the register's digit to
    // CompleteCommand instead of typing it into Entry.
    CalcState.PendingCommand = command;
    Refresh();
    if (command != u'F' && command != u'S')
        HandleChar(QChar(u'0' + CalcState.Register));
}

void XCalcEngine::CompleteCommand(QChar character) {
    const QChar command = CalcState.PendingCommand;
    // Cleared first, so a character that is no digit simply cancels the command.
    CalcState.PendingCommand = QChar();
    if (IsDigit(character)) {
        // Ends the typing, so that a store sees the typed number and a recalled one is not hidden
        // behind Entry. Waiting operators are untouched: after "2*3", "M" stores 3, not 6.
        TakeEntry();
        const int digit = character.unicode() - u'0';
        switch (command.unicode()) {
        case u'F':
            CalcState.Decimals = digit;
            break;
        case u'S':
            CalcState.Register = digit;
            break;
        case u'B':
            CalcState.Memory[digit] = 0;
            break;
        case u'R':
            CalcState.Value = CalcState.Memory[digit];
            break;
        case u'M':
            CalcState.Memory[digit] = CalcState.Value;
            break;
        case u'D':
            // Returns past the final Refresh, which would overwrite the message of a failed sum.
            AddToMemory(digit, CalcState.Value);
            return;
        case u'O':
            AddToMemory(digit, -CalcState.Value);
            return;
        }
    }
    Refresh();
}

// A register keeps its number when the sum would be none.
void XCalcEngine::AddToMemory(int digit, double value) {
    const double sum = CalcState.Memory[digit] + value;
    if (std::isnan(sum)) {
        Fail(InvalidOperationText);
        return;
    }
    CalcState.Memory[digit] = sum;
    Refresh();
}

// With nothing typed Value stays as it is, so "5+=" finds 5 on both sides and gives 10.
void XCalcEngine::TakeEntry() {
    if (CalcState.Entry.isEmpty())
        return;
    CalcState.Value = ReadNumber(CalcState.Entry);
    CalcState.Entry.clear();
}

// ")" and "=" both leave "=" as the last operator, so a ")" compares as "=".
void XCalcEngine::Evaluate(QChar op) {
    const QChar counted = op == u')' ? QChar(u'=') : op;
    // Compared before the state changes. When it holds, the display is left alone: "2.50" followed
    // by ")" still shows its last zero although Value is 2.5.
    const bool same = Depth() == 0 && counted == CalcState.LastOperator;
    TakeEntry();
    const int operatorClass = OperatorClass(op);
    if (operatorClass < 0)
        return;
    // These keys change Value at once and leave waiting operators alone: "9+16K=" takes the root
    // of 16 first and gives 13.
    if (operatorClass == 0) {
        if (!ApplyOneOperand(op))
            return;
        Refresh();
        CalcState.LastOperator = u'=';
        return;
    }
    if (op != u'(' && !Reduce(op))
        return;
    if (operatorClass == 4) {
        if (!same)
            Refresh();
        CalcState.LastOperator = u'=';
        return;
    }
    // Past the limit the operator still waits, and the reductions then find fewer operands.
    if (op != u'(' && Depth() < MaxOperands)
        CalcState.Operands.push_back(CalcState.Value);
    // The newest operator sits at index 0, where Reduce looks. "2*(3+4" leaves "+(*" here with
    // operands 2 and 3; ")" then makes 7 and removes the bracket, and "=" makes 14.
    CalcState.Operators.prepend(op);
    CalcState.LastOperator = op;
    if (!same)
        Refresh();
}

bool XCalcEngine::ApplyOneOperand(QChar op) {
    // A waiting operand plays no part, so "200+10%=" gives 200.1.
    if (op == u'%') {
        CalcState.Value /= 100;
        return true;
    }
    if (op == u'K') {
        if (CalcState.Value < 0) {
            Fail(QStringLiteral("Invalid argument"));
            return false;
        }
        CalcState.Value = std::sqrt(CalcState.Value);
        return true;
    }
    if (CalcState.Value == 0) {
        Fail(QStringLiteral("Division by zero"));
        return false;
    }
    CalcState.Value = 1 / CalcState.Value;
    return true;
}

// Works off the waiting operators that bind at least as tightly as op, newest first. In "2+3*4="
// the "*" leaves "+" waiting, and "=" makes 12, then 14. Equal classes count too, so "10-4-3="
// subtracts 4 first and gives 3. False means that Fail has emptied both stacks and the caller must
// stop.
bool XCalcEngine::Reduce(QChar op) {
    const int operatorClass = OperatorClass(op);
    while (!CalcState.Operators.isEmpty() &&
           OperatorClass(CalcState.Operators[0]) <= operatorClass) {
        const QChar waiting = CalcState.Operators[0];
        if (waiting == u'/' && CalcState.Value == 0) {
            Fail(QStringLiteral("Division by zero"));
            return false;
        }
        // An operator that finds no operand is removed without calculating.
        if (waiting != u'(' && Depth() >= 1) {
            const double left = CalcState.Operands.back();
            CalcState.Operands.pop_back();
            switch (waiting.unicode()) {
            case u'*':
                CalcState.Value = CalcState.Value * left;
                break;
            case u'+':
                CalcState.Value = CalcState.Value + left;
                break;
            case u'-':
                CalcState.Value = left - CalcState.Value;
                break;
            case u'/':
                CalcState.Value = left / CalcState.Value;
                break;
            }
            if (std::isnan(CalcState.Value)) {
                Fail(InvalidOperationText);
                return false;
            }
        }
        CalcState.Operators.remove(0, 1);
        // A ")" stops at the nearest open bracket, while "=" runs through them all, so "2*(3+4="
        // also gives 14.
        if (waiting == u'(' && op == u')')
            break;
    }
    return true;
}

// The message comes last because Clear ends in Refresh, which writes Display. The next Refresh
// replaces it with the value, now 0.
void XCalcEngine::Fail(const QString& message) {
    Clear();
    Display = message;
}

// With two decimals 3.14159 scales to 314.159, rounds to 314 and returns as 3.14. The negated
// comparison below also sends NaN and infinity back unchanged.
double XCalcEngine::Rounded(double v) const {
    const long double step = std::pow(10.0L, -CalcState.Decimals);
    const long double scaled = v / step;
    // Beyond a 64-bit integer there are no decimals left to round away.
    if (!(std::fabs(scaled) < 9223372036854775808.0L))
        return v;
    return static_cast<double>(std::nearbyint(scaled) * step);
}

// Keeps a half-typed number presentable: "-" becomes "-0", "." becomes "0." and "-." becomes
// "-0.". An entry with a point is not collapsed to zero, or "0.0" could never grow into "0.05".
void XCalcEngine::TidyEntry() {
    QString& entry = CalcState.Entry;
    double number = 0;
    const bool reads = TryStrToFloat(entry, number);
    if ((!reads || number == 0) && !entry.contains(u'.'))
        entry = entry.startsWith(u'-') ? QStringLiteral("-") : QString();
    if (entry.isEmpty())
        entry = QStringLiteral("0");
    else if (entry == QStringLiteral("-"))
        entry = QStringLiteral("-0");
    else if (entry.startsWith(u'.'))
        entry.prepend(u'0');
    else if (entry.startsWith(QStringLiteral("-.")))
        entry.insert(1, u'0');
}

void XCalcEngine::Refresh() {
    QString shown;
    if (CalcState.Entry.isEmpty()) {
        shown = GeneralFloatText(Rounded(CalcState.Value));
    } else {
        TidyEntry();
        shown = CalcState.Entry;
    }
    // The exponent is set off by blanks instead of "E", and its place is kept for the point
    // inserted below: "2E-7" ends as "2. -7" and "1E20" as "1.  20".
    qsizetype exponentAt = shown.indexOf(QStringLiteral("E-"));
    if (exponentAt >= 0) {
        shown.replace(exponentAt, 2, QStringLiteral(" -"));
    } else {
        exponentAt = shown.indexOf(u'E');
        if (exponentAt >= 0)
            shown.replace(exponentAt, 1, QStringLiteral("  "));
    }
    if (!shown.contains(u'.'))
        shown.insert(exponentAt >= 0 ? exponentAt : shown.size(), u'.');
    // Shows the newest waiting operator or bracket behind the number, so "2+3" reads "3. +".
    if (!CalcState.Operators.isEmpty()) {
        const int operatorClass = OperatorClass(CalcState.Operators[0]);
        if (operatorClass >= 1 && operatorClass <= 3)
            shown += u' ' + CalcState.Operators[0];
    }
    Display = shown;

    Status.clear();
    if (!CalcState.PendingCommand.isNull())
        Status += u'?';
    if (CalcState.Operators.contains(u'('))
        Status += u'(';
    for (double memory : CalcState.Memory) {
        if (memory != 0) {
            Status += u'M';
            break;
        }
    }
}

void XCalcEngine::Light(const QString& face) {
    // While OkPressed is set the face is empty, so the "=" sent by OK does not light the "=" key.
    if (OnLight)
        OnLight(CalcState.OkPressed ? QString() : face);
}

void XCalcEngine::Close(bool ok) {
    if (Closed)
        return;
    // Set before the handler runs, so a call back into the engine from there cannot fire OnClose
    // again.
    Closed = true;
    if (OnClose)
        OnClose(ok);
}

void XCalcEngine::OkDown() {
    // Decided before "=" empties Operators. With nothing waiting, that "=" normally closes
    // already, through Equals.
    CalcState.OkPressed = CalcState.Operators.isEmpty();
    HandleChar(u'=');
}

// With an expression waiting, the press has already shown its result; the click accepts it.
void XCalcEngine::OkClick() {
    const bool nothingWaited = CalcState.Operators.isEmpty();
    HandleChar(u'=');
    // A waiting command may have swallowed the "=", leaving Equals no chance to close. If it did
    // close, this call does nothing.
    if (nothingWaited || CalcState.OkPressed)
        Close(true);
}

void XCalcEngine::CancelClick() {
    if (CalcState.Operators.isEmpty()) {
        Close(false);
        return;
    }
    Clear();
    Light(QStringLiteral("C"));
}

// Unlike CancelClick, a typed number alone is enough to make this clear first; the next Escape
// then closes.
void XCalcEngine::Escape() {
    if (CalcState.Operators.isEmpty() && CalcState.Entry.isEmpty()) {
        Close(false);
        return;
    }
    Clear();
}
