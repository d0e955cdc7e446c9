#include "interface/params/XParamButton.h"

#include "interface/controls/Painting.h"

XParamButton::XParamButton(const QString& Caption, QWidget* Parent, int Left, int Top)
    : XButton(Parent, Left, Top) {
    ParameterLook = true;
    setFont(ControlFont(LookSettings.FontSize - 1, true));
    this->Caption = Caption;
}

void XParamButton::ReadValue() {
    State = Offset >= 0 && ReadStoredValue(Base, Offset, ValueType) != OffValue;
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
    } ShowState{*this};
    StoreValue(Base, Offset, ValueType, State ? OnValue : OffValue);
    if (OnWrite)
        OnWrite(*this);
}

void XParamButton::SetState(bool NewState) {
    MarkModified(Multi, Synthesizer, NoModify);
    State = NewState;
    WriteValue();
    update();
}

void XParamButton::SetHighlight(bool Highlight) {
    Highlighted = Highlight;
    update();
}

void XParamButton::SetVisible(bool Visible, bool Companion) {
    if (!Companion)
        setVisible(Visible);
}

void XParamButton::Rebind(std::uint8_t* NewBase, XMulti* NewMulti) {
    Base = NewBase;
    Multi = NewMulti;
    ReadValue();
    update();
}
