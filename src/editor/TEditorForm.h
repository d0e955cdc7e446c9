#pragma once

#include "editor/MidiInputQueue.h"
#include "editor/XBusyState.h"
#include "editor/XTransferSession.h"
#include "interface/form/TInterfaceForm.h"
#include "model/ParameterTable.h"
#include "model/XBankHistory.h"
#include "model/XPatch.h"
#include "util/XRegistry.h"

#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class IParam;
class QKeyEvent;
class QObject;
class XButton;
class XLabel;
class XPatchButton;
class TLibraryForm;
class TExploreForm;
class IExploreHost;
class TControllerDesk;
class TControllersForm;
class XSection;
class XEditorMidi;
class XSynthesizer;
struct XConnectionVerdict;
struct XPortState;
class TMidiWatch;
class XParamCombo;

// The editor's one window: twelve slot buttons over four columns of rows built from the
// parameter table, the bank title with the action buttons, and the credit line. It keeps the
// page, the current patch and the bank file actions; its MIDI side (XEditorMidi) and, while a
// transfer runs, an XTransferSession do the MIDI work. It owns the per-user settings key for
// the whole run. Everything here runs on the window thread.
class TEditorForm : public TInterfaceForm {
public:
    // Arguments as the program received them, the program's own name first; the next one, when
    // present, names the bank file of this run.
    explicit TEditorForm(QWidget* owner = nullptr, const QStringList& arguments = {});
    ~TEditorForm() override;

    // The page as built and the current patch; only the window changes them. The current patch
    // is always Patches[CurrentIndex].
    std::int32_t CurrentIndex = 0;
    XPatch* CurrentPatch = nullptr;
    std::array<XPatchButton*, PatchCount> PatchButtons{};
    // Every section title and binder in creation order; not owning.
    std::vector<IParam*> Binders;
    // The bank title row, kept in the base window's slot for a derived window's title row.
    XSection*& BankTitle = TitleSection;
    XLabel* CreditLine = nullptr;
    // The nine action buttons, top to bottom.
    std::vector<XButton*> ActionButtons;
    // The bank and the device settings; owned by the base window's Model.
    XSynthesizer* Synthesizer = nullptr;

    XEditorMidi& Midi() const { return *MidiSide; }
    bool Modified() const;

    void RegisterParam(IParam* param, std::int32_t tag) override;
    void UpdateModifiedMarker() override;

    // What a slot button's click and an incoming program change ask for: the slot becomes
    // current and its button filled. Nothing happens while a transfer runs, unless incoming MIDI
    // asks.
    void SelectSlot(std::int32_t index);
    bool SlotClickAllowed() const;

    // What the action buttons run. Sender is the button or title that was clicked; empty at
    // start-up, when the loaded patch is not sent.
    void LoadBankDialog(QObject* sender);
    // Answers whether the bank was saved; a cancelled dialog saves nothing.
    bool SaveBankDialog();
    // Ctrl+S: the bank to its own file, or through the dialog while it is untitled.
    void SaveBankKey();
    // The transfers over System Exclusive, paced by SysExDelay (EditorTransfers.cpp).
    void ReceiveBank();
    void SendBank();
    void ReceivePatch();
    // Sends the current patch into its own memory slot.
    void SendCurrentPatch();
    // System Exclusive files (EditorSysExFiles.cpp).
    void ImportSysEx();
    void ExportSysEx(bool bank);

    // The bank's history (EditorHistory.cpp): Ctrl+Z undoes every change to the bank in order,
    // Ctrl+Shift+Z and Ctrl+Y redo. Loading a bank starts a new one.
    void Undo();
    void Redo();
    XBankHistory History;
    // Ctrl+K: the current slot as edited, or as it was when last selected, loaded or received.
    void ToggleCompare();
    bool Comparing = false;

