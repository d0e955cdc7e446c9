/*
 * Makes variants of the current patch by mutating, randomizing, nudging, merging, morphing and
 * hill-climbing, and plays them through the synthesizer's edit buffer. Operators pass through
 * RunOperator and ApplyAsStep, which make a step in the bank's history; candidates and the morph
 * pad are just sent until the user keeps one. Auditioning is set while the edit buffer is meant to
 * hold such a trial instead of the current patch, so code that changes the bank has to end or
 * clear it first. What the window sends goes through Mirror, which tracks what the synthesizer
 * holds against what is wanted, and SendPlanned spreads it over the MIDI periods.
 */
#include "explore/TExploreForm.h"

#include "explore/IExploreHost.h"
#include "explore/TMorphPad.h"
#include "explore/core/RowChanges.h"
#include "interface/services/ErrorGuard.h"
#include "interface/services/WindowLook.h"
#include "model/ParameterText.h"
#include "util/XRegistry.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <random>

namespace {

// The locks are saved under these two names; renaming either would leave a user's stored locks
// unread.
const QString SettingsGroup = QStringLiteral("Explore");
const QString LocksValue = QStringLiteral("Locks");
constexpr int DefaultStrength = 25;
constexpr int DefaultNudge = 25;
// The target entry that asks the synthesizer for its edit buffer.
constexpr int EditBufferTarget = -2;
// The entry of the patch picked in the library.
constexpr int LibraryTarget = -3;

// The candidates' keys lie on the keyboard as the buttons lie in their grid.
constexpr std::array<const char*, XHillClimber::CandidateCount> CandidateKeys{
    "1", "2", "3", "4", "Q", "W", "E", "R", "A", "S", "D", "F", "Z", "X", "C", "V"};

QString RowCaption(const XParameterRow& row) {
    const QString kind = row.Kind == XRowKind::Switch ? QStringLiteral(" (switch)") : QString();
    return QLatin1StringView(row.Group) + QStringLiteral(": ") + QLatin1StringView(row.Label) +
           kind;
}

} // namespace

// One seed feeds both generators, so a fixed seed makes a run repeatable. The xor with a non-zero
// constant gives the climber a different seed from Random's.
TExploreForm::TExploreForm(QWidget* owner, IExploreHost& exploreHost, std::uint64_t seed)
    : QDialog(owner), Host(exploreHost), Random(seed), HillClimber(seed ^ 0x5DEECE66DULL) {
    setWindowTitle(QStringLiteral("Explore"));
    setAccessibleName(QStringLiteral("Explore"));
    auto* columns = new QHBoxLayout(this);
    columns->addWidget(BuildLocks());
    auto* middle = new QVBoxLayout;
    middle->addWidget(BuildOperators());
    middle->addWidget(BuildClimber());
    columns->addLayout(middle);
    auto* right = new QVBoxLayout;
    right->addWidget(BuildMorph());
    right->addWidget(BuildChanges());
    columns->addLayout(right);
    BuildKeys();
    // Has to follow BuildLocks, because it ticks the rows of the list made there.
    LoadLocks();
    ApplyWindowLook(*this);
    // Single shot, because SendPlanned starts the timer again itself for as long as rows are
    // waiting.
    SendTimer.setSingleShot(true);
    connect(&SendTimer, &QTimer::timeout, this, GuardedSlot([this] { SendPlanned(); }));
}

// Rows still waiting, such as those of the current patch put back by hideEvent, leave here without
// the once-per-period bound, since the timer goes with the window.
TExploreForm::~TExploreForm() {
    Guarded([this] { FlushNow(); });
}

// A variable that is unset, not a decimal number or too large for 64 bits leaves valid false, and
// the seed is then random. The random device gives 32 bits a call, so two calls fill the 64.
std::uint64_t TExploreForm::SeedFromEnvironment() {
    bool valid = false;
    const std::uint64_t seed = qEnvironmentVariable("CORVANEL_SEED").toULongLong(&valid);
    if (valid)
        return seed;
    std::random_device device;
    return (std::uint64_t(device()) << 32) | device();
}

