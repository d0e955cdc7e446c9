#include "editor/TEditorForm.h"

#include "editor/ChannelMessages.h"
#include "editor/EditorSettings.h"
#include "editor/PatchField.h"
#include "editor/TControllerDesk.h"
#include "editor/XDevicePanel.h"
#include "editor/XEditorMidi.h"
#include "editor/XMemoriesRecorder.h"
#include "editor/XPatchButton.h"
#include "editor/XSynthesizerHost.h"
#include "editor/XTransferController.h"
#include "explore/IExploreHost.h"
#include "explore/TExploreForm.h"
#include "interface/controls/IParam.h"
#include "interface/controls/XScrollBox.h"
#include "interface/params/XParam.h"
#include "interface/services/ErrorGuard.h"
#include "interface/services/LookSettings.h"
#include "librarywindow/TLibraryForm.h"
#include "midi/MidiService.h"
#include "midi/TMidiInput.h"
#include "midi/TMidiWatch.h"
#include "model/ParameterTable.h"
#include "model/XSynthesizer.h"
#include "util/LookFile.h"
#include "util/ProcessTexts.h"
#include "util/TPatchFile.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <exception>
#include <span>
#include <stdexcept>

namespace {

constexpr int DesignedPagePanelHeight = 19;

} // namespace

TEditorForm::TEditorForm(const std::shared_ptr<MidiService>& midiService, QWidget* owner,
                         const QStringList& arguments)
    : TInterfaceForm(owner) {
    SetWindowLook();
    MakeModel();
    MidiSide = std::make_unique<XEditorMidi>(*SynthesizerModel, midiService);
    MidiSide->OnShortMessage = [this](const ShortMessage& message) { ApplyShortMessage(message); };
    MakeParts();
    RestorePlacement();
    Registry.OpenKey(RegistryRoot + QStringLiteral("Corvanel"));
    BankFileArgument = arguments.value(1);
    LoadSettings();
    DevicePanel->StartMidiService();
    ReportIgnoredSettings();
    BuildPage();
    FollowBusyState();
    DevicePanel->WatchDevices();
    BuildShortcuts();
    BuildControllers();
    Start();
}

