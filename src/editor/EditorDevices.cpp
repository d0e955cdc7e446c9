#include "editor/TEditorForm.h"
#include "editor/XEditorMidi.h"
#include "interface/params/XParamCombo.h"
#include "interface/services/ErrorGuard.h"
#include "midi/TMidiInput.h"
#include "midi/TMidiWatch.h"
#include "model/XSynthesizer.h"
#include "msgbox/TMsgBox.h"

namespace {

const QString ServerGoneText = QStringLiteral(
    "The JACK server has gone, and MIDI is closed. The chosen devices connect again once a "
    "server is back.");

} // namespace

// A service without a watch never reports, so its lists are read again whenever one drops down.
void TEditorForm::WatchDevices() {
    const std::shared_ptr<MidiService>& service = MidiSide->InputPort().ServiceUsed();
    if (!service->Watches()) {
        for (const auto& [port, row] : DeviceRows)
            row->ListControl().OnDropDown = [this] { Guarded([this] { FollowDevices(); }); };
    }
    DeviceWatch = std::make_unique<TMidiWatch>(service);
    connect(DeviceWatch.get(), &TMidiWatch::DevicesChanged, this,
            [this] { Guarded([this] { FollowDevices(); }); });
    connect(DeviceWatch.get(), &TMidiWatch::ServerGone, this,
            [this] { Guarded([this] { MidiServerGone(); }); });
}

void TEditorForm::FollowDevices() {
    MidiSide->FollowDevices();
    ShowDeviceChoices();
}

// The box comes last, so that the window already shows the closed ports while it is up.
void TEditorForm::MidiServerGone() {
    MidiSide->CloseAll();
    FollowDevices();
    ShowError(ServerGoneText);
}

void TEditorForm::ShowDeviceChoices() {
    for (const auto& [port, row] : DeviceRows) {
        Synthesizer->SetDeviceSetting(port, MidiSide->ChosenPosition(port));
        row->ReplaceItems(MidiSide->Choices(port));
    }
}