QPushButton* TExploreForm::AddButton(const QString& caption, const QString& name,
                                     const std::function<void()>& command) {
    auto* button = new QPushButton(caption);
    button->setAccessibleName(name);
    // Push buttons in a QDialog are auto-default, so without this Enter in a spin box could press
    // one of them and change the patch.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, GuardedSlot([command] { command(); }));
    return button;
}

QWidget* TExploreForm::BuildLocks() {
    auto* box = new QGroupBox(QStringLiteral("Locked rows"));
    auto* layout = new QVBoxLayout(box);
    LockListWidget = new QListWidget;
    LockListWidget->setAccessibleName(QStringLiteral("Locked rows"));
    for (const XParameterRow* row : PatchRows()) {
        auto* item = new QListWidgetItem(RowCaption(*row), LockListWidget);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // The row's byte is its identity here: Locks and LoadLocks use it as the bit index in
        // XRowLocks, so the order of the list does not matter.
        item->setData(Qt::UserRole, row->Byte);
    }
    // itemChanged also fires for check marks set by code. Connecting after the rows are filled
    // avoids saves while building, and FillingLocks stops LoadLocks from writing back a
    // half-ticked list.
    connect(LockListWidget, &QListWidget::itemChanged, this, GuardedSlot([this](QListWidgetItem*) {
                if (!FillingLocks)
                    SaveLocks();
            }));
    layout->addWidget(LockListWidget);
    return box;
}

QWidget* TExploreForm::BuildOperators() {
    auto* box = new QGroupBox(QStringLiteral("Operators"));
    auto* grid = new QGridLayout(box);
    AddMutateRow(*grid);
    AddTargetRows(*grid);
    return box;
}

void TExploreForm::AddMutateRow(QGridLayout& grid) {
    Strength = new QSpinBox;
    Strength->setRange(1, 100);
    Strength->setSuffix(QStringLiteral(" %"));
    Strength->setValue(DefaultStrength);
    Strength->setAccessibleName(QStringLiteral("Strength"));
    auto* strengthLabel = new QLabel(QStringLiteral("&Strength"));
    strengthLabel->setBuddy(Strength);
    grid.addWidget(strengthLabel, 0, 0);
    grid.addWidget(Strength, 0, 1);
    grid.addWidget(
        AddButton(QStringLiteral("&Mutate"), QStringLiteral("Mutate"), [this] { MutateCurrent(); }),
        0, 2);
    grid.addWidget(AddButton(QStringLiteral("&Randomize"), QStringLiteral("Randomize"),
                             [this] { RandomizeCurrent(); }),
                   0, 3);
    grid.addWidget(
        AddButton(QStringLiteral("A&gain"), QStringLiteral("Again"), [this] { Again(); }), 0, 4);
}

void TExploreForm::AddTargetRows(QGridLayout& grid) {
    Target = new QComboBox;
    Target->setAccessibleName(QStringLiteral("Target"));
    auto* targetLabel = new QLabel(QStringLiteral("&Target"));
    targetLabel->setBuddy(Target);
    grid.addWidget(targetLabel, 1, 0);
    grid.addWidget(Target, 1, 1, 1, 2);
    // The pick does not come back from this call; it arrives later through SetLibraryTarget.
    grid.addWidget(AddButton(QStringLiteral("From &Library..."), QStringLiteral("Pick in library"),
                             [this] { Host.PickInLibrary(); }),
                   1, 3, 1, 2);
    NudgeWeight = new QSpinBox;
    NudgeWeight->setRange(-100, 100);
    NudgeWeight->setSuffix(QStringLiteral(" %"));
    NudgeWeight->setValue(DefaultNudge);
    NudgeWeight->setAccessibleName(QStringLiteral("Nudge weight"));
    grid.addWidget(NudgeWeight, 2, 1);
    grid.addWidget(
        AddButton(QStringLiteral("&Nudge"), QStringLiteral("Nudge"), [this] { NudgeCurrent(); }), 2,
        2);
    MergeShare = new QComboBox;
    MergeShare->setAccessibleName(QStringLiteral("Merge share"));
    // The percentage travels as the entry's data, which MergeCurrent reads, so the caption can
    // change freely. Index 1, chosen below, is 50 %.
    for (const int percent : {25, 50, 75, 100})
        MergeShare->addItem(QStringLiteral("%1 %").arg(percent), percent);
    MergeShare->setCurrentIndex(1);
    grid.addWidget(MergeShare, 2, 3);
    grid.addWidget(
        AddButton(QStringLiteral("M&erge"), QStringLiteral("Merge"), [this] { MergeCurrent(); }), 2,
        4);
}

