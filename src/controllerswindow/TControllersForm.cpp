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
    : QDialog(owner), Map(controllerMap) {
    setWindowTitle(QStringLiteral("Controllers"));
    setAccessibleName(QStringLiteral("Controllers"));
    BuildLayout();
    ConnectButtons();
    ApplyWindowLook(*this);
    ShowMap();
}

void TControllersForm::BuildLayout() {
    HintLabel = new QLabel(IdleHint, this);
    HintLabel->setWordWrap(true);
    TableWidget = new QTableWidget(0, 4, this);
    TableWidget->setHorizontalHeaderLabels({QStringLiteral("Controller"),
                                            QStringLiteral("Parameter"), QStringLiteral("Mode"),
                                            QStringLiteral("Last value")});
    TableWidget->setAccessibleName(QStringLiteral("Controller mappings"));
    TableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    TableWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    TableWidget->setTabKeyNavigation(false);
    TableWidget->verticalHeader()->hide();
    TableWidget->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    TableWidget->horizontalHeader()->setStretchLastSection(true);
    Mode = new QComboBox(this);
    for (const XControllerMode entry : Modes)
        Mode->addItem(ModeCaption(entry));
    Mode->setAccessibleName(QStringLiteral("Mode"));
    auto* modeLabel = new QLabel(QStringLiteral("&Mode:"), this);
    modeLabel->setBuddy(Mode);
    auto* modeRow = new QHBoxLayout();
    modeRow->addWidget(modeLabel);
    modeRow->addWidget(Mode, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(HintLabel);
    layout->addWidget(TableWidget, 1);
    layout->addLayout(modeRow);
    layout->addWidget(BuildTargetButtons());
    layout->addWidget(BuildButtons());
    resize(520, 320);
}

QWidget* TControllersForm::BuildButtons() {
    auto* buttons = new QWidget(this);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    Learn = new QPushButton(QStringLiteral("&Learn"), buttons);
    Learn->setCheckable(true);
    Remove = new QPushButton(QStringLiteral("&Remove"), buttons);
    Clear = new QPushButton(QStringLiteral("Clear &All"), buttons);
    ExportButton = new QPushButton(QStringLiteral("&Export..."), buttons);
    ImportButton = new QPushButton(QStringLiteral("&Import..."), buttons);
    auto* close = new QPushButton(QStringLiteral("Close"), buttons);
    for (QPushButton* button : {Learn, Remove, Clear, ExportButton, ImportButton, close}) {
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
    LearnSelected = new QPushButton(QStringLiteral("Learn for &Selected"), buttons);
    LearnSelected->setAutoDefault(false);
    row->addWidget(LearnSelected);
    LearnAcross = new QPushButton(QStringLiteral("Learn Morph A&cross"), buttons);
    LearnDown = new QPushButton(QStringLiteral("Learn Morph &Down"), buttons);
    for (QPushButton* button : {LearnAcross, LearnDown}) {
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    row->addStretch(1);
    return buttons;
}

void TControllersForm::ConnectButtons() {
    connect(LearnSelected, &QPushButton::clicked, this, GuardedSlot([this] {
                const int row = SelectedRow();
                if (row >= 0)
                    LearnFor(Map.Mappings()[std::size_t(row)].Byte);
            }));
    connect(LearnAcross, &QPushButton::clicked, this,
            GuardedSlot([this] { LearnFor(MorphAxisX); }));
    connect(LearnDown, &QPushButton::clicked, this, GuardedSlot([this] { LearnFor(MorphAxisY); }));
    connect(Learn, &QPushButton::clicked, this, GuardedSlot([this](bool checked) {
                if (OnLearning)
                    OnLearning(checked);
            }));
    connect(Remove, &QPushButton::clicked, this, GuardedSlot([this] { RemoveSelected(); }));
    connect(Clear, &QPushButton::clicked, this, GuardedSlot([this] { ClearMap(); }));
    connect(ExportButton, &QPushButton::clicked, this, GuardedSlot([this] { ExportMap(); }));
    connect(ImportButton, &QPushButton::clicked, this, GuardedSlot([this] { ImportMap(); }));
    connect(Mode, &QComboBox::activated, this,
            GuardedSlot([this](int index) { ChooseMode(index); }));
    connect(TableWidget, &QTableWidget::itemSelectionChanged, this,
            GuardedSlot([this] { ShowSelectedMode(); }));
}

void TControllersForm::LearnFor(int byte) {
    if (OnLearnFor)
        OnLearnFor(byte);
}

void TControllersForm::ShowMap() {
    const int selected = SelectedRow();
    TableWidget->setRowCount(int(Map.Mappings().size()));
    for (int row = 0; row < TableWidget->rowCount(); ++row)
        FillRow(row);
    if (TableWidget->rowCount() > 0)
        TableWidget->selectRow(std::clamp(selected, 0, TableWidget->rowCount() - 1));
    Remove->setEnabled(TableWidget->rowCount() > 0);
    LearnSelected->setEnabled(TableWidget->rowCount() > 0);
    Clear->setEnabled(TableWidget->rowCount() > 0);
    ShowSelectedMode();
}

void TControllersForm::FillRow(int row) {
    const XControllerMapping& mapping = Map.Mappings()[std::size_t(row)];
    TableWidget->setItem(
        row, 0,
        Cell(QStringLiteral("%1 on channel %2").arg(mapping.Number).arg(mapping.Channel + 1)));
    TableWidget->setItem(row, 1, Cell(RowCaption(mapping.Byte)));
    TableWidget->setItem(row, 2, Cell(ModeCaption(mapping.Mode)));
    TableWidget->setItem(row, 3,
                         Cell(mapping.LastValue < 0 ? QStringLiteral("none yet")
                                                    : QString::number(mapping.LastValue)));
}

void TControllersForm::ShowLearning(bool learning, int targetByte) {
    Learn->setChecked(learning);
    if (!learning)
        HintLabel->setText(IdleHint);
    else if (targetByte < 0)
        HintLabel->setText(
            QStringLiteral("Learning: touch the control in the editor that the knob is "
                           "to move. Escape ends learning."));
    else
        HintLabel->setText(QStringLiteral("Learning for %1: move a knob on the controller. Escape "
                                          "ends learning.")
                               .arg(RowCaption(targetByte)));
}

bool TControllersForm::Learning() const {
    return Learn->isChecked();
}

void TControllersForm::ExportMap() {
    const QString path = Modal::Current().SaveFile(
        {QStringLiteral("Export Controllers"), FileFilter, QStringLiteral("txt"), {}});
    if (!path.isEmpty())
        WriteFileBytes(path, MapText(Map).toUtf8());
}

// A file that does not read leaves the map as it was.
void TControllersForm::ImportMap() {
    const QString path = Modal::Current().OpenFile(
        {QStringLiteral("Import Controllers"), FileFilter, QStringLiteral("txt"), {}});
    if (path.isEmpty())
        return;
    Map = ReadMapText(QString::fromUtf8(ReadFileBytes(path)));
    Changed();
}

void TControllersForm::RemoveSelected() {
    const int row = SelectedRow();
    if (row < 0)
        return;
    Map.RemoveAt(std::size_t(row));
    Changed();
}

void TControllersForm::ClearMap() {
    if (Map.Empty() ||
        !Modal::Current().AskYesNo(QStringLiteral("Remove every controller mapping?")))
        return;
    Map.Clear();
    Changed();
}

void TControllersForm::ChooseMode(int index) {
    const int row = SelectedRow();
    if (row < 0 || index < 0 || index >= int(Modes.size()))
        return;
    Map.SetMode(std::size_t(row), Modes[std::size_t(index)]);
    Changed();
}

void TControllersForm::ShowSelectedMode() {
    const int row = SelectedRow();
    Mode->setEnabled(row >= 0);
    if (row < 0)
        return;
    const XControllerMode current = Map.Mappings()[std::size_t(row)].Mode;
    Mode->setCurrentIndex(int(std::ranges::find(Modes, current) - Modes.begin()));
}

int TControllersForm::SelectedRow() const {
    const QList<QTableWidgetSelectionRange> ranges = TableWidget->selectedRanges();
    if (ranges.isEmpty() || ranges.front().topRow() >= int(Map.Mappings().size()))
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
