#include "calculator/XCalcEngine.h"

#include "util/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

const QString BackFace = QStringLiteral("\u2190");

// Numbers that do not read count as 0.
double ReadNumber(const QString& Text) {
    double Number = 0;
    return TryStrToFloat(Text, Number) ? Number : 0;
}

// Characters that evaluate an operator, and the face of the key they light.
struct TOperatorKey {
    char16_t Character;
    char16_t Op;
    const char16_t* Face;
};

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
const Key* FindKey(const Key (&Keys)[Count], char16_t Character) {
    for (const Key& Each : Keys) {
        if (Each.Character == Character)
            return &Each;
    }
    return nullptr;
}

bool IsDigit(QChar Character) {
    return Character >= u'0' && Character <= u'9';
}

QString PlainText(bool Negative, const QString& Digits, int Exponent) {
    QString Text = Negative ? QStringLiteral("-") : QString();
    if (Exponent < 0)
        return Text + QStringLiteral("0.") + QString(-Exponent - 1, u'0') + Digits;
    const int IntegerDigits = Exponent + 1;
    if (Digits.size() <= IntegerDigits)
        return Text + Digits + QString(IntegerDigits - Digits.size(), u'0');
    return Text + Digits.left(IntegerDigits) + u'.' + Digits.mid(IntegerDigits);
}

QString ScientificText(bool Negative, const QString& Digits, int Exponent) {
    QString Text = Negative ? QStringLiteral("-") : QString();
    Text += Digits.left(1);
    if (Digits.size() > 1)
        Text += u'.' + Digits.mid(1);
    Text += u'E';
    if (Exponent < 0)
        Text += u'-';
    return Text + QString::number(std::abs(Exponent));
}

} // namespace

QString GeneralFloatText(double Value) {
    if (std::isnan(Value))
        return QStringLiteral("NAN");
    if (std::isinf(Value))
        return Value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (Value == 0)
        return QStringLiteral("0");
    char Buffer[64];
    const auto Result =
        std::to_chars(Buffer, Buffer + sizeof Buffer, Value, std::chars_format::scientific, 14);
    const QString Scientific = QString::fromLatin1(Buffer, Result.ptr - Buffer);
    const bool Negative = Scientific.startsWith(u'-');
    const qsizetype ExponentAt = Scientific.indexOf(u'e');
    QString Digits = Scientific.left(ExponentAt).remove(u'-').remove(u'.');
    while (Digits.endsWith(u'0'))
        Digits.chop(1);
    const int Exponent = Scientific.mid(ExponentAt + 1).toInt();
    if (Exponent >= -5 && Exponent < 15)
        return PlainText(Negative, Digits, Exponent);
    return ScientificText(Negative, Digits, Exponent);
}

XCalcEngine::XCalcEngine(double StartValue) {
    state.Value = StartValue;
}