QWidget* TExploreForm::BuildClimber() {
    auto* box = new QGroupBox(QStringLiteral("Hill-climb"));
    auto* layout = new QVBoxLayout(box);
    auto* grid = new QGridLayout;
    // Four buttons to a row: candidate 6 lands in row 1, column 2, shows 7 and has the key E. The
    // layout has to stay in step with CandidateKeys.
    for (int candidate = 0; candidate < XHillClimber::CandidateCount; ++candidate) {
        auto* button = AddButton(QString::number(candidate + 1),
                                 QStringLiteral("Candidate %1").arg(candidate + 1),
                                 [this, candidate] { Audition(candidate); });
        button->setCheckable(true);
        Candidates[std::size_t(candidate)] = button;
        grid->addWidget(button, candidate / 4, candidate % 4);
    }
    layout->addLayout(grid);
    auto* commands = new QHBoxLayout;
    const std::array<const char*, 3> rankCaptions{"Rank &A", "Rank &B", "Rank &C"};
    for (int rank = 0; rank < XHillClimber::RankCount; ++rank) {
        const QString caption = QLatin1StringView(rankCaptions[std::size_t(rank)]);
        commands->addWidget(AddButton(caption, QString(caption).remove(QLatin1Char('&')),
                                      [this, rank] { Rank(rank); }));
    }
    commands->addWidget(
        AddButton(QStringLiteral("C&limb"), QStringLiteral("Climb"), [this] { Climb(); }));
    commands->addWidget(
        AddButton(QStringLiteral("Bac&k"), QStringLiteral("Back"), [this] { Back(); }));
    commands->addWidget(AddButton(QStringLiteral("Kee&p"), QStringLiteral("Keep candidate"),
                                  [this] { KeepCandidate(); }));
    layout->addLayout(commands);
    return box;
}

QWidget* TExploreForm::BuildMorph() {
    auto* box = new QGroupBox(QStringLiteral("Morph"));
    auto* layout = new QVBoxLayout(box);
    MorphPad = new TMorphPad(box);
    MorphPad->OnMoved = [this](int x, int y) { Guarded([&] { MorphTo(x, y); }); };
    layout->addWidget(MorphPad);
    const std::array<const char*, 3> cornerNames{"Top right", "Bottom left", "Bottom right"};
    // The top left corner has no box because it stands for the current patch. Corners[0] is
    // therefore patches[1] in MorphResult.
    for (std::size_t corner = 0; corner < Corners.size(); ++corner) {
        Corners[corner] = new QComboBox;
        Corners[corner]->setAccessibleName(QLatin1StringView(cornerNames[corner]) +
                                           QStringLiteral(" corner"));
        // activated comes from the user's choice alone, so FillTargets can refill the boxes
        // without running this slot for each of them.
        connect(Corners[corner], &QComboBox::activated, this,
                GuardedSlot([this](int) { ShowMorphCorners(); }));
        layout->addWidget(Corners[corner]);
    }
    layout->addWidget(AddButton(QStringLiteral("Keep m&orph"), QStringLiteral("Keep morph"),
                                [this] { KeepMorph(); }));
    return box;
}

