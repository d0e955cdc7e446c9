#include "interface/controls/XEdit.h"

#include "interface/ErrorGuard.h"
#include "interface/Modal.h"
#include "interface/controls/Painting.h"
#include "util/NumberText.h"

#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace {

constexpr QChar CtrlA(1);
constexpr QChar CtrlC(3);
constexpr QChar Backspace(8);
constexpr QChar Tab(9);
constexpr QChar Enter(13);
constexpr QChar CtrlV(22);
constexpr QChar Escape(27);

bool IsEnter(int Key) {
    return Key == Qt::Key_Return || Key == Qt::Key_Enter;
}

bool IsHexLetter(QChar C) {
    return (C >= u'A' && C <= u'F') || (C >= u'a' && C <= u'f');
}

bool IsDigit(QChar C) {
    return C >= u'0' && C <= u'9';
}

Qt::KeyboardModifiers Modifiers(const QKeyEvent& Event) {
    return Event.modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
}

// Whether the standard editing would insert the key's text into the field.
bool InsertsText(const QKeyEvent& Event) {
    const QString text = Event.text();
    return !text.isEmpty() && text[0].unicode() >= 32 && text[0].unicode() != 127;
}

// The character a key produces, as the field's filter sees it: Ctrl with a letter gives the
// control character; Alt alone gives none, as Alt with a key is a command of the window and
// never text; Ctrl+Alt is AltGr on Windows and gives its character like a plain key. Keys that
// produce no character (arrows, Delete) keep their standard meaning.
std::optional<QChar> CharacterOf(const QKeyEvent& Event) {
    const Qt::KeyboardModifiers modifiers = Modifiers(Event) & ~Qt::ShiftModifier;
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const int key = Event.key();
    if (alt && !ctrl)
        return std::nullopt;
    if (ctrl && !alt) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return QChar(char16_t(key - Qt::Key_A + 1));
        if (key == Qt::Key_Backspace)
            return QChar(127);
        return std::nullopt;
    }
    if (key == Qt::Key_Backspace)
        return Backspace;
    if (IsEnter(key))
        return Enter;
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        return Tab;
    if (key == Qt::Key_Escape)
        return Escape;
    if (Event.text().size() == 1 && InsertsText(Event))
        return Event.text()[0];
    return std::nullopt;
}

// "####0.#######": the zeros before the point are the integer digits always shown; the places
// after it are the most decimals, of which the zeros are always shown.
QString FormatFloat(double Value, const QString& Format) {
    const qsizetype point = Format.indexOf(QLatin1Char('.'));
    const QString integerPart = point < 0 ? Format : Format.left(point);
    const QString decimalPart = point < 0 ? QString() : Format.mid(point + 1);
    const int minimumIntegers = int(integerPart.count(QLatin1Char('0')));
    const int minimumDecimals = int(decimalPart.count(QLatin1Char('0')));
    const int decimals = int(decimalPart.size());
    QString text = QString::number(Value, 'f', decimals);
    qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        qsizetype keep = text.size();
        while (keep > dot + 1 + minimumDecimals && text[keep - 1] == u'0')
            --keep;
        if (keep == dot + 1)
            --keep;
        text.truncate(keep);
    }
    const bool negative = text.startsWith(QLatin1Char('-'));
    QString digits = negative ? text.mid(1) : text;
    dot = digits.indexOf(QLatin1Char('.'));
    const qsizetype integers = dot < 0 ? digits.size() : dot;
    if (integers == 1 && digits[0] == u'0' && minimumIntegers == 0)
        digits.remove(0, 1);
    else if (integers < minimumIntegers)
        digits.prepend(QString(minimumIntegers - integers, QLatin1Char('0')));
    const bool allZero =
        QString(digits).remove(QLatin1Char('0')).remove(QLatin1Char('.')).isEmpty();
    return negative && !allZero ? QLatin1Char('-') + digits : digits;
}