int XCalcEngine::OperatorClass(QChar Op) {
    switch (Op.unicode()) {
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

void XCalcEngine::HandleChar(QChar Character) {
    if (!state.PendingCommand.isNull()) {
        CompleteCommand(Character);
        return;
    }
    // Letters count in either case.
    const char16_t Code = Character.unicode() < 128 ? Character.toUpper().unicode() : 0;
    if (const TOperatorKey* Key = FindKey(OperatorKeys, Code)) {
        Light(QString::fromUtf16(Key->Face));
        Evaluate(Key->Op);
        return;
    }
    if (const TMemoryKey* Key = FindKey(MemoryKeys, Code)) {
        Light(Key->Face ? QString::fromUtf16(Key->Face) : QString());
        if (Key->EvaluateFirst)
            Evaluate(u'=');
        MemoryCommand(Key->Command);
        return;
    }
    HandleEditingChar(Code);
}

void XCalcEngine::HandleEditingChar(char16_t Code) {
    if (IsDigit(QChar(Code)) || Code == u'.' || Code == u',') {
        TypeDigit(Code == u',' ? QChar(u'.') : QChar(Code));
        return;
    }
    switch (Code) {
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

void XCalcEngine::TypeDigit(QChar Character) {
    Light(QString(Character));
    const bool SecondPoint = Character == u'.' && state.Entry.contains(u'.');
    if (state.Entry.size() < MaxEntryLength && !SecondPoint) {
        if (state.Entry == QStringLiteral("0"))
            state.Entry.clear();
        else if (state.Entry == QStringLiteral("-0"))
            state.Entry = QStringLiteral("-");
        state.Entry += Character;
    }
    Refresh();
}

// A computed value has no text to shorten, so Backspace on it clears the display to 0.
void XCalcEngine::Backspace() {
    if (!state.Entry.isEmpty())
        state.Entry.chop(1);
    if (state.Entry.isEmpty())
        state.Entry = QStringLiteral("0");
    Refresh();
}

void XCalcEngine::ToggleSign() {
    if (state.Entry.isEmpty())
        state.Value = -state.Value;
    else if (state.Entry.startsWith(u'-'))
        state.Entry.remove(0, 1);
    else
        state.Entry.prepend(u'-');
    Refresh();
}

void XCalcEngine::Equals() {
    const bool NothingWaited = state.Operators.isEmpty();
    Evaluate(u'=');
    if (NothingWaited)
        Close(true);
}

void XCalcEngine::Clear() {
    state.Entry.clear();
    state.Operators.clear();
    state.Operands.clear();
    state.Value = 0;
    state.LastOperator = u'=';
    state.PendingCommand = QChar();
    Refresh();
}

void XCalcEngine::Paste(const QString& Text) {
    state.Value = ReadNumber(Text);
    state.Entry.clear();
    Refresh();
}

// "F" waits for the decimals and "S" for the register; the other commands act on the current
// register at once.
void XCalcEngine::MemoryCommand(QChar Command) {
    state.PendingCommand = Command;
    Refresh();
    if (Command != u'F' && Command != u'S')
        HandleChar(QChar(u'0' + state.Register));
}

void XCalcEngine::CompleteCommand(QChar Character) {
    const QChar Command = state.PendingCommand;
    state.PendingCommand = QChar();
    if (IsDigit(Character)) {
        TakeEntry();
        const int Digit = Character.unicode() - u'0';
        switch (Command.unicode()) {
        case u'F':
            state.Decimals = Digit;
            break;
        case u'S':
            state.Register = Digit;
            break;
        case u'B':
            state.Memory[Digit] = 0;
            break;
        case u'R':
            state.Value = state.Memory[Digit];
            break;
        case u'M':
            state.Memory[Digit] = state.Value;
            break;
        case u'D':
            state.Memory[Digit] += state.Value;
            break;
        case u'O':
            state.Memory[Digit] -= state.Value;
            break;
        }
    }
    Refresh();
}

void XCalcEngine::TakeEntry() {
    if (state.Entry.isEmpty())
        return;
    state.Value = ReadNumber(state.Entry);
    state.Entry.clear();
}

// ")" and "=" both leave "=" as the last operator, so a ")" compares as "=".
void XCalcEngine::Evaluate(QChar Op) {
    const QChar Counted = Op == u')' ? QChar(u'=') : Op;
    const bool Same = Depth() == 0 && Counted == state.LastOperator;
    TakeEntry();
    const int Class = OperatorClass(Op);
    if (Class < 0)
        return;
    if (Class == 0) {
        if (!ApplyOneOperand(Op))
            return;
        Refresh();
        state.LastOperator = u'=';
        return;
    }
    if (Op != u'(' && !Reduce(Op))
        return;
    if (Class == 4) {
        if (!Same)
            Refresh();
        state.LastOperator = u'=';
        return;
    }
    // Past the limit the operator still waits, and the reductions then find fewer operands.
    if (Op != u'(' && Depth() < MaxOperands)
        state.Operands.push_back(state.Value);
    state.Operators.prepend(Op);
    state.LastOperator = Op;
    if (!Same)
        Refresh();
}

bool XCalcEngine::ApplyOneOperand(QChar Op) {
    if (Op == u'%') {
        state.Value /= 100;
        return true;
    }
    if (Op == u'K') {
        if (state.Value < 0) {
            Fail(QStringLiteral("Invalid argument"));
            return false;
        }
        state.Value = std::sqrt(state.Value);
        return true;
    }
    if (state.Value == 0) {
        Fail(QStringLiteral("Division by zero"));
        return false;
    }
    state.Value = 1 / state.Value;
    return true;
}

bool XCalcEngine::Reduce(QChar Op) {
    const int Class = OperatorClass(Op);
    while (!state.Operators.isEmpty() && OperatorClass(state.Operators[0]) <= Class) {
        const QChar Waiting = state.Operators[0];
        if (Waiting == u'/' && state.Value == 0) {
            Fail(QStringLiteral("Division by zero"));
            return false;
        }
        if (Waiting != u'(' && Depth() >= 1) {
            const double Left = state.Operands.back();
            state.Operands.pop_back();
            switch (Waiting.unicode()) {
            case u'*':
                state.Value = state.Value * Left;
                break;
            case u'+':
                state.Value = state.Value + Left;
                break;
            case u'-':
                state.Value = Left - state.Value;
                break;
            case u'/':
                state.Value = Left / state.Value;
                break;
            }
        }
        state.Operators.remove(0, 1);
        if (Waiting == u'(' && Op == u')')
            break;
    }
    return true;
}

void XCalcEngine::Fail(const QString& Message) {
    Clear();
    displayText = Message;
}

double XCalcEngine::Rounded(double V) const {
    const long double Step = std::pow(10.0L, -state.Decimals);
    const long double Scaled = V / Step;
    // Beyond a 64-bit integer there are no decimals left to round away.
    if (!(std::fabs(Scaled) < 9223372036854775808.0L))
        return V;
    return static_cast<double>(std::nearbyint(Scaled) * Step);
}

void XCalcEngine::TidyEntry() {
    QString& Entry = state.Entry;
    double Number = 0;
    const bool Reads = TryStrToFloat(Entry, Number);
    if ((!Reads || Number == 0) && !Entry.contains(u'.'))
        Entry = Entry.startsWith(u'-') ? QStringLiteral("-") : QString();
    if (Entry.isEmpty())
        Entry = QStringLiteral("0");
    else if (Entry == QStringLiteral("-"))
        Entry = QStringLiteral("-0");
    else if (Entry.startsWith(u'.'))
        Entry.prepend(u'0');
    else if (Entry.startsWith(QStringLiteral("-.")))
        Entry.insert(1, u'0');
}

void XCalcEngine::Refresh() {
    QString Shown;
    if (state.Entry.isEmpty()) {
        Shown = GeneralFloatText(Rounded(state.Value));
    } else {
        TidyEntry();
        Shown = state.Entry;
    }
    qsizetype ExponentAt = Shown.indexOf(QStringLiteral("E-"));
    if (ExponentAt >= 0) {
        Shown.replace(ExponentAt, 2, QStringLiteral(" -"));
    } else {
        ExponentAt = Shown.indexOf(u'E');
        if (ExponentAt >= 0)
            Shown.replace(ExponentAt, 1, QStringLiteral("  "));
    }
    if (!Shown.contains(u'.'))
        Shown.insert(ExponentAt >= 0 ? ExponentAt : Shown.size(), u'.');
    if (!state.Operators.isEmpty()) {
        const int Class = OperatorClass(state.Operators[0]);
        if (Class >= 1 && Class <= 3)
            Shown += u' ' + state.Operators[0];
    }
    displayText = Shown;

    statusText.clear();
    if (!state.PendingCommand.isNull())
        statusText += u'?';
    if (state.Operators.contains(u'('))
        statusText += u'(';
    for (double Register : state.Memory) {
        if (Register != 0) {
            statusText += u'M';
            break;
        }
    }
}

void XCalcEngine::Light(const QString& Face) {
    if (OnLight)
        OnLight(state.OkPressed ? QString() : Face);
}

void XCalcEngine::Close(bool Ok) {
    if (closed)
        return;
    closed = true;
    if (OnClose)
        OnClose(Ok);
}

void XCalcEngine::OkDown() {
    state.OkPressed = state.Operators.isEmpty();
    HandleChar(u'=');
}

// With an expression waiting, the press has already shown its result; the click accepts it.
void XCalcEngine::OkClick() {
    const bool NothingWaited = state.Operators.isEmpty();
    HandleChar(u'=');
    if (NothingWaited || state.OkPressed)
        Close(true);
}

void XCalcEngine::CancelClick() {
    if (state.Operators.isEmpty()) {
        Close(false);
        return;
    }
    Clear();
    Light(QStringLiteral("C"));
}

void XCalcEngine::Escape() {
    if (state.Operators.isEmpty() && state.Entry.isEmpty()) {
        Close(false);
        return;
    }
    Clear();
}