QWidget* TExploreForm::BuildChanges() {
    auto* box = new QGroupBox(QStringLiteral("Changed rows"));
    auto* layout = new QVBoxLayout(box);
    Changes = new QListWidget;
    Changes->setAccessibleName(QStringLiteral("Changed rows"));
    layout->addWidget(Changes);
    return box;
}

void TExploreForm::BuildKeys() {
    const auto add = [this](const QKeySequence& keys, const std::function<void()>& command) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, GuardedSlot([command] { command(); }));
    };
    add(QKeySequence::Undo, [this] { UndoStep(); });
    add(QKeySequence(QStringLiteral("Ctrl+Shift+Z")), [this] { RedoStep(); });
    add(QKeySequence(QStringLiteral("Ctrl+Y")), [this] { RedoStep(); });
    add(QKeySequence(QStringLiteral("Ctrl+M")), [this] { MutateCurrent(); });
    add(QKeySequence(QStringLiteral("Ctrl+R")), [this] { RandomizeCurrent(); });
    add(QKeySequence(QStringLiteral("Ctrl+G")), [this] { Again(); });
    for (int candidate = 0; candidate < XHillClimber::CandidateCount; ++candidate)
        add(QKeySequence(QLatin1StringView(CandidateKeys[std::size_t(candidate)])),
            [this, candidate] { Audition(candidate); });
}

void TExploreForm::LoadLocks() {
    QString unknown;
    const QStringList keys = Host.Settings()
                                 .ReadGroupString(SettingsGroup, LocksValue, QString())
                                 .split(QLatin1Char(','), Qt::SkipEmptyParts);
    // A key that names no row (from another version) is skipped, not a reason to lose the rest.
    XRowLocks locks;
    for (const QString& key : keys)
        locks |= LocksNamed({key}, unknown);
    FillingLocks = true;
    for (int index = 0; index < LockListWidget->count(); ++index) {
        QListWidgetItem* item = LockListWidget->item(index);
        item->setCheckState(locks.test(std::size_t(item->data(Qt::UserRole).toInt()))
                                ? Qt::Checked
                                : Qt::Unchecked);
    }
    FillingLocks = false;
}

// The keys are joined by the comma at which LoadLocks splits them, so a key must not contain one.
void TExploreForm::SaveLocks() {
    Host.Settings().WriteGroupString(SettingsGroup, LocksValue,
                                     LockedKeys(Locks()).join(QLatin1Char(',')));
}

// Read from the check marks at each call, so an operator repeated by Again respects the locks as
// they stand then, not as they were the first time.
XRowLocks TExploreForm::Locks() const {
    XRowLocks locks;
    for (int index = 0; index < LockListWidget->count(); ++index) {
        const QListWidgetItem* item = LockListWidget->item(index);
        if (item->checkState() == Qt::Checked)
            locks.set(std::size_t(item->data(Qt::UserRole).toInt()));
    }
    return locks;
}

// The change of the check mark fires itemChanged, so a lock set through here is saved like one the
// user ticks.
void TExploreForm::SetLocked(int byte, bool locked) {
    for (int index = 0; index < LockListWidget->count(); ++index) {
        QListWidgetItem* item = LockListWidget->item(index);
        if (item->data(Qt::UserRole).toInt() == byte)
            item->setCheckState(locked ? Qt::Checked : Qt::Unchecked);
    }
}

