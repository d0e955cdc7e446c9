#include "interface/controls/XEdit.h"

#include "interface/controls/Painting.h"
#include "interface/services/Focus.h"
#include "interface/services/ErrorGuard.h"
#include "interface/services/Modal.h"
#include "util/NumberText.h"

#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QMenu>
#include <QMouseEvent>
#include <algorithm>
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

bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool IsHexLetter(QChar c) {
    return (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

Qt::KeyboardModifiers Modifiers(const QKeyEvent& event) {
    return event.modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
}

// Whether the standard editing would insert the key's text into the field.
bool InsertsText(const QKeyEvent& event) {
    const QString text = event.text();
    return !text.isEmpty() && text[0].unicode() >= 32 && text[0].unicode() != 127;
}

// The character a key produces, as the field's filter sees it: Ctrl with a letter gives the
// control character; Alt alone gives none, as Alt with a key is a command of the window and
// never text; Ctrl+Alt is AltGr on Windows and gives its character like a plain key. Keys that
// produce no character (arrows, Delete) keep their standard meaning.
std::optional<QChar> CharacterOf(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = Modifiers(event) & ~Qt::ShiftModifier;
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const int key = event.key();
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
    if (event.text().size() == 1 && InsertsText(event))
        return event.text()[0];
    return std::nullopt;
}

// "####0.#######": the zeros before the point are the integer digits always shown; the places
// after it are the most decimals, of which the zeros are always shown.
QString FormatFloat(double value, const QString& format) {
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    const QString integerPart = point < 0 ? format : format.left(point);
    const QString decimalPart = point < 0 ? QString() : format.mid(point + 1);
    const int minimumIntegers = int(integerPart.count(QLatin1Char('0')));
    const int minimumDecimals = int(decimalPart.count(QLatin1Char('0')));
    const int decimals = int(decimalPart.size());
    QString text = QString::number(value, 'f', decimals);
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

// Rounded to a whole number, halves to even, and kept to Lo..Hi.
float Clamped(double number, double lo, double hi) {
    number = std::nearbyint(number);
    if (number < lo)
        number = lo;
    else if (number > hi)
        number = hi;
    return float(number);
}

// The step of a stepping key, or 0 for any other key.
double KeyStep(const QKeyEvent& event, double pageStep) {
    if (Modifiers(event) != Qt::NoModifier)
        return 0;
    switch (event.key()) {
    case Qt::Key_Up:
        return 1;
    case Qt::Key_Down:
        return -1;
    case Qt::Key_PageUp:
        return pageStep;
    case Qt::Key_PageDown:
        return -pageStep;
    default:
        return 0;
    }
}

std::int32_t Truncated(float v) {
    const double t = std::trunc(double(v));
    if (!(t > double(std::numeric_limits<std::int32_t>::min())))
        return std::numeric_limits<std::int32_t>::min();
    if (t > double(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return std::int32_t(t);
}

// The paste entry of a text field's standard menu. Qt names it "edit-paste" only from 6.5 on;
// before, its text is the one the line edit translates, followed by a tab and the shortcut.
QAction* PasteAction(const QMenu& menu) {
    for (QAction* action : menu.actions()) {
        if (action->objectName() == QLatin1String("edit-paste") ||
            action->text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr("&Paste"))
            return action;
    }
    return nullptr;
}

} // namespace

XEdit::XEdit(QWidget* parent)
    : QLineEdit(parent), Color(LookSettings.WindowColor), FontColor(LookSettings.EditColor) {
    setFrame(false);
    setAcceptDrops(false);
    setFont(ControlFont(LookSettings.FontSize, true));
    QPalette colors = palette();
    colors.setColor(QPalette::Base, ToQColor(Color));
    colors.setColor(QPalette::Text, ToQColor(FontColor));
    setPalette(colors);
    resize(LookSettings.EditWidth, ScaledSize(14));
    WatchFocusMoves();
}

XEdit::XEdit(QWidget* parent, int left, int top) : XEdit(parent) {
    move(left, top);
}

QString XEdit::ValueText(float v) const {
    if (Hexadecimal)
        return HexText(Truncated(v));
    return FormatFloat(double(v), DisplayFormat);
}

// NaN shows as Min and an infinity as the end it points to, so that the field's text always
// reads back as a number.
void XEdit::ShowValue(float v) {
    if (std::isnan(v))
        v = float(Min);
    else if (std::isinf(v))
        v = float(v < 0 ? Min : Max);
    setText(ValueText(v));
}

float XEdit::ParseValue() const {
    QString text = TrimBlanks(this->text());
    double number = 0;
    const auto startsWith = [&](const char* prefix) {
        return text.startsWith(QLatin1String(prefix));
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
    return Clamped(number, Min, Max);
}

void XEdit::DoExit() {
    float value = 0;
    try {
        value = ParseValue();
    } catch (...) {
        ShowValue(OwnerValue ? OwnerValue() : 0.0f);
        throw;
    }
    EnterValue(value);
}

void XEdit::EnterValue(double v) {
    const float value = Clamped(v, Min, Max);
    ShowValue(value);
    if (OwnerValue && value == OwnerValue())
        return;
    if (OnValueEntered)
        OnValueEntered(value);
}

void XEdit::StepValue(double delta) {
    const double current = OwnerValue ? double(OwnerValue()) : double(ParseValue());
    EnterValue(current + delta);
}

double XEdit::PageStep() const {
    return std::max(1.0, std::nearbyint((Max - Min) / 10));
}

QString XEdit::PasteFilter(const QString& text) const {
    QString kept;
    for (QChar c : text) {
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

void XEdit::ToggleHexPrefix(QString text) {
    int caret = 0;
    if (text.startsWith(QLatin1Char('$'))) {
        text.remove(0, 1);
    } else {
        text.prepend(QLatin1Char('$'));
        caret = 1;
    }
    setText(text);
    setCursorPosition(caret);
}

// The sign stands before the "$" of a hexadecimal text.
void XEdit::ToggleSign(QString text) {
    const int p = text.startsWith(QLatin1Char('$')) ? 2 : 1;
    int caret = p;
    if (text.size() >= p && text[p - 1] == u'-') {
        text.remove(0, 1);
        caret = p - 1;
    } else {
        text.prepend(QLatin1Char('-'));
    }
    setText(text);
    setCursorPosition(caret);
}

XEdit::Typed XEdit::TypeCharacter(QChar character) {
    if (character == CtrlA) {
        selectAll();
        return Typed::Handled;
    }
    if (character == CtrlC) {
        copy();
        return Typed::Handled;
    }
    if (character == CtrlV) {
        Paste();
        selectAll();
        return Typed::Handled;
    }
    if (character == u'$' || character == u'*') {
        ToggleHexPrefix(TextWithoutSelection());
        return Typed::Handled;
    }
    if (character == u'-' && Min < 0) {
        ToggleSign(TextWithoutSelection());
        return Typed::Handled;
    }
    if (IsDigit(character) || IsHexLetter(character) || character == Backspace ||
        character == Enter)
        return Typed::Standard;
    return Typed::Dropped;
}

void XEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_C && Modifiers(*event) == Qt::AltModifier) {
        event->accept();
        Guarded([this] { Modal::Current().RunCalculator(*this); });
        return;
    }
    if (const double step = KeyStep(*event, PageStep()); step != 0) {
        event->accept();
        Guarded([this, step] { StepValue(step); });
        return;
    }
    const std::optional<QChar> character = CharacterOf(*event);
    if (!character && event->matches(QKeySequence::Paste)) {
        event->accept();
        Paste();
        return;
    }
    if (!character) {
        // Text that the filter did not see is left to the window rather than inserted.
        if (InsertsText(*event))
            event->ignore();
        else
            QLineEdit::keyPressEvent(event);
        return;
    }
    // Tab and Escape belong to the window; the field only declines to insert them.
    if (*character == Tab || *character == Escape) {
        event->ignore();
        return;
    }
    switch (TypeCharacter(*character)) {
    case Typed::Standard:
        QLineEdit::keyPressEvent(event);
        return;
    case Typed::Handled:
    case Typed::Dropped:
        event->accept();
        return;
    }
}

void XEdit::keyReleaseEvent(QKeyEvent* event) {
    if (!IsEnter(event->key())) {
        QLineEdit::keyReleaseEvent(event);
        return;
    }
    event->accept();
    Guarded([this] {
        DoExit();
        selectAll();
    });
}

// Focus that goes to a menu or another window stays with the field as far as the entry is
// concerned; only a move inside the window ends it.
void XEdit::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    PaintFocusMark(painter, *this, rect(), ToQColor(Color));
}

void XEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    Guarded([this] { DoExit(); });
}

// A middle-button release pastes the selection on X11; it goes through the same filter.
void XEdit::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::MiddleButton)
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

void XEdit::contextMenuEvent(QContextMenuEvent* event) {
    ContextMenu()->exec(event->globalPos());
}

// An input method commits text without key presses; its characters pass the same filter as
// typed ones, and nothing is composed inside the field meanwhile.
void XEdit::inputMethodEvent(QInputMethodEvent* event) {
    event->accept();
    for (QChar character : event->commitString()) {
        if (character.unicode() >= 32 && TypeCharacter(character) == Typed::Standard)
            insert(QString(character));
    }
}
