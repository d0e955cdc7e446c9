#pragma once

#include "interface/controls/XButton.h"
#include "interface/params/IParam.h"
#include "interface/params/XParam.h"

#include <cstdint>
#include <functional>

struct XMulti;
class XSynthesizer;

// An on/off parameter on a button that latches with each click (the right release clicks too).
// Any stored value but OffValue reads as on; on writes OnValue. It has no undo and no reset.
class XParamButton : public XButton, public IParam, public IBinder {
public:
    using TEvent = std::function<void(XParamButton&)>;

    // The button belongs to Parent, the container of the row.
    XParamButton(const QString& Caption, QWidget* Parent, int Left, int Top);

    XSynthesizer* Synthesizer = nullptr;
    std::int32_t ControllerNumber = 0;
    std::int32_t Offset = -1;
    std::int32_t GroupNumber = 0;
    bool Open = true;
    bool Grouped = false;
    bool State = false;
    bool NoModify = false;
    std::int32_t OffValue = 0;
    std::int32_t OnValue = -1;
    std::uint8_t ValueType = ValueTypeInt32;
    XMulti* Multi = nullptr;
    std::uint8_t* Base = nullptr;
    TEvent OnRead;
    TEvent OnWrite;

    virtual void ReadValue();
    virtual void WriteValue();
    // The entry point of every change: marks the bank, takes the state and writes it.
    void SetState(bool NewState);

    bool GetOpen() const override { return Open; }
    void SetOpen(bool NewOpen) override { Open = NewOpen; }
    bool GetHighlight() const override { return Highlighted; }
    void SetHighlight(bool Highlight) override;
    bool GetGrouped() const override { return Grouped; }
    void SetGrouped(bool NewGrouped) override { Grouped = NewGrouped; }
    std::int32_t GetGroupNumber() const override { return GroupNumber; }
    void SetGroupNumber(std::int32_t NewGroupNumber) override { GroupNumber = NewGroupNumber; }
    std::int32_t GetTop() const override { return y(); }
    bool GetVisible() const override { return !isHidden(); }
    void SetVisible(bool Visible, bool Companion) override;
    void Repaint() override { update(); }

    void Rebind(std::uint8_t* NewBase, XMulti* NewMulti) override;
    std::int32_t GetControllerNumber() const override { return ControllerNumber; }
    void ApplyControlChange(std::uint8_t Data) override { SetState(Data != 0); }

protected:
    void SwitchChanged(bool NewActive) override { SetState(NewActive); }
};
