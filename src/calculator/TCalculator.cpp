#include "calculator/TCalculator.h"

#include "interface/ErrorGuard.h"
#include "interface/LookSettings.h"
#include "interface/controls/Painting.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

std::function<int(TCalculator&)> TCalculator::ModalRunner = [](TCalculator& Calculator) {
    return Calculator.exec();
};

namespace {

struct KeyLayout {
    const char* Name;
    const char16_t* Face;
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

QRect Scaled(int Left, int Top, int Width, int Height) {
    return QRect(ScaledSize(Left), ScaledSize(Top), ScaledSize(Width), ScaledSize(Height));
}

QFont TextFont(int PixelSize) {
    QFont Font(LookSettings.FontName);
    Font.setPixelSize(ScaledSize(PixelSize));
    Font.setBold(true);
    return Font;
}

// The radical and the arrow need a font that has them; their size does not scale.
QFont SymbolFont() {
    QFont Font;
    Font.setFamilies({QStringLiteral("Segoe UI Symbol"), QStringLiteral("DejaVu Sans")});
    Font.setPixelSize(13);
    Font.setBold(true);
    return Font;
}

Qt::KeyboardModifiers ExactModifiers(Qt::KeyboardModifiers Modifiers) {
    return Modifiers &
           (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

} // namespace

TCalculator::TCalculator(double StartValue, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::FramelessWindowHint), engine(StartValue) {
    setObjectName(QStringLiteral("Calculator"));
    setFixedSize(ScaledSize(205), ScaledSize(265));
    setFocusPolicy(Qt::StrongFocus);
    CreateDisplay();
    CreateKeys();
    engine.OnLight = [this](const QString& Face) { Light(Face); };
    engine.OnClose = [this](bool Ok) { done(Ok ? Accepted : Rejected); };
    engine.Refresh();
    ShowDisplay();
}

void TCalculator::CreateDisplay() {
    displayPanel = new QWidget(this);
    displayPanel->setObjectName(QStringLiteral("DisplayPanel"));
    displayPanel->setGeometry(Scaled(6, 6, 193, 29));
    // Presses on the display neither drag the window nor act as keys.
    displayPanel->setAttribute(Qt::WA_NoMousePropagation);
    statusLabel = new TCalcLabel(displayPanel, QStringLiteral("StatusLabel"), QString(),
                                 Scaled(6, 6, 21, 17));
    displayLabel = new TCalcLabel(displayPanel, QStringLiteral("DisplayLabel"), QString(),
                                  Scaled(26, 6, 159, 17));
    displayLabel->Alignment = Qt::AlignRight;
    for (TCalcLabel* Text : {statusLabel, displayLabel}) {
        Text->Color = LookSettings.WindowColor;
        Text->FontColor = LookSettings.EditColor;
        Text->setFont(TextFont(15));
    }
}

void TCalculator::CreateKeys() {
    for (const KeyLayout& Layout : Keys) {
        TCalcLabel* Key =
            AddKey(QString::fromLatin1(Layout.Name), QString::fromUtf16(Layout.Face),
                   QChar(Layout.KeyChar),
                   Scaled(Layout.Left, Layout.Top, Layout.Width, Layout.Height), Layout.Symbol);
        if (Layout.KeyChar == 0)
            continue;
        Key->OnMouseDown = [this, Key] {
            Act([this, Key] { engine.HandleChar(Key->KeyChar); });
            Key->SetPressed(true);
        };
        Key->OnMouseUp = [this, Key] {
            Key->SetPressed(false);
            if (litKey == Key)
                litKey = nullptr;
        };
    }
    TCalcLabel* Ok = Label(QStringLiteral("OKButton"));
    TCalcLabel* Cancel = Label(QStringLiteral("CancelButton"));
    Ok->OnMouseDown = [this, Ok] {
        Ok->SetPressed(true);
        Act([this] { engine.OkDown(); });
    };
    Ok->OnClick = [this] { Act([this] { engine.OkClick(); }); };
    Cancel->OnMouseDown = [Cancel] { Cancel->SetPressed(true); };
    Cancel->OnClick = [this] { Act([this] { engine.CancelClick(); }); };
    for (TCalcLabel* Key : {Ok, Cancel}) {
        Key->OnMouseUp = [this, Key] {
            ReleaseLitKey();
            Key->SetPressed(false);
        };
    }
}

TCalcLabel* TCalculator::AddKey(const QString& Name, const QString& Face, QChar KeyChar,
                                QRect Bounds, bool Symbol) {
    auto* Key = new TCalcLabel(this, Name, Face, Bounds);
    Key->KeyChar = KeyChar;
    Key->Color = LookSettings.WindowColor;
    Key->FontColor = LookSettings.FontColor;
    Key->setFont(Symbol ? SymbolFont() : TextFont(13));
    keys.push_back(Key);
    return Key;
}

TCalcLabel* TCalculator::Label(const QString& Name) const {
    return findChild<TCalcLabel*>(Name);
}

void TCalculator::ShowDisplay() {
    displayLabel->Face = engine.DisplayText();
    statusLabel->Face = engine.StatusText();
    displayLabel->update();
    statusLabel->update();
}

void TCalculator::Act(const std::function<void()>& Action) {
    Guarded([&] {
        Action();
        ShowDisplay();
    });
}

void TCalculator::Light(const QString& Face) {
    ReleaseLitKey();
    if (Face.isEmpty())
        return;
    for (TCalcLabel* Key : keys) {
        if (Key->Face == Face) {
            Key->SetPressed(true);
            litKey = Key;
            return;
        }
    }
}

void TCalculator::ReleaseLitKey() {
    if (!litKey)
        return;
    litKey->SetPressed(false);
    litKey = nullptr;
}

// The display exactly as shown, trailing point and waiting operator included.
void TCalculator::Copy() {
    QGuiApplication::clipboard()->setText(displayLabel->Face);
}

void TCalculator::Paste() {
    Act([this] { engine.Paste(QGuiApplication::clipboard()->text()); });
}

void TCalculator::OkKey() {
    Act([this] { engine.OkClick(); });
}

void TCalculator::EscapeKey() {
    Act([this] { engine.Escape(); });
}

void TCalculator::ClearKey() {
    Act([this] { engine.Clear(); });
}

// Keys acted on before the character handling. Modifiers must match exactly, unless AnyModifiers.
struct TCalculator::TKeyAction {
    int Key;
    Qt::KeyboardModifiers Modifiers;
    bool AnyModifiers;
    void (TCalculator::*Action)();
};

bool TCalculator::KeyDown(int Key, Qt::KeyboardModifiers Modifiers) {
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
    const Qt::KeyboardModifiers Exact = ExactModifiers(Modifiers);
    for (const TKeyAction& Each : Actions) {
        if (Each.Key == Key && (Each.AnyModifiers || Each.Modifiers == Exact)) {
            (this->*Each.Action)();
            return true;
        }
    }
    return false;
}

// Alt with a key types nothing, as on the desktop the calculator was made for; Ctrl with Alt
// is AltGr there and still types.
void TCalculator::keyPressEvent(QKeyEvent* Event) {
    Event->accept();
    if (KeyDown(Event->key(), Event->modifiers()))
        return;
    const Qt::KeyboardModifiers Exact = ExactModifiers(Event->modifiers());
    if ((Exact & Qt::AltModifier) && !(Exact & Qt::ControlModifier))
        return;
    if (Event->key() == Qt::Key_Backspace) {
        Act([this] { engine.HandleChar(QChar(8)); });
        return;
    }
    const QString Text = Event->text();
    Act([this, &Text] {
        for (QChar Character : Text)
            engine.HandleChar(Character);
    });
}

void TCalculator::keyReleaseEvent(QKeyEvent* Event) {
    Event->accept();
    ReleaseLitKey();
}

void TCalculator::showEvent(QShowEvent* Event) {
    QDialog::showEvent(Event);
    setFocus();
    engine.Refresh();
    ShowDisplay();
}

void TCalculator::paintEvent(QPaintEvent*) {
    QPainter Painter(this);
    Painter.fillRect(rect(), ToQColor(LookSettings.WindowColor));
    FrameRect(Painter, rect(), ToQColor(LookSettings.WindowColor));
    FrameRect(Painter, rect().adjusted(1, 1, -1, -1), ToQColor(LookSettings.FrameColor));
    FrameRect(Painter, displayPanel->geometry(), ToQColor(LookSettings.FrameColor));
}

// Only the window's own background reaches here: keys and the display keep their presses.
void TCalculator::mousePressEvent(QMouseEvent* Event) {
    Event->accept();
    const bool Plain =
        !(Event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier));
    if (Event->button() != Qt::LeftButton || !Plain)
        return;
    dragging = true;
    dragOffset = Event->globalPosition().toPoint() - pos();
}

void TCalculator::mouseMoveEvent(QMouseEvent* Event) {
    Event->accept();
    if (dragging)
        move(Event->globalPosition().toPoint() - dragOffset);
}

void TCalculator::mouseReleaseEvent(QMouseEvent* Event) {
    Event->accept();
    if (Event->button() == Qt::LeftButton)
        dragging = false;
}
