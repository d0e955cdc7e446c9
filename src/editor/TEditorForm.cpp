#include "editor/TEditorForm.h"

#include "editor/ChannelMessages.h"
#include "editor/EditorSettings.h"
#include "editor/XPatchButton.h"
#include "editor/model/SoundDump.h"
#include "editor/model/XSynthesizer.h"
#include "interface/ErrorGuard.h"
#include "interface/LookSettings.h"
#include "interface/controls/XScrollBox.h"
#include "interface/params/IParam.h"
#include "interface/params/XParam.h"
#include "midi/TMidiInput.h"
#include "midi/TMidiOutput.h"
#include "util/ProcessTexts.h"
#include "util/TPatchFile.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <exception>

namespace {

const QString BankFilter = QStringLiteral("Corvanel Bank Files (*.cvb)|*.cvb|");

constexpr int DesignedPagePanelHeight = 19;
constexpr int FirstSystemStatus = 0xF0;

// A second window in the same process finds the bank filter already in front.
void AddBankFilter() {
    if (!PatchFileFilter.startsWith(BankFilter))
        PatchFileFilter = BankFilter + PatchFileFilter;
}

std::uint8_t LowByte(std::int32_t Value) {
    return std::uint8_t(Value & 0xFF);
}

} // namespace

TEditorForm::TEditorForm(QWidget* Owner, const QStringList& Arguments) : TInterfaceForm(Owner) {
    setObjectName(QStringLiteral("EditorForm"));
    setWindowTitle(QStringLiteral("Corvanel Editor by Quillvane"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    Position = TPosition::ScreenCenter;
    Hosted = false;
    TerminateOnClose = true;
    Synthesizer = std::make_unique<XSynthesizer>();
    CurrentPatch = &Synthesizer->Patches[0];
    Synthesizer->OnModifiedChanged = [this] { UpdateModifiedMarker(); };
    AddBankFilter();
    LookSettings.FlatSliders = true;
    TPatchFile LookFile(ProgramDirectory + QStringLiteral("Corvanel.ini"));
    ReadLookSettings(Synthesizer.get(), LookFile);
    CreatePorts();
    RestorePlacement();
    Registry.OpenKey(RegistryRoot + QStringLiteral("Corvanel"));
    BankFileArgument = Arguments.value(1);
    LoadSettings();
    BuildPage();
    OpenStoredDevices();
    LoadStartBank();
    Guarded([this] { PatchButtons[0]->Click(); });
    Constructed = true;
    WakeForQueuedMessages();
}

// The callbacks are assigned before any port can open, and run on the MIDI service's thread.
void TEditorForm::CreatePorts() {
    MidiIn = std::make_unique<TMidiInput>();
    MidiIn->OnShortMessage = [this](std::uint8_t Status, std::uint8_t Data1, std::uint8_t Data2) {
        ShortMessageArrived(Status, Data1, Data2);
    };
    MidiIn->OnSysEx = [this](TMemoryStream& Stream) { SysExReceived.Append(Stream.Bytes()); };
    MidiThru = std::make_unique<TMidiInput>();
    MidiThru->OnShortMessage = [this](std::uint8_t Status, std::uint8_t Data1, std::uint8_t Data2) {
        ForwardThru(Status, Data1, Data2);
    };
    InputNames = DeviceChoices(MidiIn->Names());
    MidiOut = std::make_unique<TMidiOutput>();
    OutputNames = DeviceChoices(MidiOut->Names());
}

// The window's width follows the columns and its height the rows, so the page never scrolls.
void TEditorForm::BuildPage() {
    SetPagePanelHeight(ScaledSize(DesignedPagePanelHeight));
    SetClientSize(4 * LookSettings.ColumnWidth + 20, height());
    PageBox = new XScrollBox(PagesPanel);
    FitPageBox();
    Binders.clear();
    BuildPatchButtons();
    BuildColumns();
    RowTop = RowBottom + 2;
    BuildCreditLine();
    SetClientSize(width(), PagePanel->height() + RowTop + 3);
    FitPageBox();
    setFixedSize(size());
}

// Settings first, while every value is still there; the ports close before they are freed, and
// the base window stores the placement last. An error box on the way processes events, so
// incoming messages are no longer applied once teardown begins, and the wakes still pending
// when the ports have closed are dropped: the base window's error box would otherwise run them
// on a window whose own part is already gone.
TEditorForm::~TEditorForm() {
    Constructed = false;
    Guarded([this] { SaveSettings(); });
    Synthesizer->OnModifiedChanged = nullptr;
    delete PageBox;
    PageBox = nullptr;
    BankTitle = nullptr;
    CreditLine = nullptr;
    ActionButtons.clear();
    Binders.clear();
    for (std::unique_ptr<TMidiInput>* Input : {&MidiIn, &MidiThru}) {
        Guarded([Input] { (*Input)->Close(); });
        Input->reset();
    }
    Guarded([this] { MidiOut->Close(); });
    MidiOut.reset();
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    InputNames.clear();
    OutputNames.clear();
}

void TEditorForm::RegisterParam(IParam* Param, std::int32_t) {
    Binders.push_back(Param);
}

bool TEditorForm::Modified() const {
    return Synthesizer->Multi->Modified;
}

void TEditorForm::LoadSettings() {
    LoadEditorSettings(*Synthesizer, Registry, BankFileArgument, InputNames, OutputNames);
}

void TEditorForm::SaveSettings() {
    SaveEditorSettings(*Synthesizer, Registry, InputNames, OutputNames);
}

void TEditorForm::FitPageBox() {
    PageBox->setGeometry(PagesPanel->rect());
}

void TEditorForm::BuildPatchButtons() {
    int Left = 1;
    for (int Index = 0; Index < PatchCount; ++Index) {
        auto* Button = new XPatchButton(this, Index, PagePanel);
        Button->setGeometry(Left, 2, ScaledSize(50), ScaledSize(17));
        Left += Button->width() + 2;
        PatchButtons[Index] = Button;
    }
}

// A device that cannot be opened, held by another program or gone, is reported and left
// closed; the editor starts all the same.
void TEditorForm::OpenStoredDevices() {
    for (XDeviceSetting Setting :
         {XDeviceSetting::Input, XDeviceSetting::Thru, XDeviceSetting::Output}) {
        const std::int32_t Position = Synthesizer->DeviceSetting(Setting);
        if (Position > 0)
            Guarded([&] { Port(Setting).Open(Position - 1); });
    }
}

void TEditorForm::LoadStartBank() {
    const QString& PatchFile = Synthesizer->PatchFile;
    if (!PatchFile.isEmpty() && QFileInfo::exists(PatchFile))
        Guarded([this] { LoadBankFromFile(false); });
    else
        Guarded([this] { LoadBankDialog(nullptr); });
}

void TEditorForm::SetDeviceSetting(XDeviceSetting Setting, std::int32_t Value) {
    Synthesizer->SetDeviceSetting(Setting, Value);
    if (Setting == XDeviceSetting::Input || Setting == XDeviceSetting::Thru ||
        Setting == XDeviceSetting::Output)
        ReopenPort(Setting, Value);
}

TMidiDevice& TEditorForm::Port(XDeviceSetting Setting) {
    if (Setting == XDeviceSetting::Input)
        return *MidiIn;
    if (Setting == XDeviceSetting::Thru)
        return *MidiThru;
    return *MidiOut;
}

// The new position is stored before the port closes, so that a device that cannot be opened
// is still the one the list shows and the next start tries again.
void TEditorForm::ReopenPort(XDeviceSetting Setting, std::int32_t Position) {
    SaveSettings();
    TMidiDevice& Changed = Port(Setting);
    Changed.Close();
    if (Position >= 1)
        Changed.Open(Position - 1);
}

// The slot changes before the output can fail, and the controls follow it in any case, so an
// edit never lands in another slot than the one shown.
void TEditorForm::SelectPatch(std::int32_t Index) {
    XPatchButton* Previous = PatchButtons[CurrentIndex];
    Previous->Active = false;
    Previous->repaint();
    CurrentIndex = Index;
    CurrentPatch = &Synthesizer->Patches[Index];
    if (QWidget* Focused = focusWidget())
        Focused->clearFocus();
    PagePanel->setFocus();
    std::exception_ptr Failure;
    if (!ApplyingMidi) {
        try {
            SendProgramChange(*MidiOut, *Synthesizer, Index);
        } catch (...) {
            Failure = std::current_exception();
        }
    }
    RefreshControls(!Failure);
    if (Failure)
        std::rethrow_exception(Failure);
}

void TEditorForm::RefreshControls(bool SendCurrent) {
    for (IParam* Param : Binders) {
        if (auto* Binder = dynamic_cast<IBinder*>(Param))
            Binder->Rebind(CurrentPatch->Bytes(), Synthesizer->Multi.get());
    }
    if (SendCurrent)
        SendPatch(*CurrentPatch, EditBufferNumber);
}

void TEditorForm::SendPatch(const XPatch& Patch, std::int32_t Number) {
    if (ApplyingMidi)
        return;
    MidiOut->SendLong(BuildDump(Patch, Number, Synthesizer->DeviceID));
}

void TEditorForm::SendControlChange(std::int32_t Number, std::int32_t Value) {
    if (ApplyingMidi)
        return;
    MidiOut->SendShort(ChannelStatus(ControlChangeStatus, Synthesizer->Channel), LowByte(Number),
                       LowByte(Value));
}

void TEditorForm::ShortMessageArrived(std::uint8_t Status, std::uint8_t Data1, std::uint8_t Data2) {
    if (ShortMessages.Push({Status, Data1, Data2}))
        WakeForQueuedMessages();
}

// The output's own lock makes this safe beside the window thread's sends and device changes.
// A failed send has nowhere to go on this thread and loses the message; an output fault that
// lasts shows at the window thread's next send.
void TEditorForm::ForwardThru(std::uint8_t Status, std::uint8_t Data1, std::uint8_t Data2) {
    if (Status >= FirstSystemStatus)
        return;
    try {
        MidiOut->SendShort(ChannelStatus(std::uint8_t(Status & 0xF0), Synthesizer->Channel), Data1,
                           Data2);
    } catch (const std::exception&) {
    }
}

void TEditorForm::WakeForQueuedMessages() {
    QMetaObject::invokeMethod(
        this, [this] { ApplyQueuedMessages(); }, Qt::QueuedConnection);
}

// Messages that arrive while the window is being built wait for the end of construction, which
// wakes this once more.
void TEditorForm::ApplyQueuedMessages() {
    if (!Constructed)
        return;
    while (const std::optional<TShortMessage> Message = ShortMessages.Pop())
        Guarded([&] { ApplyShortMessage(*Message); });
}

void TEditorForm::ApplyShortMessage(const TShortMessage& Message) {
    if ((Message.Status & 0x0F) != Synthesizer->Channel)
        return;
    struct TApplying {
        bool& Flag;
        explicit TApplying(bool& Target) : Flag(Target) { Flag = true; }
        ~TApplying() { Flag = false; }
    } Applying(ApplyingMidi);
    const int Kind = Message.Status & 0xF0;
    if (Kind == ControlChangeStatus)
        ApplyControlChange(Message.Data1, Message.Data2);
    else if (Kind == ProgramChangeStatus && Message.Data1 < PatchCount)
        PatchButtons[Message.Data1]->Click();
}

void TEditorForm::ApplyControlChange(std::uint8_t Number, std::uint8_t Value) {
    for (IParam* Param : Binders) {
        auto* Binder = dynamic_cast<IBinder*>(Param);
        if (Binder && Binder->GetControllerNumber() != 0 && Binder->GetControllerNumber() == Number)
            Binder->ApplyControlChange(Value);
    }
}

void TEditorForm::FormClose() {
    SavePrompt();
    TInterfaceForm::FormClose();
}

// A save that fails while the window closes keeps the window open, so that the bank is not lost
// with it; the user has seen the error and may save elsewhere.
void TEditorForm::closeEvent(QCloseEvent* Event) {
    try {
        TInterfaceForm::closeEvent(Event);
    } catch (const std::exception& Error) {
        Event->ignore();
        ShowTopLevelError(QString::fromUtf8(Error.what()));
    }
}