    // The library window (EditorLibrary.cpp), opened by Ctrl+L and the strip's menu; made when
    // first asked for. The database path is the per-user one unless a test sets another first.
    TLibraryForm& OpenLibrary();
    QString LibraryDatabasePath;
    // A patch from the library into Slot, with its name: the bank is marked modified and the
    // slot becomes current, so the patch is heard.
    void CopyPatchToSlot(const XPatch& patch, std::int32_t slot);
    // "New Bank from Selection": an untitled bank of the first twelve of Patches in order, with
    // defaults for the rest, as one history step; a modified bank is offered for saving first.
    void NewBankFromPatches(const std::vector<XPatch>& patches);
    void AddStripCommands(QMenu& menu) override;
    // The Explore window (EditorExplore.cpp), opened by Ctrl+E and the strip's menu; its
    // operators change the current patch through ApplyExplored, one history step each.
    TExploreForm& OpenExplore();
    void ApplyExplored(const XPatch& patch);
    // A patch picked in the library becomes the Explore window's target; Source names its file
    // and slot.
    void UseAsExploreTarget(const XPatch& patch, const QString& source);
    std::optional<XPatch> ReceiveEditBufferPatch();
    // The Controllers window (EditorControllers.cpp), opened by Ctrl+M and the strip's menu:
    // the thru input's controllers learned onto the rows.
    TControllersForm& OpenControllers();
    TControllerDesk& Controllers() const { return *ControllerDesk; }
    // "Check Connection" (EditorConnection.cpp): one edit-buffer request, and what a second of
    // input says about the link, in plain words. It changes no patch; a reply of another device
    // number offers that number as the Device ID.
    void CheckConnection();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // One action button: its caption and what a click runs.
    struct TAction {
        const char* Caption;
        std::function<void(TEditorForm& form, QObject* sender)> Handler;
    };
    static std::vector<TAction> Actions();

    // The slot buttons, the rows of the four columns and the credit line, and the window sized
    // to hold them.
    void BuildPage();
    void BuildPatchButtons();
    void BuildColumns();
    void BuildRow(const XParameterRow& row, XSection*& lastSection);
    // A switch right after a section title shares the title's row, in its right half.
    void BuildSwitch(const XParameterRow& row, XSection* title);
    // Controller number, reset value and events of a knob or list row.
    template <typename Binder> void ConnectRow(Binder& binding, const XParameterRow& row);
    void BuildKnob(const XParameterRow& row);
    void BuildList(const XParameterRow& row);
    void BuildPatchName(const XParameterRow& row);
    void BuildBankTitle();
    void BuildActionButtons();
    void BuildCreditLine();
    void FitPageBox();
    void ReportIgnoredSettings();
    void LoadStartBank();

    // The slot becomes current, the program change leaves, the controls are rebound and the
    // patch goes to the edit buffer.
    void SelectPatch(std::int32_t index);
    void LoadSettings();
    void SaveSettings();
    XConnectionVerdict ListenToConnection();
    // Before a transfer: a chosen input or output that is not connected is said, by name, and
    // the transfer does not start.
    bool PortsMissing();
    // The error box of a failed transfer, with Detail under Error; answers whether the user
    // asked for the connection check it offers when the synthesizer did not answer.
    bool ShowTransferError(const QString& error, const QString& detail);
    // Rebinds every binder to the current patch; with SendCurrent the patch then goes to the
    // synthesizer's edit buffer.
    void RefreshControls(bool sendCurrent);

    // Bank file steps (EditorBankFiles.cpp).
    void LoadBankFromFile(bool sendCurrent);
    // Offers to save a modified bank; answers whether the action that asked may go ahead.
    bool SavePrompt();
    // Cancel at the save prompt keeps the window open.
    bool FormCloseQuery() override;
    // Saves the bank to Path, which becomes its file (taken by value: it may be PatchFile).
    void WriteBankTo(QString path);
    // The bank is read from PatchFile and the title shows its name; a file that cannot be read
    // leaves the bank and the title as they were. A ".syx" file is read by ReadSysExAsBank.
    void ReadBankFile();
    void ReadSysExAsBank();
    // The title shows Name, with "*" in front while the bank is modified.
    void ShowBankName(const QString& name);
    // The bank file's name as the title shows it: the text after the last path separator.
    QString BankFileName() const;
    // The name the prompt and screen readers use: the title's, or "untitled".
    QString SpokenBankName() const;
    // Where the bank dialogs start: the bank's file; for an untitled bank, beside the file it
    // was read from; at the first start, the home folder.
    QString BankDialogFile(bool saving) const;
    // PatchFile with its extension replaced by ".syx", or ".syx" appended when it has none.
    QString ProposedSysExFile() const;
    // After a receive or an import: the bank is marked modified when it differs from Before,
    // and the current patch is shown and sent to the edit buffer.
    void ShowChangedBank(const XBank& before);

