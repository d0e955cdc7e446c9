#include "interface/params/XParamButton.h"

#include "interface/controls/Painting.h"

XParamButton::XParamButton(const QString& caption, QWidget* parent, int left, int top)
    : XButton(parent, left, top) {
    ParameterLook = true;
    setFont(ControlFont(LookSettings.FontSize - 1, true));
    this->Caption = caption;
}

void XParamButton::ReadValue() {
    State = !Location.Empty() && Location.Read() != OffValue;
    if (OnRead)
        OnRead(*this);
    Active = State;
}

// The record holds the state before OnWrite runs, so the button takes it on even when OnWrite
// fails; otherwise the switch would show the old state over the new value.
void XParamButton::WriteValue() {
    struct TShowState {
        XParamButton& Button;
        ~TShowState() { Button.Active = Button.State; }
    } showState{*this};
    Location.Store(State ? OnValue : OffValue);
    if (OnWrite)
        OnWrite(*this);
}

void XParamButton::SetState(bool newState) {
    MarkModified(Model, NoModify);
    State = newState;
    WriteValue();
    update();
}

void XParamButton::Rebind(XValueLocation newLocation) {
    Location = newLocation;
    ReadValue();
    update();
}
