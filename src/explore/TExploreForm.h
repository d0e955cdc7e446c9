#pragma once

#include "explore/core/ExploreOperators.h"
#include "explore/core/XEditBufferMirror.h"
#include "explore/core/XExploreRandom.h"
#include "explore/core/XHillClimber.h"
#include "model/XPatch.h"

#include <QDialog>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

class IExploreHost;
class QComboBox;
class QGridLayout;
class QListWidget;
class QPushButton;
class QSpinBox;
class TMorphPad;

// The Explore window: the rows with a lock each, Mutate and Randomize, Nudge and Merge toward
// another slot, a library patch or the edit buffer, the hill-climber's sixteen candidates and the
// morph pad. An operator changes the current patch as one step of the bank's history and lists the
// rows it changed; an audition (a candidate, a place on the pad) goes to the edit buffer only.
// Either way only the rows whose value changed are sent, each at most once per MIDI period. Hiding
// the window, or the editor choosing another slot, leaves the edit buffer holding the current
// patch. Everything here runs on the window thread.
class TExploreForm : public QDialog {
public:
    // How often a change that waits for its row's last message to leave looks again.
    static constexpr int WaitLookMilliseconds = 1;

    TExploreForm(QWidget* owner, IExploreHost& host, std::uint64_t seed);
    ~TExploreForm() override;

    // The seed of CORVANEL_SEED, or one of the system's when it is not set.
    static std::uint64_t SeedFromEnvironment();

    // The commands, as the buttons and keys run them.
    void MutateCurrent();
    void RandomizeCurrent();
    // Takes the last operator back and runs it again with the same settings.
    void Again();
    void NudgeCurrent();
    void MergeCurrent();
    void UndoStep();
    void RedoStep();
    void Audition(int candidate);
    void Rank(int rank);
    void Climb();
    void Back();
    void KeepCandidate();
    void MorphTo(int x, int y);
    void KeepMorph();
    // The editor has made another slot current and sent it to the edit buffer.
    void CurrentSlotChanged();
    // The editor has sent the current patch to the edit buffer after a transfer that held the
    // window's sends: what waited is dropped, and an audition is over.
    void EditBufferRestored();
    // The patch picked in the library becomes an entry of the target and corner lists, by its
    // name, and the chosen target; it replaces an earlier pick.
    void SetLibraryTarget(const XPatch& patch);

    // What the last operator or Keep changed, one line a row, as `corvanel-tool diff` prints
    // them.
    QStringList ChangeLines() const;
    XRowLocks Locks() const;
    void SetLocked(int byte, bool locked);
    const XHillClimber& Climber() const { return HillClimber; }
    int Auditioned() const { return AuditionedIndex; }

    QSpinBox& StrengthField() const { return *Strength; }
    QComboBox& TargetChoice() const { return *Target; }
    QListWidget& LockList() const { return *LockListWidget; }
    TMorphPad& Pad() const { return *MorphPad; }
    QPushButton& CandidateButton(int candidate) const {
        return *Candidates[std::size_t(candidate)];
    }
    // Sends what waits now, without waiting for the earlier messages to leave: before the
    // editor's own undo sends its step, and when the window goes.
    void FlushNow();
    // Whether a change waits for its row's last message to leave.
    bool Waiting() const { return SendTimer.isActive(); }

protected:
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* BuildLocks();
    QWidget* BuildOperators();
    void AddMutateRow(QGridLayout& grid);
    void AddTargetRows(QGridLayout& grid);
    QWidget* BuildClimber();
    QWidget* BuildMorph();
    QWidget* BuildChanges();
    void BuildKeys();
    QPushButton* AddButton(const QString& caption, const QString& name,
                           const std::function<void()>& command);
    void LoadLocks();
    void SaveLocks();
    void FillTargets();

    // Runs an operator on the current patch as one history step and remembers it for Again.
    void RunOperator(const std::function<XPatch(const XPatch& current)>& apply);
    void RunHistoryStep(void (IExploreHost::*step)());
    // Patch becomes the current one: a history step, the changed rows sent and listed.
    void ApplyAsStep(const XPatch& patch);
    // The edit buffer should hold Patch; each changed row is sent now or, while its last message
    // is still on its way, as soon as that has left.
    void Send(const XPatch& patch);
    void SendPlanned();
    void SendPlan(const XEditBufferMirror::XSendPlan& plan);
    // Whether the message of a controller number (0 for a dump) must wait for an earlier one.
    bool OnItsWay(int controller) const;
    void AssumeCurrentHeld();
    // The edit buffer holds the current patch again after an audition.
    void EndAudition();
    void ShowChanges(const XPatch& before, const XPatch& after);
    void ShowCandidates();
    void ShowMorphCorners();
    XPatch MorphResult() const;
    const XPatch& Current() const;
    std::optional<XPatch> TargetPatch();
    std::optional<XPatch> ChoicePatch(const QComboBox& choice) const;
    bool Refused() const;

    IExploreHost& Host;
    XExploreRandom Random;
    XHillClimber HillClimber;
    bool ClimbStarted = false;
    int AuditionedIndex = -1;
    bool Auditioning = false;
    XEditBufferMirror Mirror;
    QTimer SendTimer;
    // The output's mark after the last message of each controller number, 0 for the dump.
    std::map<int, std::uint64_t> SentMarks;
    std::function<XPatch(const XPatch& current)> LastOperator;
    std::size_t UndoCountAfterLast = 0;
    QStringList ChangeLineList;

    QListWidget* LockListWidget = nullptr;
    QSpinBox* Strength = nullptr;
    QComboBox* Target = nullptr;
    QSpinBox* NudgeWeight = nullptr;
    QComboBox* MergeShare = nullptr;
    std::array<QPushButton*, XHillClimber::CandidateCount> Candidates{};
    TMorphPad* MorphPad = nullptr;
    std::array<QComboBox*, 3> Corners{};
    std::optional<XPatch> TargetFromLibrary;
    QListWidget* Changes = nullptr;
    bool FillingLocks = false;
};