    // A device list's new position is saved with the other settings; a port's list reopens its
    // port.
    void SetDeviceSetting(XDeviceSetting setting, std::int32_t value);

    // An incoming short message on the synthesizer's channel, from the MIDI side.
    void ApplyShortMessage(const TShortMessage& message);
    void ApplyControlChange(std::uint8_t number, std::uint8_t value);

    // While a transfer runs, the actions that change the bank or start MIDI traffic do nothing:
    // the action buttons, the bank title, the slot buttons, the history keys and the library's
    // commands. Painting, incoming MIDI and closing the window go on.
    XTransferSession::TRunningHandler TransferHandler();
    XBusyState Busy;
    // The action buttons, the bank title and the slot buttons are shut while a transfer runs;
    // incoming MIDI still selects a slot through SelectSlot.
    void FollowBusyState();

    // The window's commands with their keys (EditorCommands.cpp): each key is a shortcut of the
    // window, and the strip's menu lists every command.
    struct TCommand;
    static const std::vector<TCommand>& Commands();
    void BuildShortcuts();
    // A text field claims the history keys for its own undo; in this window they belong to the
    // bank's history.
    static bool ClaimedFromTextFields(const QKeyEvent& event);
    // A new history, and every slot's compare point, from the bank as it is now.
    void StartHistory();
    // Called for every change a row makes to the bank; the step is recorded once the change
    // is complete (after the event, or at the end of a drag).
    void NoteBankEdit();
    void CommitHistoryStep();
    void CommitTypedValue();
    void ShowHistoryStep(const XHistoryStep& step, bool forward);
    void EndCompare();
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool historyPending = false;
    bool historyFromMidi = false;
    XBank ComparePoints;
    XPatch compareStash;
    // A library patch went to the edit buffer; the current patch goes back there when the
    // library closes.
    void AuditionPatch(const XPatch& patch);
    void EndAudition();
    std::unique_ptr<TLibraryForm> library;
    // The learned controllers (EditorControllers.cpp): a row picked by its control, moved as its
    // control on screen would move it, and described for screen readers.
    void BuildControllers();
    int RowOfWidget(const QWidget* widget) const;
    void DescribeRow(int byte, const QString& text);
    void ApplyRowValue(int byte, int value);
    int ControlledValue(int byte) const;
    IParam* BinderOfByte(int byte) const;
    bool auditioning = false;
    std::unique_ptr<IExploreHost> exploreHost;
    std::unique_ptr<TExploreForm> explore;

    XRegistry Registry;
    // The record that the row builders measure each binder's Offset against, so that an
    // Offset is the byte number of its field.
    XPatch TemplatePatch;
    QString BankFileArgument;
    // The bank's file name as the title shows it, without the modified marker.
    QString ShownBankName;
    // The System Exclusive file an untitled bank was read from.
    QString UntitledSource;
    // Made before the settings are read, as they store devices by their names.
    std::unique_ptr<XEditorMidi> MidiSide;
    // Reads the thru capture that the MIDI side owns, so it goes first.
    std::unique_ptr<TControllerDesk> ControllerDesk;

    // Device lists that follow the MIDI system (EditorDevices.cpp): the rows of the three
    // ports, and the watch that reports changes of the system on the window thread. The watch
    // is made once the rows exist and goes first, before the MIDI side. The MIDI service is
    // made at once when a device is chosen, or else once the window has painted.
    void StartMidiService();
    void WatchDevices();
    void FollowDevices();
    // Why there is no MIDI, said once: at start-up when the service is there by then, or else
    // when it reports its arrival.
    void SayMidiNote();
    // The server's loss is said once; the lists empty and the chosen devices wait for its return.
    void MidiServerGone();
    // Each port's row takes its current list and shows its chosen device.
    void ShowDeviceChoices();
    std::map<XDeviceSetting, XParamCombo*> DeviceRows;
    std::unique_ptr<TMidiWatch> DeviceWatch;
    bool MidiNoteSaid = false;
};
