#include "controllerswindow/TControllersForm.h"

#include "controllers/ControllerText.h"
#include "controllers/XControllerMap.h"
#include "interface/services/ErrorGuard.h"
#include "interface/services/Modal.h"
#include "interface/services/WindowLook.h"
#include "util/FileBytes.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <array>

namespace {

constexpr std::array Modes{XControllerMode::Absolute, XControllerMode::RelativeOffset,
                           XControllerMode::RelativeTwosComplement, XControllerMode::PickUp};

const QString FileFilter = QStringLiteral("Controller mappings (*.txt)|*.txt|All Files (*.*)|*.*");

const QString IdleHint = QStringLiteral(
    "Learn: press it, touch a control in the editor, then move a knob on the controller.");

QTableWidgetItem* Cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

TControllersForm::TControllersForm(QWidget* owner, XControllerMap& controllerMap)
    : QDialog(owner), map(controllerMap) {
    setWindowTitle(QStringLiteral("Controllers"));
    setAccessibleName(QStringLiteral("Controllers"));
    BuildLayout();
    ConnectButtons();
    ApplyWindowLook(*this);
    ShowMap();
}

void TControllersForm::BuildLayout() {
    hint = new QLabel(IdleHint, this);
    hint->setWordWrap(true);
    table = new QTableWidget(0, 4, this);
    table->setHorizontalHeaderLabels({QStringLiteral("Controller"), QStringLiteral("Parameter"),
                                      QStringLiteral("Mode"), QStringLiteral("Last value")});
    table->setAccessibleName(QStringLiteral("Controller mappings"));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setTabKeyNavigation(false);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    mode = new QComboBox(this);
    for (const XControllerMode entry : Modes)
        mode->addItem(ModeCaption(entry));
    mode->setAccessibleName(QStringLiteral("Mode"));
    auto* modeLabel = new QLabel(QStringLiteral("&Mode:"), this);
    modeLabel->setBuddy(mode);
    auto* modeRow = new QHBoxLayout();
    modeRow->addWidget(modeLabel);
    modeRow->addWidget(mode, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(table, 1);
    layout->addLayout(modeRow);
    layout->addWidget(BuildTargetButtons());
    layout->addWidget(BuildButtons());
    resize(520, 320);
}

QWidget* TControllersForm::BuildButtons() {
    auto* buttons = new QWidget(this);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    learn = new QPushButton(QStringLiteral("&Learn"), buttons);
    learn->setCheckable(true);
    remove = new QPushButton(QStringLiteral("&Remove"), buttons);
    clear = new QPushButton(QStringLiteral("Clear &All"), buttons);
    exportButton = new QPushButton(QStringLiteral("&Export..."), buttons);
    importButton = new QPushButton(QStringLiteral("&Import..."), buttons);
    auto* close = new QPushButton(QStringLiteral("Close"), buttons);
    for (QPushButton* button : {learn, remove, clear, exportButton, importButton, close}) {
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    return buttons;
}

QWidget* TControllersForm::BuildTargetButtons() {
    auto* buttons = new QWidget(this);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    learnSelected = new QPushButton(QStringLiteral("Learn for &Selected"), buttons);
    learnSelected->setAutoDefault(false);
    row->addWidget(learnSelected);
    learnAcross = new QPushButton(QStringLiteral("Learn Morph A&cross"), buttons);
    learnDown = new QPushButton(QStringLiteral("Learn Morph &Down"), buttons);
    for (QPushButton* button : {learnAcross, learnDown}) {
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    row->addStretch(1);
    return buttons;
}

void TControllersForm::ConnectButtons() {
    connect(learnSelected, &QPushButton::clicked, this, GuardedSlot([this] {
                const int row = SelectedRow();
                if (row >= 0)
                    LearnFor(map.Mappings()[std::size_t(row)].Byte);
            }));
    connect(learnAcross, &QPushButton::clicked, this,
            GuardedSlot([this] { LearnFor(MorphAxisX); }));
    connect(learnDown, &QPushButton::clicked, this, GuardedSlot([this] { LearnFor(MorphAxisY); }));
    connect(learn, &QPushButton::clicked, this, GuardedSlot([this](bool checked) {
                if (OnLearning)
                    OnLearning(checked);
            }));
    connect(remove, &QPushButton::clicked, this, GuardedSlot([this] { RemoveSelected(); }));
    connect(clear, &QPushButton::clicked, this, GuardedSlot([this] { ClearMap(); }));
    connect(exportButton, &QPushButton::clicked, this, GuardedSlot([this] { ExportMap(); }));
    connect(importButton, &QPushButton::clicked, this, GuardedSlot([this] { ImportMap(); }));
    connect(mode, &QComboBox::activated, this,
            GuardedSlot([this](int index) { ChooseMode(index); }));
    connect(table, &QTableWidget::itemSelectionChanged, this,
            GuardedSlot([this] { ShowSelectedMode(); }));
}

void TControllersForm::LearnFor(int byte) {
    if (OnLearnFor)
        OnLearnFor(byte);
}

void TControllersForm::ShowMap() {
    const int selected = SelectedRow();
    table->setRowCount(int(map.Mappings().size()));
    for (int row = 0; row < table->rowCount(); ++row)
        FillRow(row);
    if (table->rowCount() > 0)
        table->selectRow(std::clamp(selected, 0, table->rowCount() - 1));
    remove->setEnabled(table->rowCount() > 0);
    learnSelected->setEnabled(table->rowCount() > 0);
    clear->setEnabled(table->rowCount() > 0);
    ShowSelectedMode();
}

void TControllersForm::FillRow(int row) {
    const XControllerMapping& mapping = map.Mappings()[std::size_t(row)];
    table->setItem(
        row, 0,
        Cell(QStringLiteral("%1 on channel %2").arg(mapping.Number).arg(mapping.Channel + 1)));
    table->setItem(row, 1, Cell(RowCaption(mapping.Byte)));
    table->setItem(row, 2, Cell(ModeCaption(mapping.Mode)));
    table->setItem(row, 3,
                   Cell(mapping.LastValue < 0 ? QStringLiteral("none yet")
                                              : QString::number(mapping.LastValue)));
}

void TControllersForm::ShowLearning(bool learning, int targetByte) {
    learn->setChecked(learning);
    if (!learning)
        hint->setText(IdleHint);
    else if (targetByte < 0)
        hint->setText(QStringLiteral("Learning: touch the control in the editor that the knob is "
                                     "to move. Escape ends learning."));
    else
        hint->setText(QStringLiteral("Learning for %1: move a knob on the controller. Escape "
                                     "ends learning.")
                          .arg(RowCaption(targetByte)));
}

bool TControllersForm::Learning() const {
    return learn->isChecked();
}

void TControllersForm::ExportMap() {
    const QString path = Modal::Current().SaveFile(
        {QStringLiteral("Export Controllers"), FileFilter, QStringLiteral("txt"), {}});
    if (!path.isEmpty())
        WriteFileBytes(path, MapText(map).toUtf8());
}

// A file that does not read leaves the map as it was.
void TControllersForm::ImportMap() {
    const QString path = Modal::Current().OpenFile(
        {QStringLiteral("Import Controllers"), FileFilter, QStringLiteral("txt"), {}});
    if (path.isEmpty())
        return;
    map = ReadMapText(QString::fromUtf8(ReadFileBytes(path)));
    Changed();
}

void TControllersForm::RemoveSelected() {
    const int row = SelectedRow();
    if (row < 0)
        return;
    map.RemoveAt(std::size_t(row));
    Changed();
}

void TControllersForm::ClearMap() {
    if (map.Empty() ||
        !Modal::Current().AskYesNo(QStringLiteral("Remove every controller mapping?")))
        return;
    map.Clear();
    Changed();
}

void TControllersForm::ChooseMode(int index) {
    const int row = SelectedRow();
    if (row < 0 || index < 0 || index >= int(Modes.size()))
        return;
    map.SetMode(std::size_t(row), Modes[std::size_t(index)]);
    Changed();
}

void TControllersForm::ShowSelectedMode() {
    const int row = SelectedRow();
    mode->setEnabled(row >= 0);
    if (row < 0)
        return;
    const XControllerMode current = map.Mappings()[std::size_t(row)].Mode;
    mode->setCurrentIndex(int(std::ranges::find(Modes, current) - Modes.begin()));
}

int TControllersForm::SelectedRow() const {
    const QList<QTableWidgetSelectionRange> ranges = table->selectedRanges();
    if (ranges.isEmpty() || ranges.front().topRow() >= int(map.Mappings().size()))
        return -1;
    return ranges.front().topRow();
}

void TControllersForm::Changed() {
    ShowMap();
    if (OnChanged)
        OnChanged();
}

void TControllersForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && Learning()) {
        Guarded([this] {
            if (OnLearning)
                OnLearning(false);
        });
        return;
    }
    QDialog::keyPressEvent(event);
}

void TControllersForm::hideEvent(QHideEvent* event) {
    if (Learning() && OnLearning)
        Guarded([this] { OnLearning(false); });
    QDialog::hideEvent(event);
}
