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
    // A NaN fails both range tests below and would reach the integer cast, which is undefined for
    // it.
    if (std::isnan(value))
        return 0;
    // A double holds both 32-bit limits exactly, which a float does not. So -2.7 gives -2, and
    // 3000000000 gives 2147483647.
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
    CaptionWidget = new XLabel(parent, left, top);
    CaptionWidget->Caption = caption.isEmpty() ? name : caption;
    CaptionWidget->resize(CaptionWidget->width(), CaptionWidget->height() + 1);
    CaptionWidget->OnDblClick = [this] { Undo(); };
    CaptionWidget->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int,
                                        int) { RightButton(button, shift); };

    NumberEdit = new XEdit(parent, left + CaptionWidget->width(), top);
    NumberEdit->Min = fieldMin == KnobBound ? knobMin : fieldMin;
    NumberEdit->Max = fieldMax == KnobBound ? knobMax : fieldMax;
    NumberEdit->OwnerValue = [this] { return Value; };
    NumberEdit->OnValueEntered = [this](float entered) { ValueEntered(entered); };
    NumberEdit->installEventFilter(this);

    CreateKnob(parent, left, top + NumberEdit->height() + 1, knobMin, knobMax);
    // Both controls speak for the row; the field is what the keyboard reaches.
    NumberEdit->setAccessibleName(CaptionWidget->Caption);
    Slider->setAccessibleName(CaptionWidget->Caption);
    RowWidth = Slider->width();
    RowHeight = NumberEdit->height() + Slider->height() + 1;
    CaptionWidget->resize(Slider->width(), CaptionWidget->height());
}

void XParamSlider::CreateKnob(QWidget* parent, int left, int top, double knobMin, double knobMax) {
    Slider = new XSlider(parent, left, top);
    Slider->Min = knobMin;
    Slider->Max = knobMax;
    Slider->AltMin = NumberEdit->Min;
    Slider->AltMax = NumberEdit->Max;
    if (knobMin > NumberEdit->Min)
        Slider->OverflowMarks |= XSlider::BelowRange;
    if (knobMax < NumberEdit->Max)
        Slider->OverflowMarks |= XSlider::AboveRange;
    Slider->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int, int) {
        RightButton(button, shift);
    };
    Slider->OnDragStart = [this] { DragStartValue = Value; };
    Slider->OnDragStep = [this](float newValue) { SetValue(newValue); };
    Slider->OnDragEnd = [this] { DragEnded(); };
}

XParamSlider::~XParamSlider() {
    delete Slider.data();
    delete NumberEdit.data();
    delete CaptionWidget.data();
}

void XParamSlider::ReadValue() {
    Value = float(Location.Read());
    if (OnRead)
        OnRead(*this);
    NumberEdit->ShowValue(Value);
    Slider->Value = Value;
    Slider->update();
}

void XParamSlider::WriteValue() {
    // Target refers to Value and Kept copies it, so OnWrite may change Value for its own use and
    // the destructor puts it back.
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
    NumberEdit->ShowValue(rounded);
    Slider->Value = rounded;
    Slider->update();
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
    Slider->Anchor = Slider->Value;
}

float XParamSlider::ResetTarget(Qt::KeyboardModifiers shift) const {
    const bool withShift = shift & Qt::ShiftModifier;
    const bool withAlt = shift & Qt::AltModifier;
    const double minimum = std::fabs(Slider->Min) <= 0.000001 ? 0.0 : Slider->Min;
    if (withShift && withAlt)
        return float(Slider->Max);
    if (withAlt)
        return float((minimum + Slider->Max) / 2);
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
    Slider->Anchor = Slider->Value;
}

// A drag from 20 over 35 to 50 leaves the single entry 20; one that returns to 20 leaves none.
void XParamSlider::DragEnded() {
    if (Value != DragStartValue)
        UndoList.Append(DragStartValue);
}

void XParamSlider::ValueEntered(float entered) {
    // Pushed even when the entered number equals Value; Push itself drops only a repeat of the top
    // entry.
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
    if (event->type() != opener || watched != NumberEdit.data())
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton ||
        !NumberEdit->rect().contains(mouse->position().toPoint()))
        return false;
    Guarded([this] { Modal::Current().RunCalculator(*NumberEdit); });
    return event->type() == QEvent::MouseButtonDblClick;
}

void XParamSlider::Rebind(XValueLocation newLocation) {
    Location = newLocation;
    // Earlier values belong to the old location and must not be written to the new one.
    UndoList.Clear();
    ReadValue();
}
