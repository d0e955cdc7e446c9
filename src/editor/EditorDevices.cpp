#include "editor/TEditorForm.h"
#include "editor/XEditorMidi.h"
#include "interface/params/XParamCombo.h"
#include "interface/services/ErrorGuard.h"
#include "interface/services/FirstPaint.h"
#include "midi/TMidiInput.h"
#include "midi/TMidiWatch.h"
#include "model/XSynthesizer.h"
#include "msgbox/TMsgBox.h"

#include <utility>

namespace {

const QString ServerGoneText = QStringLiteral(
    "The JACK server has gone, and MIDI is closed. The chosen devices connect again once a "
    "server is back.");

} // namespace

// Chosen devices are opened in the constructor, so their service is made while the window is
// built. Without one nothing waits for it: it is made once the window has painted, and its lists
// fill when it reports its arrival.
void TEditorForm::StartMidiService() {
    const std::shared_ptr<MidiService>& service = MidiSide->ServiceUsed();
    if (MidiSide->AnyChosen())
        return service->Prepare();
    AfterFirstPaint(*this, [service] { service->Prepare(); });
}

// A service without a watch never reports, so its lists are read again whenever one drops down.
// It is asked only then, since one still being made would hold up the start.
void TEditorForm::WatchDevices() {
    const std::shared_ptr<MidiService>& service = MidiSide->ServiceUsed();
    for (const auto& [port, row] : DeviceRows) {
        row->ListControl().OnDropDown = [this, service] {
            Guarded([&] {
                if (!service->Watches())
                    FollowDevices();
            });
        };
    }
    DeviceWatch = std::make_unique<TMidiWatch>(service);
    connect(DeviceWatch.get(), &TMidiWatch::DevicesChanged, this, [this] {
        Guarded([this] { FollowDevices(); });
        Guarded([this] { SayMidiNote(); });
    });
    connect(DeviceWatch.get(), &TMidiWatch::ServerGone, this,
            [this] { Guarded([this] { MidiServerGone(); }); });
}

void TEditorForm::SayMidiNote() {
    if (std::exchange(MidiNoteSaid, true))
        return;
    if (const MidiNote note = MidiSide->ServiceUsed()->Note(); !note.Text.empty())
        ShowTopLevelError(QString::fromStdString(note.Text));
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