void TExploreForm::FillTargets() {
    const auto fill = [this](QComboBox& choice, bool withNone, bool withEditBuffer) {
        // The choice is remembered by its data because indexes shift when the current slot is left
        // out. With slot 2 current, slot 3 is entry 2 of Target; with slot 5 current it is entry
        // 3. An entry that has gone falls back to the first.
        const QVariant kept = choice.currentData();
        choice.clear();
        if (withNone)
            choice.addItem(QStringLiteral("(none)"), -1);
        for (int slot = 0; slot < PatchCount; ++slot) {
            if (slot != Host.CurrentSlot())
                choice.addItem(SlotName(slot) + QStringLiteral("  ") + Host.Slot(slot).Name, slot);
        }
        if (TargetFromLibrary)
            choice.addItem(QStringLiteral("Library: ") + TargetFromLibrary->Name, LibraryTarget);
        if (withEditBuffer)
            choice.addItem(QStringLiteral("Edit buffer (received)"), EditBufferTarget);
        const int index = choice.findData(kept);
        choice.setCurrentIndex(index >= 0 ? index : 0);
    };
    fill(*Target, false, true);
    for (QComboBox* corner : Corners)
        fill(*corner, true, false);
    ShowMorphCorners();
}

const XPatch& TExploreForm::Current() const {
    return Host.Slot(Host.CurrentSlot());
}

void TExploreForm::SetLibraryTarget(const XPatch& patch) {
    // Stored before the refill, which adds the library entry only when there is a patch for it;
    // the findData below relies on that entry. A corner set to the library follows the new pick.
    TargetFromLibrary = patch;
    FillTargets();
    Target->setCurrentIndex(Target->findData(LibraryTarget));
}

// The patch of a target or corner entry: another slot or the library's pick; nothing for "(none)"
// and the edit buffer, which has to be asked for.
std::optional<XPatch> TExploreForm::ChoicePatch(const QComboBox& choice) const {
    // The boxes are empty until FillTargets has run. Without this test the missing data would
    // convert to 0 and be taken for the first slot.
    if (choice.count() == 0)
        return std::nullopt;
    const int slot = choice.currentData().toInt();
    if (slot == LibraryTarget)
        return TargetFromLibrary;
    // Catches the negative entries that remain, "(none)" and the edit buffer.
    if (slot < 0 || slot >= PatchCount)
        return std::nullopt;
    return Host.Slot(slot);
}

// The chosen slot or library patch, or the edit buffer as the synthesizer answers for it now.
std::optional<XPatch> TExploreForm::TargetPatch() {
    if (Target->currentData().toInt() == EditBufferTarget) {
        // Waiting rows have to leave before the request, or the synthesizer would answer with a
        // sound older than the one wanted.
        FlushNow();
        return Host.ReceiveEditBuffer();
    }
    return ChoicePatch(*Target);
}

bool TExploreForm::Refused() const {
    return Host.Busy();
}

void TExploreForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FillTargets();
    if (!Auditioning)
        Mirror.Know(Current());
    // The climb starts at the first showing only, so closing and reopening the window keeps the
    // candidates and their ranks.
    if (!ClimbStarted) {
        HillClimber.Start(Current(), Locks());
        ClimbStarted = true;
        ShowCandidates();
    }
}

// The edit buffer goes back to the current patch once the window is gone.
void TExploreForm::hideEvent(QHideEvent* event) {
    Guarded([this] { EndAudition(); });
    QDialog::hideEvent(event);
}

// Nothing is sent here: the mirror is told that the edit buffer already holds the new current
// patch, and rows still waiting for the old one are dropped. With Auditioning cleared and the pad
// back at 0, 0, the FillTargets below sends no morph either.
void TExploreForm::CurrentSlotChanged() {
    Auditioning = false;
    AuditionedIndex = -1;
    SendTimer.stop();
    Mirror.Know(Current());
    HillClimber.Start(Current(), Locks());
    ClimbStarted = true;
    MorphPad->SetPoint(0, 0);
    if (isVisible())
        FillTargets();
    ShowCandidates();
}

// The host has put the current patch back into the edit buffer, so the trial ends without a send.
// Unlike a change of slot, this leaves the climb and the morph pad as they are.
void TExploreForm::EditBufferRestored() {
    Auditioning = false;
    AuditionedIndex = -1;
    SendTimer.stop();
    Mirror.Know(Current());
    ShowCandidates();
}

