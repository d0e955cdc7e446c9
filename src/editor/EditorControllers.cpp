#include "controllerswindow/TControllersForm.h"
#include "editor/TControllerDesk.h"
#include "editor/TEditorForm.h"
#include "editor/XEditorMidi.h"
#include "explore/TExploreForm.h"
#include "explore/TMorphPad.h"
#include "interface/params/XParam.h"
#include "interface/params/XParamButton.h"
#include "interface/params/XParamCombo.h"
#include "interface/params/XParamSlider.h"
#include "model/ParameterTable.h"

#include <QWidget>
#include <vector>

namespace {

// The controls a row shows on the page: the ones a press picks it by, and the ones a screen
// reader describes.
std::vector<QWidget*> RowControls(IParam* param) {
    if (auto* slider = dynamic_cast<XParamSlider*>(param))
        return {&slider->Knob(), &slider->NumericField(), &slider->CaptionLabel()};
    if (auto* combo = dynamic_cast<XParamCombo*>(param))
        return {&combo->ListControl()};
    if (auto* button = dynamic_cast<XParamButton*>(param))
        return {button};
    return {};
}

} // namespace

void TEditorForm::BuildControllers() {
    TControllerDesk::TView view;
    view.Window = this;
    view.Value = [this](int byte) { return ControlledValue(byte); };
    view.Apply = [this](int byte, int value) { ApplyRowValue(byte, value); };
    view.RowOf = [this](QWidget* widget) { return RowOfWidget(widget); };
    view.Describe = [this](int byte, const QString& text) { DescribeRow(byte, text); };
    view.SendEditBuffer = [this] {
        if (!HoldSend())
            MidiSide->SendDump(*SelectedPatch, EditBufferNumber);
    };
    view.GestureEnded = [this] { EditHistory->CommitStep(); };
    ControllerDesk =
        std::make_unique<TControllerDesk>(std::move(view), Registry, MidiSide->ThruCapture());
    // A transfer owns the synthesizer meanwhile; the controller's messages are dropped.
    MidiSide->OnThruControlChange = [this](const ShortMessage& message) {
        if (!Busy())
            ControllerDesk->Receive(message.Status() & 0x0F, message.Data1(), message.Data2());
    };
}

TControllersForm& TEditorForm::OpenControllers() {
    return ControllerDesk->OpenWindow();
}

IParam* TEditorForm::BinderOfByte(int byte) const {
    const std::span<const XParameterRow> rows = ParameterTable();
    for (std::size_t index = 0; index < rows.size() && index < RegisteredParams.size(); ++index) {
        if (rows[index].Byte == byte && byte >= 0)
            return RegisteredParams[index];
    }
    return nullptr;
}

int TEditorForm::RowOfWidget(const QWidget* widget) const {
    const std::span<const XParameterRow> rows = ParameterTable();
    for (std::size_t index = 0; index < rows.size() && index < RegisteredParams.size(); ++index) {
        if (rows[index].Byte < 0)
            continue;
        for (const QWidget* control : RowControls(RegisteredParams[index])) {
            if (control == widget || control->isAncestorOf(widget))
                return rows[index].Byte;
        }
    }
    return -1;
}

void TEditorForm::DescribeRow(int byte, const QString& text) {
    for (QWidget* control : RowControls(BinderOfByte(byte)))
        control->setAccessibleDescription(text);
}

// A morph axis has a place only while the Explore window is open.
int TEditorForm::ControlledValue(int byte) const {
    if (!IsMorphAxis(byte))
        return int(SelectedPatch->Data.at(std::size_t(byte)));
    if (!Explore || !Explore->isVisible())
        return -1;
    return byte == MorphAxisX ? Explore->Pad().X() : Explore->Pad().Y();
}

// The ordinary change of the row's control: it shows, marks the bank and sends, as a knob
// turned on screen does. A morph axis moves the pad's point, which the pad reports as a move.
void TEditorForm::ApplyRowValue(int byte, int value) {
    if (IsMorphAxis(byte)) {
        TMorphPad& pad = Explore->Pad();
        pad.SetPoint(byte == MorphAxisX ? value : pad.X(), byte == MorphAxisY ? value : pad.Y());
        return;
    }
    if (auto* binder = dynamic_cast<IBinder*>(BinderOfByte(byte)))
        binder->ApplyControlChange(std::uint8_t(value));
}
