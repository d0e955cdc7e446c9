#include "editor/XDevicePanel.h"

#include "editor/XEditorMidi.h"
#include "interface/params/XParamCombo.h"
#include "interface/services/ErrorGuard.h"
#include "interface/services/FirstPaint.h"
#include "midi/TMidiInput.h"
#include "midi/TMidiWatch.h"
#include "model/XSynthesizer.h"
#include "msgbox/TMsgBox.h"

#include <QWidget>
#include <exception>
#include <utility>

namespace {

const QString ServerGoneText = QStringLiteral(
    "The JACK server has gone, and MIDI is closed. The chosen devices connect again once a "
    "server is back.");

} // namespace

XDevicePanel::XDevicePanel(QWidget& window, XSynthesizer& synthesizer, XEditorMidi& midi,
                           std::function<void()> storeSettings)
    : Window(window), Synthesizer(synthesizer), Midi(midi),
      StoreSettings(std::move(storeSettings)) {}

XDevicePanel::~XDevicePanel() = default;

void XDevicePanel::AddRow(XDeviceSetting port, XParamCombo* row) {
    DeviceRows[port] = row;
}

void XDevicePanel::StopWatching() {
    DeviceWatch.reset();
}

// Making a JACK client slows every other thread down, the window's painting with it, so the
// service is made once the window has painted; its lists fill and the chosen devices open when
// it reports its arrival, or sooner when a click needs them.
void XDevicePanel::StartMidiService() {
    const std::shared_ptr<MidiService>& service = Midi.ServiceUsed();
    AfterFirstPaint(Window, [service] { service->Prepare(); });
}

// A service without a watch never reports, so its lists are read again whenever one drops down.
// It is asked only then, since one still being made would hold up the start.
void XDevicePanel::WatchDevices() {
    const std::shared_ptr<MidiService>& service = Midi.ServiceUsed();
    for (const auto& [port, row] : DeviceRows) {
        row->ListControl().OnDropDown = [this, service] {
            Guarded([&] {
                if (!service->Watches())
                    FollowDevices();
            });
        };
    }
    DeviceWatch = std::make_unique<TMidiWatch>(service);
    QObject::connect(DeviceWatch.get(), &TMidiWatch::DevicesChanged, &Window, [this] {
        Guarded([this] { FollowDevices(); });
        Guarded([this] { SayMidiNote(); });
    });
    QObject::connect(DeviceWatch.get(), &TMidiWatch::ServerGone, &Window,
                     [this] { Guarded([this] { MidiServerGone(); }); });
}

void XDevicePanel::SayMidiNote() {
    if (std::exchange(MidiNoteSaid, true))
        return;
    if (const MidiNote note = Midi.ServiceUsed()->Note(); !note.Text.empty())
        ShowTopLevelError(QString::fromStdString(note.Text));
}

void XDevicePanel::FollowDevices() {
    Midi.FollowDevices();
    ShowDeviceChoices();
}

// The box comes last, so that the window already shows the closed ports while it is up.
void XDevicePanel::MidiServerGone() {
    Midi.CloseAll();
    FollowDevices();
    ShowError(ServerGoneText);
}

void XDevicePanel::ShowDeviceChoices() {
    for (const auto& [port, row] : DeviceRows) {
        Synthesizer.SetDeviceSetting(port, Midi.ChosenPosition(port));
        row->ReplaceItems(Midi.Choices(port));
    }
}

// The pick is stored before the port opens, so that a device that cannot be opened is still
// the one the list shows and the next start tries again.
void XDevicePanel::SetDeviceSetting(XDeviceSetting setting, std::int32_t value) {
    Synthesizer.SetDeviceSetting(setting, value);
    if (!XEditorMidi::IsPort(setting))
        return;
    std::exception_ptr failure;
    try {
        Midi.Choose(setting, value);
    } catch (...) {
        failure = std::current_exception();
    }
    StoreSettings();
    ShowDeviceChoices();
    if (failure)
        std::rethrow_exception(failure);
}
