#pragma once

#include "interface/controls/IParam.h"
#include "interface/controls/XEdit.h"
#include "interface/controls/XLabel.h"
#include "interface/controls/XSlider.h"
#include "interface/params/XParam.h"
#include "interface/params/XUndoList.h"

#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>

class QWidget;

// A numeric parameter on a caption, a number field and a knob. Value is in the knob's scale and
// always a whole number once set, since both storage types are integers.
class XParamSlider : public XParam, public IParam, public IBinder {
public:
    using TEvent = std::function<void(XParamSlider&)>;
    // A field bound of this value stands for the knob's own bound.
    static constexpr double KnobBound = 1000000000.0;

    XParamSlider(QObject* owner, const QString& name, QWidget* parent, int left, int top,
                 double knobMin, double knobMax, double fieldMin, double fieldMax,
                 const QString& caption);
    ~XParamSlider() override;

    bool NoModify = false;
    float Value = 0;
    float DragStartValue = 0;
    float ResetValue = 0;

private:
    // The controls sit in the row's container; the binder frees them unless the container went
    // first.
    QPointer<XEdit> NumberEdit;
    QPointer<XSlider> Slider;
    QPointer<XLabel> CaptionWidget;

public:
    XUndoList<float> UndoList;
    std::int32_t RowWidth = 0;
    std::int32_t RowHeight = 0;
    TEvent OnRead;
    TEvent OnWrite;

    XEdit& NumericField() const { return *NumberEdit; }
    XSlider& Knob() const { return *Slider; }
    XLabel& CaptionLabel() const { return *CaptionWidget; }

    virtual void ReadValue();
    // Stores Value truncated toward zero and calls OnWrite; Value is as before afterwards, also
    // when OnWrite fails.
    virtual void WriteValue();
    // The entry point of every change: rounds halves to even, marks the bank, shows, writes.
    void SetValue(float newValue);
    void PushUndo();
    void Undo();

    void Rebind(XValueLocation newLocation) override;
    std::int32_t GetControllerNumber() const override { return ControllerNumber; }
    void ApplyControlChange(std::uint8_t data) override { SetValue(data); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateKnob(QWidget* parent, int left, int top, double knobMin, double knobMax);
    void RightButton(Qt::MouseButton button, Qt::KeyboardModifiers shift);
    float ResetTarget(Qt::KeyboardModifiers shift) const;
    void DragEnded();
    void ValueEntered(float entered);
};
