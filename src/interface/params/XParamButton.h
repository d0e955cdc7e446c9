#pragma once

#include "interface/controls/IParam.h"
#include "interface/controls/XButton.h"
#include "interface/params/XParam.h"

#include <cstdint>
#include <functional>

// An on/off parameter on a button that latches with each click (the right release clicks too).
// Any stored value but OffValue reads as on; on writes OnValue. It has no undo and no reset.
class XParamButton : public XButton, public IParam, public IBinder {
public:
    using TEvent = std::function<void(XParamButton&)>;

    // The button belongs to Parent, the container of the row.
    XParamButton(const QString& caption, QWidget* parent, int left, int top);

    std::int32_t ControllerNumber = 0;
    // As in XParam: the field's byte position, -1 without a value location.
    std::int32_t Offset = -1;
    bool State = false;
    bool NoModify = false;
    std::int32_t OffValue = 0;
    std::int32_t OnValue = -1;
    IModelHost* Model = nullptr;
    // Where the state is read and stored, in the width of the field's type.
    XValueLocation Location;
    TEvent OnRead;
    TEvent OnWrite;

    virtual void ReadValue();
    virtual void WriteValue();
    // The entry point of every change: marks the bank, takes the state and writes it.
    void SetState(bool newState);

    void Rebind(XValueLocation newLocation) override;
    std::int32_t GetControllerNumber() const override { return ControllerNumber; }
    void ApplyControlChange(std::uint8_t controlValue) override { SetState(controlValue != 0); }

protected:
    void SwitchChanged(bool newActive) override { SetState(newActive); }
};
