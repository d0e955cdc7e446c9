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

TExploreForm::TExploreForm(QWidget* owner, IExploreHost& exploreHost, std::uint64_t seed)
    : QDialog(owner), host(exploreHost), random(seed), climber(seed ^ 0x5DEECE66DULL) {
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
    LoadLocks();
    ApplyWindowLook(*this);
    sendTimer.setSingleShot(true);
    connect(&sendTimer, &QTimer::timeout, this, GuardedSlot([this] { SendPlanned(); }));
}

TExploreForm::~TExploreForm() {
    Guarded([this] { FlushNow(); });
}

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
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, GuardedSlot([command] { command(); }));
    return button;
}

QWidget* TExploreForm::BuildLocks() {
    auto* box = new QGroupBox(QStringLiteral("Locked rows"));
    auto* layout = new QVBoxLayout(box);
    lockList = new QListWidget;
    lockList->setAccessibleName(QStringLiteral("Locked rows"));
    for (const XParameterRow* row : PatchRows()) {
        auto* item = new QListWidgetItem(RowCaption(*row), lockList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(Qt::UserRole, row->Byte);
    }
    connect(lockList, &QListWidget::itemChanged, this, GuardedSlot([this](QListWidgetItem*) {
                if (!fillingLocks)
                    SaveLocks();
            }));
    layout->addWidget(lockList);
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
    strength = new QSpinBox;
    strength->setRange(1, 100);
    strength->setSuffix(QStringLiteral(" %"));
    strength->setValue(DefaultStrength);
    strength->setAccessibleName(QStringLiteral("Strength"));
    auto* strengthLabel = new QLabel(QStringLiteral("&Strength"));
    strengthLabel->setBuddy(strength);
    grid.addWidget(strengthLabel, 0, 0);
    grid.addWidget(strength, 0, 1);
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
    target = new QComboBox;
    target->setAccessibleName(QStringLiteral("Target"));
    auto* targetLabel = new QLabel(QStringLiteral("&Target"));
    targetLabel->setBuddy(target);
    grid.addWidget(targetLabel, 1, 0);
    grid.addWidget(target, 1, 1, 1, 2);
    grid.addWidget(AddButton(QStringLiteral("From &Library..."), QStringLiteral("Pick in library"),
                             [this] { host.PickInLibrary(); }),
                   1, 3, 1, 2);
    nudgeWeight = new QSpinBox;
    nudgeWeight->setRange(-100, 100);
    nudgeWeight->setSuffix(QStringLiteral(" %"));
    nudgeWeight->setValue(DefaultNudge);
    nudgeWeight->setAccessibleName(QStringLiteral("Nudge weight"));
    grid.addWidget(nudgeWeight, 2, 1);
    grid.addWidget(
        AddButton(QStringLiteral("&Nudge"), QStringLiteral("Nudge"), [this] { NudgeCurrent(); }), 2,
        2);
    mergeShare = new QComboBox;
    mergeShare->setAccessibleName(QStringLiteral("Merge share"));
    for (const int percent : {25, 50, 75, 100})
        mergeShare->addItem(QStringLiteral("%1 %").arg(percent), percent);
    mergeShare->setCurrentIndex(1);
    grid.addWidget(mergeShare, 2, 3);
    grid.addWidget(
        AddButton(QStringLiteral("M&erge"), QStringLiteral("Merge"), [this] { MergeCurrent(); }), 2,
        4);
}

QWidget* TExploreForm::BuildClimber() {
    auto* box = new QGroupBox(QStringLiteral("Hill-climb"));
    auto* layout = new QVBoxLayout(box);
    auto* grid = new QGridLayout;
    for (int candidate = 0; candidate < XHillClimber::CandidateCount; ++candidate) {
        auto* button = AddButton(QString::number(candidate + 1),
                                 QStringLiteral("Candidate %1").arg(candidate + 1),
                                 [this, candidate] { Audition(candidate); });
        button->setCheckable(true);
        candidates[std::size_t(candidate)] = button;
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
    pad = new TMorphPad(box);
    pad->OnMoved = [this](int x, int y) { Guarded([&] { MorphTo(x, y); }); };
    layout->addWidget(pad);
    const std::array<const char*, 3> cornerNames{"Top right", "Bottom left", "Bottom right"};
    for (std::size_t corner = 0; corner < corners.size(); ++corner) {
        corners[corner] = new QComboBox;
        corners[corner]->setAccessibleName(QLatin1StringView(cornerNames[corner]) +
                                           QStringLiteral(" corner"));
        connect(corners[corner], &QComboBox::activated, this,
                GuardedSlot([this](int) { ShowMorphCorners(); }));
        layout->addWidget(corners[corner]);
    }
    layout->addWidget(AddButton(QStringLiteral("Keep m&orph"), QStringLiteral("Keep morph"),
                                [this] { KeepMorph(); }));
    return box;
}

QWidget* TExploreForm::BuildChanges() {
    auto* box = new QGroupBox(QStringLiteral("Changed rows"));
    auto* layout = new QVBoxLayout(box);
    changes = new QListWidget;
    changes->setAccessibleName(QStringLiteral("Changed rows"));
    layout->addWidget(changes);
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
    const QStringList keys = host.Settings()
                                 .ReadGroupString(SettingsGroup, LocksValue, QString())
                                 .split(QLatin1Char(','), Qt::SkipEmptyParts);
    // A key that names no row (from another version) is skipped, not a reason to lose the rest.
    XRowLocks locks;
    for (const QString& key : keys)
        locks |= LocksNamed({key}, unknown);
    fillingLocks = true;
    for (int index = 0; index < lockList->count(); ++index) {
        QListWidgetItem* item = lockList->item(index);
        item->setCheckState(locks.test(std::size_t(item->data(Qt::UserRole).toInt()))
                                ? Qt::Checked
                                : Qt::Unchecked);
    }
    fillingLocks = false;
}

void TExploreForm::SaveLocks() {
    host.Settings().WriteGroupString(SettingsGroup, LocksValue,
                                     LockedKeys(Locks()).join(QLatin1Char(',')));
}

XRowLocks TExploreForm::Locks() const {
    XRowLocks locks;
    for (int index = 0; index < lockList->count(); ++index) {
        const QListWidgetItem* item = lockList->item(index);
        if (item->checkState() == Qt::Checked)
            locks.set(std::size_t(item->data(Qt::UserRole).toInt()));
    }
    return locks;
}

void TExploreForm::SetLocked(int byte, bool locked) {
    for (int index = 0; index < lockList->count(); ++index) {
        QListWidgetItem* item = lockList->item(index);
        if (item->data(Qt::UserRole).toInt() == byte)
            item->setCheckState(locked ? Qt::Checked : Qt::Unchecked);
    }
}

void TExploreForm::FillTargets() {
    const auto fill = [this](QComboBox& choice, bool withNone, bool withEditBuffer) {
        const QVariant kept = choice.currentData();
        choice.clear();
        if (withNone)
            choice.addItem(QStringLiteral("(none)"), -1);
        for (int slot = 0; slot < PatchCount; ++slot) {
            if (slot != host.CurrentSlot())
                choice.addItem(SlotName(slot) + QStringLiteral("  ") + host.Slot(slot).Name, slot);
        }
        if (libraryTarget)
            choice.addItem(QStringLiteral("Library: ") + libraryTarget->Name, LibraryTarget);
        if (withEditBuffer)
            choice.addItem(QStringLiteral("Edit buffer (received)"), EditBufferTarget);
        const int index = choice.findData(kept);
        choice.setCurrentIndex(index >= 0 ? index : 0);
    };
    fill(*target, false, true);
    for (QComboBox* corner : corners)
        fill(*corner, true, false);
    ShowMorphCorners();
}

const XPatch& TExploreForm::Current() const {
    return host.Slot(host.CurrentSlot());
}

void TExploreForm::SetLibraryTarget(const XPatch& patch) {
    libraryTarget = patch;
    FillTargets();
    target->setCurrentIndex(target->findData(LibraryTarget));
}

// The patch of a target or corner entry: another slot or the library's pick; nothing for "(none)"
// and the edit buffer, which has to be asked for.
std::optional<XPatch> TExploreForm::ChoicePatch(const QComboBox& choice) const {
    if (choice.count() == 0)
        return std::nullopt;
    const int slot = choice.currentData().toInt();
    if (slot == LibraryTarget)
        return libraryTarget;
    if (slot < 0 || slot >= PatchCount)
        return std::nullopt;
    return host.Slot(slot);
}

// The chosen slot or library patch, or the edit buffer as the synthesizer answers for it now.
std::optional<XPatch> TExploreForm::TargetPatch() {
    if (target->currentData().toInt() == EditBufferTarget) {
        FlushNow();
        return host.ReceiveEditBuffer();
    }
    return ChoicePatch(*target);
}

bool TExploreForm::Refused() const {
    return host.Busy();
}

void TExploreForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FillTargets();
    if (!auditioning)
        mirror.Know(Current());
    if (!climbStarted) {
        climber.Start(Current(), Locks());
        climbStarted = true;
        ShowCandidates();
    }
}

// The edit buffer goes back to the current patch once the window is gone.
void TExploreForm::hideEvent(QHideEvent* event) {
    Guarded([this] { EndAudition(); });
    QDialog::hideEvent(event);
}

void TExploreForm::CurrentSlotChanged() {
    auditioning = false;
    auditioned = -1;
    sendTimer.stop();
    mirror.Know(Current());
    climber.Start(Current(), Locks());
    climbStarted = true;
    pad->SetPoint(0, 0);
    if (isVisible())
        FillTargets();
    ShowCandidates();
}

void TExploreForm::EditBufferRestored() {
    auditioning = false;
    auditioned = -1;
    sendTimer.stop();
    mirror.Know(Current());
    ShowCandidates();
}

void TExploreForm::RunOperator(const std::function<XPatch(const XPatch& current)>& apply) {
    if (Refused())
        return;
    AssumeCurrentHeld();
    EndAudition();
    ApplyAsStep(apply(Current()));
    lastOperator = apply;
    undoCountAfterLast = host.UndoCount();
}

void TExploreForm::MutateCurrent() {
    const int percent = strength->value();
    RunOperator([this, percent](const XPatch& current) {
        return Mutate(current, Locks(), percent, random);
    });
}

void TExploreForm::RandomizeCurrent() {
    RunOperator([this](const XPatch& current) { return Randomize(current, Locks(), random); });
}

void TExploreForm::Again() {
    if (Refused() || !lastOperator)
        return;
    // Only while the last step is still the operator's own: after anything else it would take
    // back another change.
    if (host.UndoCount() == undoCountAfterLast) {
        EndAudition();
        host.Undo();
        mirror.Know(Current());
    }
    const auto repeat = lastOperator;
    RunOperator(repeat);
}

void TExploreForm::NudgeCurrent() {
    if (Refused())
        return;
    const std::optional<XPatch> goal = TargetPatch();
    if (!goal)
        return;
    const int weight = nudgeWeight->value();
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
    const int percent = mergeShare->currentData().toInt();
    RunOperator([this, other = *other, percent](const XPatch& current) {
        return Merge(current, other, Locks(), percent, random);
    });
}

void TExploreForm::ApplyAsStep(const XPatch& patch) {
    const XPatch before = Current();
    if (before.Data == patch.Data) {
        ShowChanges(before, patch);
        return;
    }
    host.ApplyToCurrent(patch);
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
    FlushNow();
    const XPatch before = Current();
    (host.*step)();
    mirror.Know(Current());
    ShowChanges(before, Current());
}

void TExploreForm::Audition(int candidate) {
    if (Refused() || candidate < 0 || candidate >= XHillClimber::CandidateCount)
        return;
    AssumeCurrentHeld();
    auditioned = candidate;
    auditioning = true;
    Send(climber.Candidates()[std::size_t(candidate)]);
    ShowCandidates();
}

void TExploreForm::Rank(int rank) {
    if (auditioned < 0)
        return;
    climber.Pick(rank, auditioned);
    ShowCandidates();
}

void TExploreForm::Climb() {
    if (climber.Climb()) {
        auditioned = -1;
        EndAudition();
    }
    ShowCandidates();
}

void TExploreForm::Back() {
    if (climber.Back()) {
        auditioned = -1;
        EndAudition();
    }
    ShowCandidates();
}

void TExploreForm::KeepCandidate() {
    if (Refused() || auditioned < 0)
        return;
    const XPatch kept = climber.Candidates()[std::size_t(auditioned)];
    auditioning = false;
    ApplyAsStep(kept);
    lastOperator = nullptr;
}

XPatch TExploreForm::MorphResult() const {
    std::array<XPatch, 4> patches{Current(), Current(), Current(), Current()};
    for (std::size_t corner = 0; corner < corners.size(); ++corner) {
        if (const std::optional<XPatch> patch = ChoicePatch(*corners[corner]))
            patches[corner + 1] = *patch;
    }
    return Morph(patches, PadWeights(pad->X(), pad->Y(), TMorphPad::Scale), Locks());
}

void TExploreForm::MorphTo(int, int) {
    if (Refused())
        return;
    AssumeCurrentHeld();
    auditioning = true;
    Send(MorphResult());
}

void TExploreForm::KeepMorph() {
    if (Refused())
        return;
    const XPatch result = MorphResult();
    auditioning = false;
    ApplyAsStep(result);
    lastOperator = nullptr;
    pad->SetPoint(0, 0);
}

void TExploreForm::ShowMorphCorners() {
    QStringList names{SlotName(host.CurrentSlot())};
    for (QComboBox* corner : corners) {
        const int slot = corner->currentData().toInt();
        if (slot == LibraryTarget)
            names << libraryTarget->Name;
        else
            names << (slot >= 0 && slot < PatchCount ? SlotName(slot) : QStringLiteral("-"));
    }
    pad->SetCornerNames(names);
    if (auditioning && (pad->X() != 0 || pad->Y() != 0))
        Send(MorphResult());
}

// Between auditions the editor keeps the edit buffer holding the current patch, its knobs
// edits included, so that is what the next change starts from.
void TExploreForm::AssumeCurrentHeld() {
    if (!auditioning && !mirror.Pending())
        mirror.Know(Current());
}

// The current patch goes back within the period's bound like any other change; what waits is
// sent at the latest when the window is destroyed.
void TExploreForm::EndAudition() {
    if (!auditioning)
        return;
    auditioning = false;
    Send(Current());
}

void TExploreForm::Send(const XPatch& patch) {
    mirror.Want(patch);
    if (mirror.Pending())
        SendPlanned();
}

void TExploreForm::FlushNow() {
    sendTimer.stop();
    if (mirror.Pending())
        SendPlan(mirror.TakePlan());
}

// A row goes at most once per MIDI period: the first change of a row leaves at once, and while
// its message has not left in a cycle that has ended, the row's newest value waits and the
// window looks again until it may go, unless the output keeps to that itself.
void TExploreForm::SendPlanned() {
    sendTimer.stop();
    SendPlan(mirror.TakePlan([this](int controller) { return OnItsWay(controller); }));
    if (mirror.Pending())
        sendTimer.start(WaitLookMilliseconds);
}

void TExploreForm::SendPlan(const XEditBufferMirror::XSendPlan& plan) {
    if (plan.Empty())
        return;
    if (plan.Dump)
        host.SendDump(mirror.Wanted());
    for (const auto& [number, value] : plan.ControlChanges)
        host.SendControlChange(number, value);
    const std::uint64_t mark = host.SentMark();
    if (plan.Dump)
        sentMarks[0] = mark;
    for (const auto& [number, value] : plan.ControlChanges)
        sentMarks[number] = mark;
}

// A dump carries every row, so it waits for every earlier message, and every row waits for it.
// An output that keeps only the newest value of a controller still waiting sends a row once per
// period by itself, so a row waits only for a dump.
bool TExploreForm::OnItsWay(int controller) const {
    const auto waiting = [this](int number) {
        const auto found = sentMarks.find(number);
        return found != sentMarks.end() && !host.MarkLeft(found->second);
    };
    if (controller != 0)
        return (!host.KeepsLatestControl() && waiting(controller)) || waiting(0);
    return std::ranges::any_of(sentMarks,
                               [this](const auto& sent) { return !host.MarkLeft(sent.second); });
}

void TExploreForm::ShowChanges(const XPatch& before, const XPatch& after) {
    changeLines.clear();
    for (const XRowChange& change : ChangedRows(before, after))
        changeLines << ChangeText(change);
    changes->clear();
    if (changeLines.isEmpty())
        changes->addItem(QStringLiteral("Nothing changed"));
    else
        changes->addItems(changeLines);
}

QStringList TExploreForm::ChangeLines() const {
    return changeLines;
}

void TExploreForm::ShowCandidates() {
    const auto& picks = climber.Picks();
    for (int candidate = 0; candidate < XHillClimber::CandidateCount; ++candidate) {
        QString caption = QString::number(candidate + 1);
        for (int rank = 0; rank < XHillClimber::RankCount; ++rank) {
            if (picks[std::size_t(rank)] == candidate)
                caption += QStringLiteral(" ") + QLatin1Char(char('A' + rank));
        }
        QPushButton* button = candidates[std::size_t(candidate)];
        button->setText(caption);
        button->setChecked(candidate == auditioned);
        button->setAccessibleName(QStringLiteral("Candidate ") + caption);
    }
}