void TExploreForm::RunOperator(const std::function<XPatch(const XPatch& current)>& apply) {
    if (Refused())
        return;
    // Has to come before the step. Afterwards Current() is the changed patch, and telling the
    // mirror that it is held would leave nothing to send.
    AssumeCurrentHeld();
    EndAudition();
    ApplyAsStep(apply(Current()));
    LastOperator = apply;
    UndoCountAfterLast = Host.UndoCount();
}

// The strength is captured by value while Locks and Random are read when the operator runs. Again
// therefore repeats the same strength with new random numbers.
void TExploreForm::MutateCurrent() {
    const int percent = Strength->value();
    RunOperator([this, percent](const XPatch& current) {
        return Mutate(current, Locks(), percent, Random);
    });
}

void TExploreForm::RandomizeCurrent() {
    RunOperator([this](const XPatch& current) { return Randomize(current, Locks(), Random); });
}

void TExploreForm::Again() {
    if (Refused() || !LastOperator)
        return;
    // Only while the last step is still the operator's own: after anything else it would take
    // back another change.
    if (Host.UndoCount() == UndoCountAfterLast) {
        EndAudition();
        Host.Undo();
        Mirror.Know(Current());
    }
    // A copy, because RunOperator takes the operator by reference and assigns LastOperator itself.
    const auto repeat = LastOperator;
    RunOperator(repeat);
}

void TExploreForm::NudgeCurrent() {
    if (Refused())
        return;
    const std::optional<XPatch> goal = TargetPatch();
    if (!goal)
        return;
    const int weight = NudgeWeight->value();
    // The goal is copied into the operator, so Again nudges towards the same patch without another
    // request to the synthesizer. Receiving it can take a while, and RunOperator checks Refused
    // once more afterwards.
    RunOperator([this, goal = *goal, weight](const XPatch& current) {
        return Nudge(current, goal, Locks(), weight);
    });
}

void TExploreForm::MergeCurrent() {
    if (Refused())
        return;
    const std::optional<XPatch> other = TargetPatch();
    if (!other)
        return;
    const int percent = MergeShare->currentData().toInt();
    // Merge also draws from Random, so Again may give a different result with the same share.
    RunOperator([this, other = *other, percent](const XPatch& current) {
        return Merge(current, other, Locks(), percent, Random);
    });
}

void TExploreForm::ApplyAsStep(const XPatch& patch) {
    // A copy, since Current() refers to the bank's own patch, which ApplyToCurrent changes.
    const XPatch before = Current();
    // Equal data makes no step in the history, so Ctrl+Z does not meet a step without effect.
    if (before.Data == patch.Data) {
        ShowChanges(before, patch);
        return;
    }
    Host.ApplyToCurrent(patch);
    ShowChanges(before, Current());
    Send(Current());
}

void TExploreForm::UndoStep() {
    RunHistoryStep(&IExploreHost::Undo);
}

void TExploreForm::RedoStep() {
    RunHistoryStep(&IExploreHost::Redo);
}

// The editor sends what its step changes, from the current patch: the edit buffer must hold
// that patch first.
void TExploreForm::RunHistoryStep(void (IExploreHost::*step)()) {
    if (Refused())
        return;
    EndAudition();
    // EndAudition may leave rows waiting for a later period; this sends them now, ahead of what
    // the step itself sends.
    FlushNow();
    const XPatch before = Current();
    (Host.*step)();
    // The host has sent the step's changes itself, so the mirror is only told the result;
    // otherwise the next plan would send them again.
    Mirror.Know(Current());
    ShowChanges(before, Current());
}

void TExploreForm::Audition(int candidate) {
    if (Refused() || candidate < 0 || candidate >= XHillClimber::CandidateCount)
        return;
    // Must come before Auditioning is set, because it does nothing during an audition. From one
    // candidate to the next the mirror already knows what was sent last.
    AssumeCurrentHeld();
    AuditionedIndex = candidate;
    Auditioning = true;
    Send(HillClimber.Candidates()[std::size_t(candidate)]);
    ShowCandidates();
}

