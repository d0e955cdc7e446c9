#pragma once

#include "interface/services/LookSettings.h"

#include <QLineEdit>
#include <QMenu>
#include <cstdint>
#include <functional>
#include <memory>

// The number field beside a knob: a borderless one-line field that shows a whole number in
// decimal or hexadecimal, keeps typed and pasted text to what a number can hold, and reads,
// rounds and clamps the number when the user presses Enter or leaves the field.
class XEdit : public QLineEdit {
public:
    explicit XEdit(QWidget* parent = nullptr);
    XEdit(QWidget* parent, int left, int top);

    // V as the field shows it: hexadecimal of V truncated, or decimal by DisplayFormat.
    QString ValueText(float v) const;
    void ShowValue(float v);
    // The number in the field, rounded to a whole number (halves to even) and clamped to
    // Min..Max. Raises the conversion error for a text that is not a number.
    float ParseValue() const;
    // Reads the field and hands a changed number to the owner. On a bad text the field shows the
    // owner's value again and the conversion error goes on to the caller.
    void DoExit();
    // Enters V as a typed number is entered: rounded (halves to even), clamped to Min..Max,
    // shown, and handed to the owner when it differs from the owner's value.
    void EnterValue(double v);
    // Enters the owner's value (or the field's number without an owner) moved by Delta: Up and
    // Down step by one, Page Up and Page Down by PageStep.
    void StepValue(double delta);
    // A tenth of Min..Max as a whole number, and at least one.
    double PageStep() const;
    // Pastes the clipboard's text and then keeps only the characters a number can hold.
    void Paste();
    // Keeps only digits, "$", hexadecimal letters and, when Min < 0, "-".
    QString PasteFilter(const QString& text) const;
    // The standard menu of a text field, whose paste goes through Paste.
    std::unique_ptr<QMenu> ContextMenu();
    // Applies a typed character: the field drops it, leaves it to the standard editing
    // (digits, hexadecimal letters, Backspace, Enter), or has acted on it itself.
    enum class Typed { Dropped, Standard, Handled };
    Typed TypeCharacter(QChar character);

    bool Hexadecimal = false;
    std::uint8_t Kind = 2;
    QString DisplayFormat = QStringLiteral("####0.#######");
    double Min = 0;
    double Max = 0;
    TColor Color;
    TColor FontColor;

    // The owner's current value, and the owner's part of an entry that changed it. Without
    // OwnerValue every entry counts as a change and a bad text restores 0.
    std::function<float()> OwnerValue;
    std::function<void(float newValue)> OnValueEntered;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void ApplyPasteFilter();
    void ToggleHexPrefix(QString text);
    void ToggleSign(QString text);
    QString TextWithoutSelection() const;
};