void TEditorForm::SetWindowLook() {
    setObjectName(QStringLiteral("EditorForm"));
    setWindowTitle(QStringLiteral("Corvanel Editor by Quillvane"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    SetPosition(TPosition::ScreenCenter);
    SetHosted(false);
    SetTerminateOnClose(true);
}

void TEditorForm::MakeModel() {
    auto host = std::make_unique<XSynthesizerHost>();
    SynthesizerModel = &host->Synthesizer;
    SetModel(std::move(host));
    SelectedPatch = &SynthesizerModel->Patches[0];
    SynthesizerModel->OnModifiedChanged = [this] {
        UpdateModifiedMarker();
        if (EditHistory)
            EditHistory->NoteEdit();
    };
    LookSettings.FlatSliders = true;
    TPatchFile lookFile(FindLookFile(ProgramDirectory));
    TModelFlags flags{SynthesizerModel->Automation, SynthesizerModel->EditAutomation,
                      SynthesizerModel->ExternalControl};
    ReadLookSettings(lookFile, &flags);
    SynthesizerModel->Automation = flags.Automation;
    SynthesizerModel->EditAutomation = flags.EditAutomation;
    SynthesizerModel->ExternalControl = flags.ExternalControl;
}

void TEditorForm::MakeParts() {
    TransferControl = std::make_unique<XTransferController>(*SynthesizerModel, *MidiSide,
                                                            static_cast<ITransferView&>(*this));
    EditHistory = std::make_unique<XEditHistory>(*SynthesizerModel, *MidiSide, HistoryView());
    BankDocument = std::make_unique<XBankDocument>(*SynthesizerModel, DocumentView());
    DevicePanel = std::make_unique<XDevicePanel>(*this, *SynthesizerModel, *MidiSide,
                                                 [this] { SaveSettings(); });
}

XEditHistory::TView TEditorForm::HistoryView() {
    XEditHistory::TView view;
    view.Window = this;
    view.CurrentSlot = [this] { return SelectedSlot; };
    view.Refresh = [this](bool sendCurrent) { RefreshControls(sendCurrent); };
    view.SelectSlot = [this](int slot) { SelectSlot(slot); };
    view.MarkerChanged = [this] { UpdateModifiedMarker(); };
    view.GestureRunning = [this] { return ControllerDesk && ControllerDesk->GestureRunning(); };
    return view;
}

XBankDocument::TView TEditorForm::DocumentView() {
    XBankDocument::TView view;
    view.CurrentSlot = [this] { return SelectedSlot; };
    view.Comparing = [this] { return EditHistory->Comparing(); };
    view.BankReplaced = [this] { EditHistory->Start(); };
    view.Refresh = [this](bool sendCurrent) { RefreshControls(sendCurrent); };
    view.BankChanged = [this](const XBank& before) { ShowChangedBank(before); };
    view.FollowSounds = [this](const XBank& before, XBank& bank) {
        return FollowSoundNames(before, bank);
    };
    return view;
}

// Slot A1 is selected while the ports are still closed, and the start-up traffic leaves once the
// chosen devices are open: with a service still being made, that is after the window has
// painted, so that the window thread never waits for it.
void TEditorForm::Start() {
    EditHistory->Start();
    BankDocument->LoadStartBank();
    Guarded([this] { SelectSlot(0); });
    MidiSide->OpenChosenDevicesWhenReady([this] { Guarded([this] { SendStartTraffic(); }); });
    if (MidiSide->ServiceUsed()->Ready())
        DevicePanel->SayMidiNote();
    DevicePanel->ShowDeviceChoices();
    MidiSide->StartDelivery();
}

// What a click on A1 sends; a failed program change keeps the dump back, as there.
void TEditorForm::SendStartTraffic() {
    MidiSide->SendProgramChange(0);
    MidiSide->SendDump(SynthesizerModel->Patches[0], EditBufferNumber);
}

// The window's width follows the columns and its height the rows, so the page never scrolls.
void TEditorForm::BuildPage() {
    SetPagePanelHeight(ScaledSize(DesignedPagePanelHeight));
    SetClientSize(4 * LookSettings.ColumnWidth + 20, height());
    SetPageBox(new XScrollBox(PagesPanel()));
    FitPageBox();
    RegisteredParams.clear();
    BuildPatchButtons();
    BuildColumns();
    MoveRowTo(RowLeft(), RowBottom() + 2);
    BuildCreditLine();
    SetClientSize(width(), PagePanel()->height() + RowTop() + 3);
    FitPageBox();
    setFixedSize(size());
}

// Settings first, while every value is still there; the ports close before they are freed, and
// the base window stores the placement last. An error box on the way processes events, so
// incoming messages are no longer applied once teardown begins, and the wakes still pending
// when the ports have closed go with the MIDI side: the base window's error box would otherwise
// run them on a window whose own part is already gone.
TEditorForm::~TEditorForm() {
    DevicePanel->StopWatching();
    MidiSide->StopDelivery();
    if (Library)
        Library->OnClosed = nullptr;
    Library.reset();
    Explore.reset();
    ControllerDesk.reset();
    Guarded([this] { SaveSettings(); });
    SynthesizerModel->OnModifiedChanged = nullptr;
    delete PageBox();
    SetPageBox(nullptr);
    BankTitleRow = nullptr;
    BankDocument->SetTitle(nullptr);
    CreditLabel = nullptr;
    ActionButtonList.clear();
    RegisteredParams.clear();
    MidiSide->CloseAll();
    MidiSide.reset();
}

void TEditorForm::RegisterParam(IParam* param, std::int32_t) {
    RegisteredParams.push_back(param);
}

bool TEditorForm::Modified() const {
    return BankDocument->Modified();
}

void TEditorForm::UpdateModifiedMarker() {
    if (BankDocument)
        BankDocument->ShowTitle();
}

void TEditorForm::LoadSettings() {
    LoadEditorSettings(*SynthesizerModel, Registry, BankFileArgument, *MidiSide);
}

// A stored value of the wrong kind is told once, with the file that holds it, and has been taken
// as missing; the next save writes a valid one in its place.
void TEditorForm::ReportIgnoredSettings() {
    QStringList names = IgnoredPlacementValues();
    for (const QString& name : Registry.IgnoredValues()) {
        if (!names.contains(name))
            names.append(name);
    }
    if (!names.isEmpty())
        ShowTopLevelError(IgnoredValuesText(Registry.FileName(), names));
}

void TEditorForm::SaveSettings() {
    SaveEditorSettings(*SynthesizerModel, Registry, *MidiSide);
}

void TEditorForm::FitPageBox() {
    PageBox()->setGeometry(PagesPanel()->rect());
}

void TEditorForm::BuildPatchButtons() {
    int left = 1;
    for (int index = 0; index < PatchCount; ++index) {
        auto* button = new XPatchButton(index, PagePanel());
        button->OnSelect = [this](std::int32_t slot) { SelectSlot(slot); };
        button->OnPatchDropped = [this](const XPatch& patch, std::int32_t slot) {
            CopyPatchToSlot(patch, slot);
        };
        button->setGeometry(left, 2, ScaledSize(50), ScaledSize(17));
        left += button->width() + 2;
        SlotButtons[index] = button;
    }
}

// The slot has changed by the time the output can fail, so the button is filled in either case
// and the strip never shows another slot than the one being edited.
void TEditorForm::SelectSlot(std::int32_t index) {
    if (!SlotClickAllowed())
        return;
    XPatchButton& button = *SlotButtons[std::size_t(index)];
    try {
        SelectPatch(index);
    } catch (...) {
        button.ShowSelected();
        throw;
    }
    button.ShowSelected();
}

// The slot changes before the output can fail, and the controls follow it in any case, so an
// edit never lands in another slot than the one shown.
void TEditorForm::SelectPatch(std::int32_t index) {
    EditHistory->EndCompare();
    EditHistory->CommitStep();
    XPatchButton* previous = SlotButtons[SelectedSlot];
    previous->Active = false;
    previous->repaint();
    SelectedSlot = index;
    SelectedPatch = &SynthesizerModel->Patches[index];
    EditHistory->SlotSelected(index);
    Auditioning = false;
    // A field being edited gives the focus up; a slot button pressed from the keyboard keeps it.
    QWidget* focused = focusWidget();
    if (!qobject_cast<XButton*>(focused)) {
        if (focused)
            focused->clearFocus();
        PagePanel()->setFocus();
    }
    std::exception_ptr failure;
    try {
        MidiSide->SendProgramChange(index);
    } catch (...) {
        failure = std::current_exception();
    }
    RefreshControls(!failure);
    if (Explore)
        Explore->CurrentSlotChanged();
    if (failure)
        std::rethrow_exception(failure);
}

// RegisteredParams holds one row for each row of the parameter table, in the table's order, so the
// table names the byte each binder edits.
void TEditorForm::RefreshControls(bool sendCurrent) {
    const std::span<const XParameterRow> rows = ParameterTable();
    if (RegisteredParams.size() != rows.size())
        throw std::logic_error("The editor's rows differ from the parameter table.");
    for (std::size_t index = 0; index < RegisteredParams.size(); ++index) {
        if (auto* binder = dynamic_cast<IBinder*>(RegisteredParams[index]))
            binder->Rebind(PatchField(*SelectedPatch, rows[index].Byte));
    }
    if (!sendCurrent)
        return;
    MidiSide->SendDump(*SelectedPatch, EditBufferNumber);
    if (MidiSide->Applying())
        return;
    EditBufferOwed = false;
    if (ControllerDesk)
        ControllerDesk->EditBufferSent();
}

void TEditorForm::ApplyShortMessage(const ShortMessage& message) {
    const int kind = message.Status() & 0xF0;
    if (kind == ControlChangeStatus)
        ApplyControlChange(message.Data1(), message.Data2());
    else if (kind == ProgramChangeStatus && message.Data1() < PatchCount)
        SelectSlot(message.Data1());
}

void TEditorForm::ApplyControlChange(std::uint8_t number, std::uint8_t value) {
    for (IParam* param : RegisteredParams) {
        auto* binder = dynamic_cast<IBinder*>(param);
        if (binder && binder->GetControllerNumber() != 0 && binder->GetControllerNumber() == number)
            binder->ApplyControlChange(value);
    }
}

// Cancel at the save prompt keeps the window open with the bank as it is.
bool TEditorForm::FormCloseQuery() {
    return TInterfaceForm::FormCloseQuery() && BankDocument->SavePrompt();
}

bool TEditorForm::MayReplaceBank() {
    return BankDocument->SavePrompt();
}

// A received patch or bank and an import are one step of the history each, and what came in
// is what a compare goes back to.
void TEditorForm::ShowChangedBank(const XBank& before) {
    const QString renamed = FollowSoundNames(before, SynthesizerModel->Patches);
    BankDocument->MarkChangedFrom(before);
    EditHistory->CommitStep();
    EditHistory->BankIsComparePoint();
    RefreshControls(true);
    SayRenamed(renamed);
    if (Explore)
        Explore->CurrentSlotChanged();
}

void TEditorForm::DeviceIdChanged() {
    RefreshControls(false);
    SaveSettings();
}

// A save that fails while the window closes keeps the window open, so that the bank is not lost
// with it; the user has seen the error and may save elsewhere.
void TEditorForm::closeEvent(QCloseEvent* event) {
    try {
        TInterfaceForm::closeEvent(event);
    } catch (const std::exception& error) {
        event->ignore();
        ShowTopLevelError(QString::fromUtf8(error.what()));
    }
}