void TExploreForm::Rank(int rank) {
    // A rank goes to the candidate last auditioned, so there is nothing to rank before one has
    // been played.
    if (AuditionedIndex < 0)
        return;
    HillClimber.Pick(rank, AuditionedIndex);
    ShowCandidates();
}

void TExploreForm::Climb() {
    // After a successful climb the same numbers stand for other patches, so the auditioned index
    // no longer applies and the current patch is put back. When Climb answers false, the audition
    // goes on.
    if (HillClimber.Climb()) {
        AuditionedIndex = -1;
        EndAudition();
    }
    ShowCandidates();
}

void TExploreForm::Back() {
    if (HillClimber.Back()) {
        AuditionedIndex = -1;
        EndAudition();
    }
    ShowCandidates();
}

void TExploreForm::KeepCandidate() {
    if (Refused() || AuditionedIndex < 0)
        return;
    const XPatch kept = HillClimber.Candidates()[std::size_t(AuditionedIndex)];
    // Cleared directly and not through EndAudition, which would send the old current patch just
    // before the kept one replaces it.
    Auditioning = false;
    ApplyAsStep(kept);
    // Forgotten so that Again does not run an older operator on top of the kept candidate.
    LastOperator = nullptr;
}

XPatch TExploreForm::MorphResult() const {
    // A corner without a patch keeps the current one, so the pad changes nothing in that
    // direction.
    std::array<XPatch, 4> patches{Current(), Current(), Current(), Current()};
    for (std::size_t corner = 0; corner < Corners.size(); ++corner) {
        if (const std::optional<XPatch> patch = ChoicePatch(*Corners[corner]))
            patches[corner + 1] = *patch;
    }
    return Morph(patches, PadWeights(MorphPad->X(), MorphPad->Y(), TMorphPad::Scale), Locks());
}

// The coordinates go unused because MorphResult reads the position from the pad, which also serves
// KeepMorph and ShowMorphCorners.
void TExploreForm::MorphTo(int, int) {
    if (Refused())
        return;
    AssumeCurrentHeld();
    Auditioning = true;
    Send(MorphResult());
}

void TExploreForm::KeepMorph() {
    if (Refused())
        return;
    // Worked out before the step, because the current patch is itself one corner of the morph.
    const XPatch result = MorphResult();
    Auditioning = false;
    ApplyAsStep(result);
    LastOperator = nullptr;
    // The kept morph is now the top left corner. Left where it was, the pad would blend that
    // result with the other corners a second time.
    MorphPad->SetPoint(0, 0);
}

void TExploreForm::ShowMorphCorners() {
    QStringList names{SlotName(Host.CurrentSlot())};
    for (QComboBox* corner : Corners) {
        const int slot = corner->currentData().toInt();
        if (slot == LibraryTarget)
            names << TargetFromLibrary->Name;
        else
            names << (slot >= 0 && slot < PatchCount ? SlotName(slot) : QStringLiteral("-"));
    }
    MorphPad->SetCornerNames(names);
    if (Auditioning && (MorphPad->X() != 0 || MorphPad->Y() != 0))
        Send(MorphResult());
}

// Between auditions the editor keeps the edit buffer holding the current patch, its knobs
// edits included, so that is what the next change starts from.
void TExploreForm::AssumeCurrentHeld() {
    // While rows are pending the synthesizer does not hold the wanted patch yet, and declaring it
    // known would lose them.
    if (!Auditioning && !Mirror.Pending())
        Mirror.Know(Current());
}

// The current patch goes back within the period's bound like any other change; what waits is
// sent at the latest when the window is destroyed.
void TExploreForm::EndAudition() {
    if (!Auditioning)
        return;
    Auditioning = false;
    Send(Current());
}