std::int32_t Truncated(float V) {
    const double t = std::trunc(double(V));
    if (!(t > double(std::numeric_limits<std::int32_t>::min())))
        return std::numeric_limits<std::int32_t>::min();
    if (t > double(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return std::int32_t(t);
}

// The paste entry of a text field's standard menu. Qt names it "edit-paste" only from 6.5 on;
// before, its text is the one the line edit translates, followed by a tab and the shortcut.
QAction* PasteAction(const QMenu& Menu) {
    for (QAction* action : Menu.actions()) {
        if (action->objectName() == QLatin1String("edit-paste") ||
            action->text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr("&Paste"))
            return action;
    }
    return nullptr;
}

} // namespace

XEdit::XEdit(QWidget* Parent)
    : QLineEdit(Parent), Color(LookSettings.WindowColor), FontColor(LookSettings.EditColor) {
    setFrame(false);
    setAcceptDrops(false);
    setFont(ControlFont(LookSettings.FontSize, true));
    QPalette colors = palette();
    colors.setColor(QPalette::Base, ToQColor(Color));
    colors.setColor(QPalette::Text, ToQColor(FontColor));
    setPalette(colors);
    resize(LookSettings.EditWidth, ScaledSize(14));
}

XEdit::XEdit(QWidget* Parent, int Left, int Top) : XEdit(Parent) {
    move(Left, Top);
}

QString XEdit::ValueText(float V) const {
    if (Hexadecimal)
        return HexText(Truncated(V));
    return FormatFloat(double(V), DisplayFormat);
}

void XEdit::ShowValue(float V) {
    setText(ValueText(V));
}

float XEdit::ParseValue() const {
    QString text = TrimBlanks(this->text());
    double number = 0;
    const auto startsWith = [&](const char* Prefix) {
        return text.startsWith(QLatin1String(Prefix));
    };
    if (!text.isEmpty()) {
        if (Hexadecimal && !startsWith("$") && !startsWith("-$")) {
            if (startsWith("-"))
                text.insert(1, QLatin1Char('$'));
            else
                text.prepend(QLatin1Char('$'));
        }
        if (startsWith("$") || startsWith("-$")) {
            const qsizetype point = text.indexOf(QLatin1Char('.'));
            if (point >= 0)
                text = TrimBlanks(text.left(point));
            if (text != QLatin1String("$") && text != QLatin1String("-$"))
                number = StrToInt(text);
        } else {
            if (startsWith("-."))
                text.insert(1, QLatin1Char('0'));
            else if (startsWith("."))
                text.prepend(QLatin1Char('0'));
            number = StrToFloat(text);
        }
    }
    number = std::nearbyint(number);
    if (number < Min)
        number = Min;
    else if (number > Max)
        number = Max;
    return float(number);
}

void XEdit::DoExit() {
    float value = 0;
    try {
        value = ParseValue();
    } catch (...) {
        ShowValue(OwnerValue ? OwnerValue() : 0.0f);
        throw;
    }
    ShowValue(value);
    if (OwnerValue && value == OwnerValue())
        return;
    if (OnValueEntered)
        OnValueEntered(value);
}

QString XEdit::PasteFilter(const QString& Text) const {
    QString kept;
    for (QChar c : Text) {
        if (IsDigit(c) || IsHexLetter(c) || c == u'$' || (c == u'-' && Min < 0))
            kept.append(c);
    }
    return kept;
}

void XEdit::ApplyPasteFilter() {
    const QString kept = PasteFilter(text());
    if (kept != text())
        setText(kept);
}

void XEdit::Paste() {
    paste();
    ApplyPasteFilter();
}

QString XEdit::TextWithoutSelection() const {
    QString text = this->text();
    if (hasSelectedText())
        text.remove(selectionStart(), selectedText().size());
    return text;
}

void XEdit::ToggleHexPrefix(QString Text) {
    int caret = 0;
    if (Text.startsWith(QLatin1Char('$'))) {
        Text.remove(0, 1);
    } else {
        Text.prepend(QLatin1Char('$'));
        caret = 1;
    }
    setText(Text);
    setCursorPosition(caret);
}

// The sign stands before the "$" of a hexadecimal text.
void XEdit::ToggleSign(QString Text) {
    const int p = Text.startsWith(QLatin1Char('$')) ? 2 : 1;
    int caret = p;
    if (Text.size() >= p && Text[p - 1] == u'-') {
        Text.remove(0, 1);
        caret = p - 1;
    } else {
        Text.prepend(QLatin1Char('-'));
    }
    setText(Text);
    setCursorPosition(caret);
}

XEdit::Typed XEdit::TypeCharacter(QChar Character) {
    if (Character == CtrlA) {
        selectAll();
        return Typed::Handled;
    }
    if (Character == CtrlC) {
        copy();
        return Typed::Handled;
    }
    if (Character == CtrlV) {
        Paste();
        selectAll();
        return Typed::Handled;
    }
    if (Character == u'$' || Character == u'*') {
        ToggleHexPrefix(TextWithoutSelection());
        return Typed::Handled;
    }
    if (Character == u'-' && Min < 0) {
        ToggleSign(TextWithoutSelection());
        return Typed::Handled;
    }
    if (IsDigit(Character) || IsHexLetter(Character) || Character == Backspace ||
        Character == Enter)
        return Typed::Standard;
    return Typed::Dropped;
}

void XEdit::keyPressEvent(QKeyEvent* Event) {
    if (Event->key() == Qt::Key_C && Modifiers(*Event) == Qt::AltModifier) {
        Event->accept();
        Guarded([this] { Modal::Current().RunCalculator(*this); });
        return;
    }
    const std::optional<QChar> character = CharacterOf(*Event);
    if (!character && Event->matches(QKeySequence::Paste)) {
        Event->accept();
        Paste();
        return;
    }
    if (!character) {
        // Text that the filter did not see is left to the window rather than inserted.
        if (InsertsText(*Event))
            Event->ignore();
        else
            QLineEdit::keyPressEvent(Event);
        return;
    }
    // Tab and Escape belong to the window; the field only declines to insert them.
    if (*character == Tab || *character == Escape) {
        Event->ignore();
        return;
    }
    switch (TypeCharacter(*character)) {
    case Typed::Standard:
        QLineEdit::keyPressEvent(Event);
        return;
    case Typed::Handled:
    case Typed::Dropped:
        Event->accept();
        return;
    }
}

void XEdit::keyReleaseEvent(QKeyEvent* Event) {
    if (!IsEnter(Event->key())) {
        QLineEdit::keyReleaseEvent(Event);
        return;
    }
    Event->accept();
    Guarded([this] {
        DoExit();
        selectAll();
    });
}

// Focus that goes to a menu or another window stays with the field as far as the entry is
// concerned; only a move inside the window ends it.
void XEdit::focusOutEvent(QFocusEvent* Event) {
    QLineEdit::focusOutEvent(Event);
    if (Event->reason() == Qt::PopupFocusReason || Event->reason() == Qt::ActiveWindowFocusReason)
        return;
    Guarded([this] { DoExit(); });
}

// A middle-button release pastes the selection on X11; it goes through the same filter.
void XEdit::mouseReleaseEvent(QMouseEvent* Event) {
    QLineEdit::mouseReleaseEvent(Event);
    if (Event->button() == Qt::MiddleButton)
        ApplyPasteFilter();
}

std::unique_ptr<QMenu> XEdit::ContextMenu() {
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    if (QAction* pasteAction = PasteAction(*menu)) {
        // Only the line edit's own paste is taken off; the menu keeps its link to the action.
        disconnect(pasteAction, &QAction::triggered, this, nullptr);
        connect(pasteAction, &QAction::triggered, this, GuardedSlot([this] { Paste(); }));
    }
    return menu;
}

void XEdit::contextMenuEvent(QContextMenuEvent* Event) {
    ContextMenu()->exec(Event->globalPos());
}

// An input method commits text without key presses; its characters pass the same filter as
// typed ones, and nothing is composed inside the field meanwhile.
void XEdit::inputMethodEvent(QInputMethodEvent* Event) {
    Event->accept();
    for (QChar character : Event->commitString()) {
        if (character.unicode() >= 32 && TypeCharacter(character) == Typed::Standard)
            insert(QString(character));
    }
}
