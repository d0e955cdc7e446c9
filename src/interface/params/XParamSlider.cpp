#include "interface/params/XParamSlider.h"

#include "interface/ErrorGuard.h"
#include "interface/LookSettings.h"
#include "interface/Modal.h"
#include "interface/controls/Painting.h"
#include "interface/controls/XEdit.h"
#include "interface/controls/XLabel.h"
#include "interface/controls/XSlider.h"

#include <QEvent>
#include <QMouseEvent>
#include <cmath>
#include <limits>

namespace {

// Truncation toward zero that stays defined for values beyond 32 bits and for a NaN, which a
// knob of no width or a calculation in OnRead could hand over.
std::int32_t TruncatedValue(float Value) {
    if (std::isnan(Value))
        return 0;
    const double Truncated = std::trunc(double(Value));
    if (Truncated <= double(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (Truncated >= double(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return std::int32_t(Truncated);
}

void PaintFieldBackground(XEdit& Field, TColor Color) {
    Field.Color = Color;
    QPalette Palette = Field.palette();
    Palette.setColor(QPalette::Base, ToQColor(Color));
    Field.setPalette(Palette);
}

} // namespace

XParamSlider::XParamSlider(QObject* Owner, const QString& Name, QWidget* Parent, int Left, int Top,
                           double KnobMin, double KnobMax, double FieldMin, double FieldMax,
                           const QString& Caption)
    : XParam(Owner) {
    setObjectName(Name);
    captionLabel = new XLabel(Parent, Left, Top);
    captionLabel->Caption = Caption.isEmpty() ? Name : Caption;
    captionLabel->resize(captionLabel->width(), captionLabel->height() + 1);
    captionLabel->OnDblClick = [this] { Undo(); };
    captionLabel->OnMouseDown = [this](Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int,
                                       int) { RightButton(Button, Shift); };

    numericField = new XEdit(Parent, Left + captionLabel->width(), Top);
    numericField->Min = FieldMin == KnobBound ? KnobMin : FieldMin;
    numericField->Max = FieldMax == KnobBound ? KnobMax : FieldMax;
    numericField->OwnerValue = [this] { return Value; };
    numericField->OnValueEntered = [this](float Entered) { ValueEntered(Entered); };
    numericField->installEventFilter(this);

    CreateKnob(Parent, Left, Top + numericField->height() + 1, KnobMin, KnobMax);
    RowWidth = knob->width();
    RowHeight = numericField->height() + knob->height() + 1;
    captionLabel->resize(knob->width(), captionLabel->height());
}

void XParamSlider::CreateKnob(QWidget* Parent, int Left, int Top, double KnobMin, double KnobMax) {
    knob = new XSlider(Parent, Left, Top);
    knob->Min = KnobMin;
    knob->Max = KnobMax;
    knob->AltMin = numericField->Min;
    knob->AltMax = numericField->Max;
    if (KnobMin > numericField->Min)
        knob->OverflowMarks |= XSlider::BelowRange;
    if (KnobMax < numericField->Max)
        knob->OverflowMarks |= XSlider::AboveRange;
    knob->OnMouseDown = [this](Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int, int) {
        RightButton(Button, Shift);
    };
    knob->OnDragStart = [this] { DragStartValue = Value; };
    knob->OnDragStep = [this](float NewValue) { SetValue(NewValue); };
    knob->OnDragEnd = [this] { DragEnded(); };
}

XParamSlider::~XParamSlider() {
    delete knob.data();
    delete numericField.data();
    delete captionLabel.data();
}

void XParamSlider::ReadValue() {
    Value = float(ReadStoredValue(Base, Offset, ValueType));
    if (OnRead)
        OnRead(*this);
    numericField->ShowValue(Value);
    knob->Value = Value;
    knob->update();
}

void XParamSlider::WriteValue() {
    struct TRestore {
        float& Target;
        float Kept;
        ~TRestore() { Target = Kept; }
    } Restore{Value, Value};
    StoreValue(Base, Offset, ValueType, TruncatedValue(Value));
    if (OnWrite)
        OnWrite(*this);
}

void XParamSlider::SetValue(float NewValue) {
    const float Rounded = std::nearbyint(NewValue);
    MarkModified(Multi, Synthesizer, NoModify);
    Value = Rounded;
    numericField->ShowValue(Rounded);
    knob->Value = Rounded;
    knob->update();
    WriteValue();
}

void XParamSlider::PushUndo() {
    UndoList.Push(Value);
}

void XParamSlider::Undo() {
    if (UndoList.Empty())
        return;
    SetValue(UndoList.Top());
    UndoList.Pop();
    knob->Anchor = knob->Value;
}

float XParamSlider::ResetTarget(Qt::KeyboardModifiers Shift) const {
    const bool WithShift = Shift & Qt::ShiftModifier;
    const bool WithAlt = Shift & Qt::AltModifier;
    const double Minimum = std::fabs(knob->Min) <= 0.000001 ? 0.0 : knob->Min;
    if (WithShift && WithAlt)
        return float(knob->Max);
    if (WithAlt)
        return float((Minimum + knob->Max) / 2);
    if (WithShift)
        return float(Minimum);
    return ResetValue;
}

void XParamSlider::RightButton(Qt::MouseButton Button, Qt::KeyboardModifiers Shift) {
    if (Button != Qt::RightButton)
        return;
    if (Shift & Qt::ControlModifier) {
        Undo();
        return;
    }
    const float Target = ResetTarget(Shift);
    if (Value != Target)
        PushUndo();
    SetValue(Target);
    knob->Anchor = knob->Value;
}

void XParamSlider::DragEnded() {
    if (Value != DragStartValue)
        UndoList.Append(DragStartValue);
}

void XParamSlider::ValueEntered(float Entered) {
    PushUndo();
    SetValue(Entered);
}

// Touch screens have no easy double click, so there a plain click opens the calculator. A click
// ends with the release inside the field; a press that wanders off opens nothing. The double
// click is kept from the field, which would otherwise select a word under the calculator.
// The event type is tested first: while the field is being destroyed it is no longer an XEdit,
// and even comparing the guarded pointer would cast it.
bool XParamSlider::eventFilter(QObject* Watched, QEvent* Event) {
    const QEvent::Type Opener =
        LookSettings.TouchScreen ? QEvent::MouseButtonRelease : QEvent::MouseButtonDblClick;
    if (Event->type() != Opener || Watched != numericField.data())
        return false;
    const auto* Mouse = static_cast<QMouseEvent*>(Event);
    if (Mouse->button() != Qt::LeftButton ||
        !numericField->rect().contains(Mouse->position().toPoint()))
        return false;
    Guarded([this] { Modal::Current().RunCalculator(*numericField); });
    return Event->type() == QEvent::MouseButtonDblClick;
}

void XParamSlider::SetHighlight(bool NewHighlight) {
    Highlight = NewHighlight;
    knob->Highlighted = NewHighlight;
    const TColor Background = NewHighlight ? LookSettings.KnobColor : LookSettings.WindowColor;
    captionLabel->Color = Background;
    PaintFieldBackground(*numericField, Background);
    Repaint();
}

std::int32_t XParamSlider::GetTop() const {
    return captionLabel->y();
}

bool XParamSlider::GetVisible() const {
    return !knob->isHidden();
}

void XParamSlider::SetVisible(bool Visible, bool Companion) {
    if (Companion)
        return;
    captionLabel->setVisible(Visible);
    numericField->setVisible(Visible);
    knob->setVisible(Visible);
}

void XParamSlider::Repaint() {
    captionLabel->update();
    numericField->update();
    knob->update();
}

void XParamSlider::Rebind(std::uint8_t* NewBase, XMulti* NewMulti) {
    Base = NewBase;
    Multi = NewMulti;
    UndoList.Clear();
    ReadValue();
}