void TExploreForm::Send(const XPatch& patch) {
    // The new wish replaces one that has not left yet, so a quick drag across the pad sends the
    // newest values instead of working through each position.
    Mirror.Want(patch);
    if (Mirror.Pending())
        SendPlanned();
}

void TExploreForm::FlushNow() {
    // TakePlan without a test holds nothing back, so no row is left for the timer.
    SendTimer.stop();
    if (Mirror.Pending())
        SendPlan(Mirror.TakePlan());
}

// A row goes at most once per MIDI period: the first change of a row leaves at once, and while
// its message has not left in a cycle that has ended, the row's newest value waits and the
// window looks again until it may go, unless the output keeps to that itself.
void TExploreForm::SendPlanned() {
    SendTimer.stop();
    SendPlan(Mirror.TakePlan([this](int controller) { return OnItsWay(controller); }));
    if (Mirror.Pending())
        SendTimer.start(WaitLookMilliseconds);
}

void TExploreForm::SendPlan(const XEditBufferMirror::XSendPlan& plan) {
    if (plan.Empty())
        return;
    if (plan.Dump)
        Host.SendDump(Mirror.Wanted());
    for (const auto& [number, value] : plan.ControlChanges)
        Host.SendControlChange(number, value);
    // Taken after the sends, so that the one mark covers every message of this plan.
    const std::uint64_t mark = Host.SentMark();
    // Key 0 stands for the dump in SentMarks; OnItsWay reads it the same way.
    if (plan.Dump)
        SentMarks[0] = mark;
    for (const auto& [number, value] : plan.ControlChanges)
        SentMarks[number] = mark;
}

// A dump carries every row, so it waits for every earlier message, and every row waits for it.
// An output that keeps only the newest value of a controller still waiting sends a row once per
// period by itself, so a row waits only for a dump.
bool TExploreForm::OnItsWay(int controller) const {
    // A number without an entry has not been sent yet, so it does not wait.
    const auto waiting = [this](int number) {
        const auto found = SentMarks.find(number);
        return found != SentMarks.end() && !Host.MarkLeft(found->second);
    };
    // If controller 20 was sent in the period still running, its next value waits while 21 may
    // leave at once. A dump that has not left holds back both.
    if (controller != 0)
        return (!Host.KeepsLatestControl() && waiting(controller)) || waiting(0);
    return std::ranges::any_of(SentMarks,
                               [this](const auto& sent) { return !Host.MarkLeft(sent.second); });
}

void TExploreForm::ShowChanges(const XPatch& before, const XPatch& after) {
    // The list of lines stays empty when nothing changed, while the box shows a sentence saying
    // so; ChangeLines therefore answers without that sentence.
    ChangeLineList.clear();
    for (const XRowChange& change : ChangedRows(before, after))
        ChangeLineList << ChangeText(change);
    Changes->clear();
    if (ChangeLineList.isEmpty())
        Changes->addItem(QStringLiteral("Nothing changed"));
    else
        Changes->addItems(ChangeLineList);
}

QStringList TExploreForm::ChangeLines() const {
    return ChangeLineList;
}

void TExploreForm::ShowCandidates() {
    const auto& picks = HillClimber.Picks();
    for (int candidate = 0; candidate < XHillClimber::CandidateCount; ++candidate) {
        // Candidate 4 picked for the first rank reads "5 A". The same text goes into the
        // accessible name, so a screen reader tells the rank too.
        QString caption = QString::number(candidate + 1);
        for (int rank = 0; rank < XHillClimber::RankCount; ++rank) {
            if (picks[std::size_t(rank)] == candidate)
                caption += QStringLiteral(" ") + QLatin1Char(char('A' + rank));
        }
        QPushButton* button = Candidates[std::size_t(candidate)];
        button->setText(caption);
        button->setChecked(candidate == AuditionedIndex);
        button->setAccessibleName(QStringLiteral("Candidate ") + caption);
    }
}
