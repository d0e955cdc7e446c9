#pragma once

#include <QChar>
#include <QString>
#include <array>
#include <functional>
#include <vector>

// What one calculator holds. A calculator is made for every opening, so nothing here outlives
// it, not even the memory.
struct TCalcState {
    QString Entry;                // the number being typed; empty while a computed value shows
    double Value = 0;             // the number on display
    std::vector<double> Operands; // left operands waiting for their operator, at most 16
    QString Operators;            // waiting operators and open brackets, the most recent first
    QChar LastOperator = u'=';
    QChar PendingCommand; // a memory or settings command waiting for its digit; null when none
    int Register = 0;
    std::array<double, 10> Memory{};
    int Decimals = 7;
    bool OkPressed = false;
};

// The calculator without its window: keys arrive as characters, the display comes out as two
// texts, and the window learns through events which key to light and when to close.
class XCalcEngine {
public:
    static constexpr int MaxOperands = 16;
    static constexpr int MaxEntryLength = 16;

    explicit XCalcEngine(double startValue = 0);

    const TCalcState& State() const { return CalcState; }
    int Depth() const { return static_cast<int>(CalcState.Operands.size()); }
    const QString& DisplayText() const { return Display; }
    const QString& StatusText() const { return Status; }

    // Releases the lit key, then lights the first key with this face; an empty face lights none.
    std::function<void(const QString& face)> OnLight;
    // The calculator is done: Ok is true for OK and false for Cancel. Fires at most once.
    std::function<void(bool ok)> OnClose;

    // A typed character or the key char of a pressed key. Backspace is QChar(8).
    void HandleChar(QChar character);
    void Refresh();
    void Clear();
    void Paste(const QString& text);
    double Rounded(double v) const;

    void OkDown();
    void OkClick();
    void CancelClick();
    void Escape();

    // 0 for the one-operand keys, 1 for "*" "/", 2 for "+" "-", 3 for "(", 4 for ")" "=",
    // -1 for everything else.
    static int OperatorClass(QChar op);

private:
    void Evaluate(QChar op);
    bool ApplyOneOperand(QChar op);
    bool Reduce(QChar op);
    void Fail(const QString& message);
    void HandleEditingChar(char16_t code);
    void MemoryCommand(QChar command);
    void AddToMemory(int digit, double value);
    void CompleteCommand(QChar character);
    void TypeDigit(QChar character);
    void Backspace();
    void ToggleSign();
    void Equals();
    void TakeEntry();
    void TidyEntry();
    void Light(const QString& face);
    void Close(bool ok);

    TCalcState CalcState;
    QString Display;
    QString Status;
    bool Closed = false;
};

// Value in the general format: at most 15 significant digits, no trailing zeros, plain for
// magnitudes from 0.00001 up to 15 integer digits, otherwise mantissa, "E" and exponent.
QString GeneralFloatText(double value);
