/*
 * Shows a small keypad window and turns mouse presses, typed keys and clipboard text into calls on
 * CalcEngine, which does the arithmetic. Input goes through Act, which runs the engine call under
 * the error guard and then copies the engine's texts into the two display labels. The engine
 * answers through two hooks set in the constructor: one lights a key by its face, the other closes
 * the dialog as accepted or rejected. LitLabel remembers the key lit by the first hook until a
 * release or the next lighting puts it out.
 */
#include "calculator/TCalculator.h"

#include "interface/controls/Painting.h"
#include "interface/services/ErrorGuard.h"
#include "interface/services/WindowLook.h"
#include "interface/services/LookSettings.h"
#include "interface/services/Placement.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

// OpenCalculator runs the dialog through this variable, so another function can stand in for exec.
// It must return QDialog::Accepted for the result to be used.
std::function<int(TCalculator&)> TCalculator::ModalRunner = [](TCalculator& calculator) {
    return calculator.exec();
};

namespace {

struct KeyLayout {
    // Becomes the label's object name, by which Label finds it again.
    const char* Name;
    // Also the key's identity for Light, so no two rows may share a face.
    const char16_t* Face;
    // The character given to the engine on a press; 0 marks OK and Cancel, which get handlers of
    // their own.
    char16_t KeyChar;
    int Left;
    int Top;
    int Width;
    int Height;
    bool Symbol;
};

// At Scale 100; every other scale passes each number through ScaledSize.
constexpr KeyLayout Keys[] = {
    {"PercentButton", u"%", u'%', 6, 42, 33, 25, false},
    {"ReverseButton", u"1/x", u'X', 46, 42, 33, 25, false},
    {"RootButton", u"\u221A", u'K', 86, 42, 33, 25, true},
    {"BackButton", u"\u2190", 8, 126, 42, 33, 25, true},
    {"ClearButton", u"C", u'C', 166, 42, 33, 25, false},
    {"ClmButton", u"CM", u'B', 6, 74, 33, 25, false},
    {"LeftBracketButton", u"(", u'(', 46, 74, 33, 25, false},
    {"RightBracketButton", u")", u')', 86, 74, 33, 25, false},
    {"DivButton", u"/", u'/', 126, 74, 33, 25, false},
    {"MulButton", u"*", u'*', 166, 74, 33, 25, false},
    {"StoButton", u"M", u'M', 6, 106, 33, 25, false},
    {"Button7", u"7", u'7', 46, 106, 33, 25, false},
    {"Button8", u"8", u'8', 86, 106, 33, 25, false},
    {"Button9", u"9", u'9', 126, 106, 33, 25, false},
    {"SubButton", u"-", u'-', 166, 106, 33, 25, false},
    {"RclButton", u"RM", u'R', 6, 138, 33, 25, false},
    {"Button4", u"4", u'4', 46, 138, 33, 25, false},
    {"Button5", u"5", u'5', 86, 138, 33, 25, false},
    {"Button6", u"6", u'6', 126, 138, 33, 25, false},
    {"AddButton", u"+", u'+', 166, 138, 33, 25, false},
    {"StoAddButton", u"M+", u'D', 6, 170, 33, 25, false},
    {"Button1", u"1", u'1', 46, 170, 33, 25, false},
    {"Button2", u"2", u'2', 86, 170, 33, 25, false},
    {"Button3", u"3", u'3', 126, 170, 33, 25, false},
    {"EqualButton", u"=", u'=', 166, 170, 33, 57, false},
    {"StoSubButton", u"M-", u'O', 6, 202, 33, 25, false},
    {"Button0", u"0", u'0', 46, 202, 33, 25, false},
    {"CommaButton", u".", u'.', 86, 202, 33, 25, false},
    {"SignButton", u"+/-", u'P', 126, 202, 33, 25, false},
    {"CancelButton", u"Cancel", 0, 46, 234, 73, 25, false},
    {"OKButton", u"OK", 0, 126, 234, 73, 25, false},
};

QRect Scaled(int left, int top, int width, int height) {
    return QRect(ScaledSize(left), ScaledSize(top), ScaledSize(width), ScaledSize(height));
}

// Sized in pixels through ScaledSize, so that the text grows with the key around it.
QFont TextFont(int pixelSize) {
    QFont font(LookSettings.FontName);
    font.setPixelSize(ScaledSize(pixelSize));
    font.setBold(true);
    return font;
}

// The radical and the arrow need a font that has them; their size does not scale.
QFont SymbolFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Segoe UI Symbol"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(13);
    font.setBold(true);
    return font;
}

