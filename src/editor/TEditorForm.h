#pragma once

#include "editor/ITransferView.h"
#include "editor/MidiInputQueue.h"
#include "editor/XBankDocument.h"
#include "editor/XEditHistory.h"
#include "interface/form/TInterfaceForm.h"
#include "library/XSynthesizerMemories.h"
#include "model/ParameterTable.h"
#include "model/XPatch.h"
#include "util/XRegistry.h"

#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class IParam;
class MidiService;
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
class XDevicePanel;
class XEditorMidi;
class XMemoriesRecorder;
class XTransferController;
class XSynthesizer;

// The editor's one window: twelve slot buttons over four columns of rows built from the
// parameter table, the bank title with the action buttons, and the credit line. It keeps the
// page and the current patch, and wires the parts that own the rest: the bank document
// (XBankDocument), the history and compare (XEditHistory), the device lists (XDevicePanel), the
// transfers with the busy state (XTransferController) and the MIDI side (XEditorMidi). It owns
// the per-user settings key for the whole run. Everything here runs on the window thread.
class TEditorForm : public TInterfaceForm, private ITransferView {
public:
    // MidiService serves every port of the window. Arguments as the program received them, the
    // program's own name first; the next one, when present, names the bank file of this run.
    explicit TEditorForm(const std::shared_ptr<MidiService>& midiService, QWidget* owner = nullptr,
                         const QStringList& arguments = {});
    ~TEditorForm() override;

    // The page as built and the current patch; only the window changes them. The current patch
    // is always Patches[CurrentIndex].
    std::int32_t CurrentIndex() const { return SelectedSlot; }
    XPatch& CurrentPatch() const { return *SelectedPatch; }
    const std::array<XPatchButton*, PatchCount>& PatchButtons() const { return SlotButtons; }
    // Every section title and binder in creation order; not owning.
    const std::vector<IParam*>& Binders() const { return RegisteredParams; }
    XSection* BankTitle() const { return BankTitleRow; }
    XLabel* CreditLine() const { return CreditLabel; }
    // The nine action buttons, top to bottom.
    const std::vector<XButton*>& ActionButtons() const { return ActionButtonList; }
    // The bank and the device settings; owned by the base window's Model.
    XSynthesizer& Synthesizer() const { return *SynthesizerModel; }

    XEditorMidi& Midi() const { return *MidiSide; }
    XBankDocument& Bank() const { return *BankDocument; }
    XTransferController& Transfers() const { return *TransferControl; }
    XEditHistory& Edits() const { return *EditHistory; }
    bool Modified() const;

    void RegisterParam(IParam* param, std::int32_t tag) override;
    void UpdateModifiedMarker() override;

    // What a slot button's click and an incoming program change ask for: the slot becomes
    // current and its button filled. Nothing happens while a transfer runs, unless incoming MIDI
    // asks.
    void SelectSlot(std::int32_t index);
    bool SlotClickAllowed() const;

    // The window's commands (EditorCommands.cpp), refused while a transfer runs. Ctrl+S saves
    // the bank to its own file, or through the dialog while it is untitled; Ctrl+Z, Ctrl+Shift+Z
    // and Ctrl+Y take a number being typed as entered first; Ctrl+K shows the current slot as
    // edited, or as it was when last selected, loaded or received.
    void SaveBankKey();
    void Undo();
    void Redo();
    void ToggleCompare();

    // The library window (EditorLibrary.cpp), opened by Ctrl+L and the strip's menu; made when
    // first asked for. The database path is the per-user one unless a test sets another first.
    TLibraryForm& OpenLibrary();
    void SetLibraryDatabasePath(const QString& path) { LibraryDatabasePath = path; }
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
    // A patch picked in the library becomes the Explore window's target.
    void UseAsExploreTarget(const XPatch& patch);
    // The Controllers window (EditorControllers.cpp), opened by Ctrl+M and the strip's menu:
    // the thru input's controllers learned onto the rows.
    TControllersForm& OpenControllers();
    TControllerDesk& Controllers() const { return *ControllerDesk; }
    // Every sender of the window (the rows, the learned controllers, the ends of auditions, the
    // Explore window) asks before it sends: while a transfer runs the send is held back, and the
    // current patch goes to the edit buffer once the transfer is over, unless the transfer's own
    // ending sent it. Answers whether the caller must not send now.
    bool HoldSend();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // One action button: its caption and what a click runs.
    struct TAction {
        const char* Caption;
        std::function<void(TEditorForm& form, QObject* sender)> Handler;
    };
    static std::vector<TAction> Actions();

    // The window's own look and the model with the look settings it reads.
    void SetWindowLook();
    void MakeModel();
    // The parts, each after what it uses.
    void MakeParts();
    XEditHistory::TView HistoryView();
    XBankDocument::TView DocumentView();
    // Starts the history, loads the start bank, selects A1 and opens the chosen devices.
    void Start();
    // Program change 0 and A1 as the edit buffer, to the devices the start opened.
    void SendStartTraffic();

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

