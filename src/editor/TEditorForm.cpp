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
    MidiSide = std::make_unique<XEditorMidi>(*synthesizer, midiService);
    MidiSide->OnShortMessage = [this](const ShortMessage& message) { ApplyShortMessage(message); };
    MakeParts();
    RestorePlacement();
    Registry.OpenKey(RegistryRoot + QStringLiteral("Corvanel"));
    BankFileArgument = arguments.value(1);
    LoadSettings();
    devicePanel->StartMidiService();
    ReportIgnoredSettings();
    BuildPage();
    FollowBusyState();
    devicePanel->WatchDevices();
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
    synthesizer = &host->Synthesizer;
    SetModel(std::move(host));
    currentPatch = &synthesizer->Patches[0];
    synthesizer->OnModifiedChanged = [this] {
        UpdateModifiedMarker();
        if (edits)
            edits->NoteEdit();
    };
    LookSettings.FlatSliders = true;
    TPatchFile lookFile(FindLookFile(ProgramDirectory));
    TModelFlags flags{synthesizer->Automation, synthesizer->EditAutomation,
                      synthesizer->ExternalControl};
    ReadLookSettings(lookFile, &flags);
    synthesizer->Automation = flags.Automation;
    synthesizer->EditAutomation = flags.EditAutomation;
    synthesizer->ExternalControl = flags.ExternalControl;
}

void TEditorForm::MakeParts() {
    transfers = std::make_unique<XTransferController>(*synthesizer, *MidiSide,
                                                      static_cast<ITransferView&>(*this));
    edits = std::make_unique<XEditHistory>(*synthesizer, *MidiSide, HistoryView());
    bankDocument = std::make_unique<XBankDocument>(*synthesizer, DocumentView());
    devicePanel =
        std::make_unique<XDevicePanel>(*this, *synthesizer, *MidiSide, [this] { SaveSettings(); });
}

XEditHistory::TView TEditorForm::HistoryView() {
    XEditHistory::TView view;
    view.Window = this;
    view.CurrentSlot = [this] { return currentIndex; };
    view.Refresh = [this](bool sendCurrent) { RefreshControls(sendCurrent); };
    view.SelectSlot = [this](int slot) { SelectSlot(slot); };
    view.MarkerChanged = [this] { UpdateModifiedMarker(); };
    view.GestureRunning = [this] { return ControllerDesk && ControllerDesk->GestureRunning(); };
    return view;
}

XBankDocument::TView TEditorForm::DocumentView() {
    XBankDocument::TView view;
    view.CurrentSlot = [this] { return currentIndex; };
    view.Comparing = [this] { return edits->Comparing(); };
    view.BankReplaced = [this] { edits->Start(); };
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
    edits->Start();
    bankDocument->LoadStartBank();
    Guarded([this] { SelectSlot(0); });
    MidiSide->OpenChosenDevicesWhenReady([this] { Guarded([this] { SendStartTraffic(); }); });
    if (MidiSide->ServiceUsed()->Ready())
        devicePanel->SayMidiNote();
    devicePanel->ShowDeviceChoices();
    MidiSide->StartDelivery();
}

// What a click on A1 sends; a failed program change keeps the dump back, as there.
void TEditorForm::SendStartTraffic() {
    MidiSide->SendProgramChange(0);
    MidiSide->SendDump(synthesizer->Patches[0], EditBufferNumber);
}

// The window's width follows the columns and its height the rows, so the page never scrolls.
void TEditorForm::BuildPage() {
    SetPagePanelHeight(ScaledSize(DesignedPagePanelHeight));
    SetClientSize(4 * LookSettings.ColumnWidth + 20, height());
    SetPageBox(new XScrollBox(PagesPanel()));
    FitPageBox();
    binders.clear();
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
    devicePanel->StopWatching();
    MidiSide->StopDelivery();
    if (library)
        library->OnClosed = nullptr;
    library.reset();
    explore.reset();
    ControllerDesk.reset();
    Guarded([this] { SaveSettings(); });
    synthesizer->OnModifiedChanged = nullptr;
    delete PageBox();
    SetPageBox(nullptr);
    bankTitle = nullptr;
    bankDocument->SetTitle(nullptr);
    creditLine = nullptr;
    actionButtons.clear();
    binders.clear();
    MidiSide->CloseAll();
    MidiSide.reset();
}

void TEditorForm::RegisterParam(IParam* param, std::int32_t) {
    binders.push_back(param);
}

bool TEditorForm::Modified() const {
    return bankDocument->Modified();
}

void TEditorForm::UpdateModifiedMarker() {
    if (bankDocument)
        bankDocument->ShowTitle();
}

void TEditorForm::LoadSettings() {
    LoadEditorSettings(*synthesizer, Registry, BankFileArgument, *MidiSide);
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
    SaveEditorSettings(*synthesizer, Registry, *MidiSide);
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
        patchButtons[index] = button;
    }
}

// The slot has changed by the time the output can fail, so the button is filled in either case
// and the strip never shows another slot than the one being edited.
void TEditorForm::SelectSlot(std::int32_t index) {
    if (!SlotClickAllowed())
        return;
    XPatchButton& button = *patchButtons[std::size_t(index)];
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
    edits->EndCompare();
    edits->CommitStep();
    XPatchButton* previous = patchButtons[currentIndex];
    previous->Active = false;
    previous->repaint();
    currentIndex = index;
    currentPatch = &synthesizer->Patches[index];
    edits->SlotSelected(index);
    auditioning = false;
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
    if (explore)
        explore->CurrentSlotChanged();
    if (failure)
        std::rethrow_exception(failure);
}

// binders holds one row for each row of the parameter table, in the table's order, so the table
// names the byte each binder edits.
void TEditorForm::RefreshControls(bool sendCurrent) {
    const std::span<const XParameterRow> rows = ParameterTable();
    if (binders.size() != rows.size())
        throw std::logic_error("The editor's rows differ from the parameter table.");
    for (std::size_t index = 0; index < binders.size(); ++index) {
        if (auto* binder = dynamic_cast<IBinder*>(binders[index]))
            binder->Rebind(PatchField(*currentPatch, rows[index].Byte));
    }
    if (!sendCurrent)
        return;
    MidiSide->SendDump(*currentPatch, EditBufferNumber);
    if (MidiSide->Applying())
        return;
    editBufferOwed = false;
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
    for (IParam* param : binders) {
        auto* binder = dynamic_cast<IBinder*>(param);
        if (binder && binder->GetControllerNumber() != 0 && binder->GetControllerNumber() == number)
            binder->ApplyControlChange(value);
    }
}

// Cancel at the save prompt keeps the window open with the bank as it is.
bool TEditorForm::FormCloseQuery() {
    return TInterfaceForm::FormCloseQuery() && bankDocument->SavePrompt();
}

bool TEditorForm::MayReplaceBank() {
    return bankDocument->SavePrompt();
}

// A received patch or bank and an import are one step of the history each, and what came in
// is what a compare goes back to.
void TEditorForm::ShowChangedBank(const XBank& before) {
    const QString renamed = FollowSoundNames(before, synthesizer->Patches);
    bankDocument->MarkChangedFrom(before);
    edits->CommitStep();
    edits->BankIsComparePoint();
    RefreshControls(true);
    SayRenamed(renamed);
    if (explore)
        explore->CurrentSlotChanged();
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
