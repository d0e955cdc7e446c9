#include "interface/params/XParamSlider.h"

#include "interface/controls/Painting.h"
#include "interface/controls/XEdit.h"
#include "interface/controls/XLabel.h"
#include "interface/controls/XSlider.h"
#include "interface/services/ErrorGuard.h"
#include "interface/services/LookSettings.h"
#include "interface/services/Modal.h"

#include <QEvent>
#include <QMouseEvent>
#include <cmath>
#include <limits>

namespace {

// Truncation toward zero that stays defined for values beyond 32 bits and for a NaN, which a
// knob of no width or a calculation in OnRead could hand over.
std::int32_t TruncatedValue(float value) {
    if (std::isnan(value))
        return 0;
    const double truncated = std::trunc(double(value));
    if (truncated <= double(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (truncated >= double(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return std::int32_t(truncated);
}

} // namespace

XParamSlider::XParamSlider(QObject* owner, const QString& name, QWidget* parent, int left, int top,
                           double knobMin, double knobMax, double fieldMin, double fieldMax,
                           const QString& caption)
    : XParam(owner) {
    setObjectName(name);
    captionLabel = new XLabel(parent, left, top);
    captionLabel->Caption = caption.isEmpty() ? name : caption;
    captionLabel->resize(captionLabel->width(), captionLabel->height() + 1);
    captionLabel->OnDblClick = [this] { Undo(); };
    captionLabel->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int,
                                       int) { RightButton(button, shift); };

    numericField = new XEdit(parent, left + captionLabel->width(), top);
    numericField->Min = fieldMin == KnobBound ? knobMin : fieldMin;
    numericField->Max = fieldMax == KnobBound ? knobMax : fieldMax;
    numericField->OwnerValue = [this] { return Value; };
    numericField->OnValueEntered = [this](float entered) { ValueEntered(entered); };
    numericField->installEventFilter(this);

    CreateKnob(parent, left, top + numericField->height() + 1, knobMin, knobMax);
    // Both controls speak for the row; the field is what the keyboard reaches.
    numericField->setAccessibleName(captionLabel->Caption);
    knob->setAccessibleName(captionLabel->Caption);
    RowWidth = knob->width();
    RowHeight = numericField->height() + knob->height() + 1;
    captionLabel->resize(knob->width(), captionLabel->height());
}

void XParamSlider::CreateKnob(QWidget* parent, int left, int top, double knobMin, double knobMax) {
    knob = new XSlider(parent, left, top);
    knob->Min = knobMin;
    knob->Max = knobMax;
    knob->AltMin = numericField->Min;
    knob->AltMax = numericField->Max;
    if (knobMin > numericField->Min)
        knob->OverflowMarks |= XSlider::BelowRange;
    if (knobMax < numericField->Max)
        knob->OverflowMarks |= XSlider::AboveRange;
    knob->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int, int) {
        RightButton(button, shift);
    };
    knob->OnDragStart = [this] { DragStartValue = Value; };
    knob->OnDragStep = [this](float newValue) { SetValue(newValue); };
    knob->OnDragEnd = [this] { DragEnded(); };
}

XParamSlider::~XParamSlider() {
    delete knob.data();
    delete numericField.data();
    delete captionLabel.data();
}

void XParamSlider::ReadValue() {
    Value = float(Location.Read());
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
    } restore{Value, Value};
    Location.Store(TruncatedValue(Value));
    if (OnWrite)
        OnWrite(*this);
}

void XParamSlider::SetValue(float newValue) {
    const float rounded = std::nearbyint(newValue);
    MarkModified(Model, NoModify);
    Value = rounded;
    numericField->ShowValue(rounded);
    knob->Value = rounded;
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

float XParamSlider::ResetTarget(Qt::KeyboardModifiers shift) const {
    const bool withShift = shift & Qt::ShiftModifier;
    const bool withAlt = shift & Qt::AltModifier;
    const double minimum = std::fabs(knob->Min) <= 0.000001 ? 0.0 : knob->Min;
    if (withShift && withAlt)
        return float(knob->Max);
    if (withAlt)
        return float((minimum + knob->Max) / 2);
    if (withShift)
        return float(minimum);
    return ResetValue;
}

void XParamSlider::RightButton(Qt::MouseButton button, Qt::KeyboardModifiers shift) {
    if (button != Qt::RightButton)
        return;
    if (shift & Qt::ControlModifier) {
        Undo();
        return;
    }
    const float target = ResetTarget(shift);
    if (Value != target)
        PushUndo();
    SetValue(target);
    knob->Anchor = knob->Value;
}

void XParamSlider::DragEnded() {
    if (Value != DragStartValue)
        UndoList.Append(DragStartValue);
}

void XParamSlider::ValueEntered(float entered) {
    PushUndo();
    SetValue(entered);
}

// Touch screens have no easy double click, so there a plain click opens the calculator. A click
// ends with the release inside the field; a press that wanders off opens nothing. The double
// click is kept from the field, which would otherwise select a word under the calculator.
// The event type is tested first: while the field is being destroyed it is no longer an XEdit,
// and even comparing the guarded pointer would cast it.
bool XParamSlider::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type opener =
        LookSettings.TouchScreen ? QEvent::MouseButtonRelease : QEvent::MouseButtonDblClick;
    if (event->type() != opener || watched != numericField.data())
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton ||
        !numericField->rect().contains(mouse->position().toPoint()))
        return false;
    Guarded([this] { Modal::Current().RunCalculator(*numericField); });
    return event->type() == QEvent::MouseButtonDblClick;
}

void XParamSlider::Rebind(XValueLocation newLocation) {
    Location = newLocation;
    UndoList.Clear();
    ReadValue();
}