    // The slot becomes current, the program change leaves, the controls are rebound and the
    // patch goes to the edit buffer.
    void SelectPatch(std::int32_t index);
    void LoadSettings();
    void SaveSettings();
    // Rebinds every binder to the current patch; with SendCurrent the patch then goes to the
    // synthesizer's edit buffer.
    void RefreshControls(bool sendCurrent);
    // Cancel at the save prompt keeps the window open.
    bool FormCloseQuery() override;

    // What the transfers see of the window.
    int CurrentSlot() const override { return SelectedSlot; }
    XPatch& CurrentSlotPatch() override { return *SelectedPatch; }
    bool MayReplaceBank() override;
    // After a receive or an import: the slots take the names of the sounds the library knows
    // (said once), the bank is marked modified when it differs from Before, the history takes
    // one step and the compare points follow, and the current patch is shown and sent to the
    // edit buffer.
    void ShowChangedBank(const XBank& before) override;
    // The library's index keeps those memories for the synthesizer, written off the window
    // thread (EditorSoundNames.cpp).
    void MemoriesCarried(int first, int end) override;
    void DeviceIdChanged() override;

    // An incoming short message on the synthesizer's channel, from the MIDI side.
    void ApplyShortMessage(const ShortMessage& message);
    void ApplyControlChange(std::uint8_t number, std::uint8_t value);

    // While a transfer runs, the actions that change the bank or start MIDI traffic do nothing:
    // the action buttons, the bank title, the slot buttons, the history keys and the library's
    // commands. Painting, incoming MIDI and closing the window go on. The action buttons, the
    // bank title and the slot buttons are shut meanwhile; incoming MIDI still selects a slot
    // through SelectSlot.
    bool Busy() const;
    void FollowBusyState();
    void SendOwedEditBuffer();
    bool EditBufferOwed = false;

    // The window's commands with their keys (EditorCommands.cpp): each key is a shortcut of the
    // window, and the strip's menu lists every command.
    struct TCommand;
    static const std::vector<TCommand>& Commands();
    void BuildShortcuts();
    // A text field claims the history keys for its own undo; in this window they belong to the
    // bank's history.
    static bool ClaimedFromTextFields(const QKeyEvent& event);
    // A number being typed counts as entered (as on Return), so the step undone is the last one
    // the user sees.
    void CommitTypedValue();
    bool eventFilter(QObject* watched, QEvent* event) override;

    // A library patch went to the edit buffer; the current patch goes back there when the
    // library closes.
    void AuditionPatch(const XPatch& patch);
    void EndAudition();
    std::unique_ptr<TLibraryForm> Library;
    // The learned controllers (EditorControllers.cpp): a row picked by its control, moved as its
    // control on screen would move it, and described for screen readers.
    void BuildControllers();
    int RowOfWidget(const QWidget* widget) const;
    void DescribeRow(int byte, const QString& text);
    void ApplyRowValue(int byte, int value);
    int ControlledValue(int byte) const;
    IParam* BinderOfByte(int byte) const;
    bool Auditioning = false;
    // Names that follow their sounds (EditorSoundNames.cpp): Bank came in over Before, and its
    // slots take the names of the sounds the library knows; answers what to say about it.
    QString FollowSoundNames(const XBank& before, XBank& bank);
    void SayRenamed(const QString& text);
    QString LibraryIndexPath() const;
    XSynthesizerIdentity SynthesizerIdentity() const;
    std::unique_ptr<XMemoriesRecorder> MemoriesRecorder;
    std::unique_ptr<IExploreHost> ExploreHost;
    std::unique_ptr<TExploreForm> Explore;

    std::int32_t SelectedSlot = 0;
    XPatch* SelectedPatch = nullptr;
    std::array<XPatchButton*, PatchCount> SlotButtons{};
    std::vector<IParam*> RegisteredParams;
    XSection* BankTitleRow = nullptr;
    XLabel* CreditLabel = nullptr;
    std::vector<XButton*> ActionButtonList;
    XSynthesizer* SynthesizerModel = nullptr;
    QString LibraryDatabasePath;

    XRegistry Registry;
    // The record that the row builders measure each binder's Offset against, so that an
    // Offset is the byte number of its field.
    XPatch TemplatePatch;
    QString BankFileArgument;
    // Made before the settings are read, as they store devices by their names.
    std::unique_ptr<XEditorMidi> MidiSide;
    std::unique_ptr<XTransferController> TransferControl;
    std::unique_ptr<XEditHistory> EditHistory;
    std::unique_ptr<XBankDocument> BankDocument;
    // The device rows and the watch, which goes first at the end, before the MIDI side.
    std::unique_ptr<XDevicePanel> DevicePanel;
    // Reads the thru capture that the MIDI side owns, so it goes first.
    std::unique_ptr<TControllerDesk> ControllerDesk;
};