// Drops the other modifier bits, such as the one Qt sets for the numeric keypad, which would
// otherwise spoil an exact comparison: Ctrl+Insert on the keypad still equals Ctrl.
Qt::KeyboardModifiers ExactModifiers(Qt::KeyboardModifiers modifiers) {
    return modifiers &
           (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

} // namespace

// Where the compositor places windows, a popup is the kind it puts beside its parent's field.
TCalculator::TCalculator(double startValue, QWidget* parent)
    : QDialog(parent, (ClientPlacesWindows() ? Qt::Dialog : Qt::Popup) | Qt::FramelessWindowHint),
      CalcEngine(startValue) {
    setObjectName(QStringLiteral("Calculator"));
    setWindowTitle(QStringLiteral("Calculator"));
    ApplyWindowLook(*this);
    // The key table leaves a margin of 6 at the right and the bottom: the last column ends at 166
    // + 33 = 199 of 205, the last row at 234 + 25 = 259 of 265. A key added outside these bounds
    // would be cut off.
    setFixedSize(ScaledSize(205), ScaledSize(265));
    // The window itself takes the keyboard, since the labels refuse the focus.
    setFocusPolicy(Qt::StrongFocus);
    // The labels must exist before the hooks are set and the engine is refreshed, for ShowDisplay
    // and Light use them.
    CreateDisplay();
    CreateKeys();
    CalcEngine.OnLight = [this](const QString& face) { Light(face); };
    // Ends the modal loop; OpenCalculator then reads the result only after Accepted.
    CalcEngine.OnClose = [this](bool ok) { done(ok ? Accepted : Rejected); };
    CalcEngine.Refresh();
    ShowDisplay();
}

void TCalculator::CreateDisplay() {
    DisplayArea = new QWidget(this);
    DisplayArea->setObjectName(QStringLiteral("DisplayPanel"));
    DisplayArea->setGeometry(Scaled(6, 6, 193, 29));
    // Presses on the display neither drag the window nor act as keys.
    DisplayArea->setAttribute(Qt::WA_NoMousePropagation);
    // Positions are relative to DisplayArea, which owns both labels as their parent.
    StatusLabel =
        new TCalcLabel(DisplayArea, QStringLiteral("StatusLabel"), QString(), Scaled(6, 6, 21, 17));
    DisplayLabel = new TCalcLabel(DisplayArea, QStringLiteral("DisplayLabel"), QString(),
                                  Scaled(26, 6, 159, 17));
    DisplayLabel->Alignment = Qt::AlignRight;
    for (TCalcLabel* text : {StatusLabel, DisplayLabel}) {
        text->Color = LookSettings.WindowColor;
        text->FontColor = LookSettings.EditColor;
        text->setFont(TextFont(15));
    }
}

// Builds the labels from the table, then wires them: character keys act on the press, while OK and
// Cancel complete on a release inside the label.
void TCalculator::CreateKeys() {
    for (const KeyLayout& layout : Keys) {
        TCalcLabel* key =
            AddKey(QString::fromLatin1(layout.Name), QString::fromUtf16(layout.Face),
                   QChar(layout.KeyChar),
                   Scaled(layout.Left, layout.Top, layout.Width, layout.Height), layout.Symbol);
        if (layout.KeyChar == 0)
            continue;
        key->OnMouseDown = [this, key] {
            // The engine may change the lit key during the action, so the pressed look is set
            // afterwards; set before, it could be taken away again while the button is still down.
            Act([this, key] { CalcEngine.HandleChar(key->KeyChar); });
            key->SetPressed(true);
        };
        key->OnMouseUp = [this, key] {
            key->SetPressed(false);
            // LitLabel must not go on naming a key that has just been shown normal.
            if (LitLabel == key)
                LitLabel = nullptr;
        };
    }
    // Both pointers are used without a check, so these names must stay in the Keys table.
    TCalcLabel* ok = Label(QStringLiteral("OKButton"));
    TCalcLabel* cancel = Label(QStringLiteral("CancelButton"));
    // OK reaches the engine twice: OkDown at the press and OkClick when the release completes the
    // click. A release elsewhere leaves it at OkDown.
    ok->OnMouseDown = [this, ok] {
        ok->SetPressed(true);
        Act([this] { CalcEngine.OkDown(); });
    };
    ok->OnClick = [this] { Act([this] { CalcEngine.OkClick(); }); };
    cancel->OnMouseDown = [cancel] { cancel->SetPressed(true); };
    cancel->OnClick = [this] { Act([this] { CalcEngine.CancelClick(); }); };
    // Their release also puts out whatever key the engine lit. The label calls this before
    // OnClick, so a key lit by the click itself is not affected.
    for (TCalcLabel* key : {ok, cancel}) {
        key->OnMouseUp = [this, key] {
            ReleaseLitKey();
            key->SetPressed(false);
        };
    }
}

TCalcLabel* TCalculator::AddKey(const QString& name, const QString& face, QChar keyChar,
                                QRect bounds, bool symbol) {
    auto* key = new TCalcLabel(this, name, face, bounds);
    key->KeyChar = keyChar;
    key->Color = LookSettings.WindowColor;
    key->FontColor = LookSettings.FontColor;
    key->setFont(symbol ? SymbolFont() : TextFont(13));
    // For searching only; the calculator owns the key as its parent widget.
    KeyLabels.push_back(key);
    return key;
}

// Gives null when no label has the name. The search includes nested children, so it also finds the
// two display labels.
TCalcLabel* TCalculator::Label(const QString& name) const {
    return findChild<TCalcLabel*>(name);
}

// The labels hold copies of the engine's texts, so this must follow each change in the engine. The
// event tells assistive tools that the display, whose text is its accessible name, reads
// differently.
void TCalculator::ShowDisplay() {
    DisplayLabel->Face = CalcEngine.DisplayText();
    StatusLabel->Face = CalcEngine.StatusText();
    DisplayLabel->update();
    StatusLabel->update();
    QAccessibleEvent changed(DisplayLabel, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

// The refresh is inside the guard and after the action: when the action throws, the display keeps
// its former text.
void TCalculator::Act(const std::function<void()>& action) {
    Guarded([&] {
        action();
        ShowDisplay();
    });
}

// Lights at most one key at a time, as the previous one goes out first. An empty face, or one that
// no key bears, leaves none lit. Whole faces are compared, so "C" finds neither "CM" nor "Cancel".
void TCalculator::Light(const QString& face) {
    ReleaseLitKey();
    if (face.isEmpty())
        return;
    for (TCalcLabel* key : KeyLabels) {
        if (key->Face == face) {
            key->SetPressed(true);
            LitLabel = key;
            return;
        }
    }
}

void TCalculator::ReleaseLitKey() {
    if (!LitLabel)
        return;
    LitLabel->SetPressed(false);
    LitLabel = nullptr;
}

// The display exactly as shown, trailing point and waiting operator included.
void TCalculator::Copy() {
    QGuiApplication::clipboard()->setText(DisplayLabel->Face);
}

void TCalculator::Paste() {
    Act([this] { CalcEngine.Paste(QGuiApplication::clipboard()->text()); });
}

// From the keyboard OK is a single step: OkClick runs without the OkDown that a mouse press sends
// first.
void TCalculator::OkKey() {
    Act([this] { CalcEngine.OkClick(); });
}

void TCalculator::EscapeKey() {
    Act([this] { CalcEngine.Escape(); });
}

void TCalculator::ClearKey() {
    Act([this] { CalcEngine.Clear(); });
}

// Keys acted on before the character handling. Modifiers must match exactly, unless AnyModifiers.
struct TCalculator::TKeyAction {
    int Key;
    Qt::KeyboardModifiers Modifiers;
    bool AnyModifiers;
    void (TCalculator::*Action)();
};

// Runs the first row that fits and tells whether there was one; on false the caller goes on to
// treat the key as typing. Shift+Enter works as OK because that row takes any modifiers, while
// Ctrl+Shift+C is not Copy, for Ctrl with Shift differs from Ctrl alone.
bool TCalculator::KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    static constexpr TKeyAction Actions[] = {
        {Qt::Key_Return, Qt::NoModifier, true, &TCalculator::OkKey},
        {Qt::Key_Enter, Qt::NoModifier, true, &TCalculator::OkKey},
        {Qt::Key_Escape, Qt::NoModifier, true, &TCalculator::EscapeKey},
        {Qt::Key_Delete, Qt::NoModifier, true, &TCalculator::ClearKey},
        {Qt::Key_Insert, Qt::ControlModifier, false, &TCalculator::Copy},
        {Qt::Key_Insert, Qt::ShiftModifier, false, &TCalculator::Paste},
        {Qt::Key_C, Qt::ControlModifier, false, &TCalculator::Copy},
        {Qt::Key_V, Qt::ControlModifier, false, &TCalculator::Paste},
        {Qt::Key_X, Qt::AltModifier, false, &TCalculator::OkKey},
        {Qt::Key_Y, Qt::ControlModifier, false, &TCalculator::ClearKey},
    };
    const Qt::KeyboardModifiers exact = ExactModifiers(modifiers);
    for (const TKeyAction& each : Actions) {
        if (each.Key == key && (each.AnyModifiers || each.Modifiers == exact)) {
            (this->*each.Action)();
            return true;
        }
    }
    return false;
}

// Alt with a key types nothing, as on the desktop the calculator was made for; Ctrl with Alt
// is AltGr there and still types.
void TCalculator::keyPressEvent(QKeyEvent* event) {
    // Accepted, and not passed to QDialog, whose own handling of Escape and Enter would bypass the
    // engine.
    event->accept();
    if (KeyDown(event->key(), event->modifiers()))
        return;
    const Qt::KeyboardModifiers exact = ExactModifiers(event->modifiers());
    if ((exact & Qt::AltModifier) && !(exact & Qt::ControlModifier))
        return;
    // Sends the same character 8 as the arrow key in the table, whatever text the event carries.
    if (event->key() == Qt::Key_Backspace) {
        Act([this] { CalcEngine.HandleChar(QChar(8)); });
        return;
    }
    const QString text = event->text();
    // An event may carry several characters; they go to the engine in order, with one refresh at
    // the end. A key without text, such as Shift alone, only refreshes the display.
    Act([this, &text] {
        for (QChar character : text)
            CalcEngine.HandleChar(character);
    });
}

// The release of any key puts the light out, not just of the one that caused it.
void TCalculator::keyReleaseEvent(QKeyEvent* event) {
    event->accept();
    ReleaseLitKey();
}

void TCalculator::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    setFocus();
    CalcEngine.Refresh();
    ShowDisplay();
}

// Draws the window from the outside in: a border in the background colour, the frame one pixel
// further in, then the frame around the display. That last one stays visible because the display
// labels lie inside their panel's edges.
void TCalculator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(LookSettings.WindowColor));
    FrameRect(painter, rect(), ToQColor(LookSettings.WindowColor));
    FrameRect(painter, rect().adjusted(1, 1, -1, -1), ToQColor(LookSettings.FrameColor));
    FrameRect(painter, DisplayArea->geometry(), ToQColor(LookSettings.FrameColor));
}

// Only the window's own background reaches here: keys and the display keep their presses.
void TCalculator::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // Of the modifiers only Ctrl, Shift and Alt prevent a drag.
    const bool plain =
        !(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier));
    if (event->button() != Qt::LeftButton || !plain)
        return;
    // A window cannot move itself where the compositor places windows; the window system
    // moves it instead.
    if (!ClientPlacesWindows() && windowHandle() && windowHandle()->startSystemMove())
        return;
    // Reached when the program places its own windows or the system move did not start. The offset
    // keeps the grabbed point under the pointer: with the window at (100, 200) and a press at
    // (130, 210) it is (30, 10), so a pointer at (150, 215) moves the window to (120, 205).
    Dragging = true;
    DragOffset = event->globalPosition().toPoint() - pos();
}

void TCalculator::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    // Dragging is set only by a press on the background, so other pointer movement leaves the
    // window in place.
    if (Dragging)
        move(event->globalPosition().toPoint() - DragOffset);
}

void TCalculator::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // Releasing another button during a drag does not end it.
    if (event->button() == Qt::LeftButton)
        Dragging = false;
}
