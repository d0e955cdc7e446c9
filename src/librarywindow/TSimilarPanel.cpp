/*
 * Lists the patches nearest in sound to a target and passes the chosen one on for audition. Show
 * fills the table from the entries it is given; a double click, Return or Enter then leads through
 * Audition to OnAudition. A table row and its entry in EntryList share one number, which Audition
 * relies on.
 */
#include "librarywindow/TSimilarPanel.h"

#include "interface/services/ErrorGuard.h"
#include "librarywindow/SideTable.h"
#include "librarywindow/XLibraryRows.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

TSimilarPanel::TSimilarPanel(QWidget* owner) : QWidget(owner) {
    setAccessibleName(QStringLiteral("Similar patches"));
    TitleLabel = new QLabel(this);
    TitleLabel->setWordWrap(true);
    TableWidget = new QTableWidget(0, 5, this);
    SetUpSideTable(*TableWidget, QStringLiteral("Similar patches"));
    TableWidget->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("File"),
                                            QStringLiteral("Slot"), QStringLiteral("Distance"),
                                            QStringLiteral("Differs in")});
    // The table has the keyboard focus, so its key presses are caught here before it handles them
    // itself.
    TableWidget->installEventFilter(this);
    TitleLabel->setBuddy(TableWidget);
    connect(TableWidget, &QTableWidget::cellDoubleClicked, this,
            GuardedSlot([this](int row, int) { Audition(row); }));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TitleLabel);
    layout->addWidget(TableWidget, 1);
}

void TSimilarPanel::Show(const XLibraryPatch& target, const std::vector<XEntry>& found) {
    EntryList = found;
    // One arg call fills all three places at once; chained calls would replace a "%2" inside a
    // patch name.
    TitleLabel->setText(QStringLiteral("Nearest in sound to %1 (%2 in %3)")
                            .arg(target.Name, SlotName(target.Slot), ShownFileName(target.File)));
    TableWidget->setRowCount(int(EntryList.size()));
    for (int row = 0; row < int(EntryList.size()); ++row) {
        const XEntry& entry = EntryList[std::size_t(row)];
        // These follow the order of the header labels set in the constructor.
        const QString texts[] = {entry.Patch.Name, ShownFileName(entry.Patch.File),
                                 SlotName(entry.Patch.Slot),
                                 QString::number(entry.Distance, 'f', 2), entry.Differences};
        for (int column = 0; column < 5; ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            if (column == 1)
                item->setToolTip(entry.Patch.File);
            // The table takes ownership of the item and deletes the one it replaces.
            TableWidget->setItem(row, column, item);
        }
    }
    TableWidget->resizeColumnsToContents();
    // A current row lets Return audition the first entry at once.
    if (!EntryList.empty())
        TableWidget->setCurrentCell(0, 0);
    setVisible(true);
}

// Row is -1 when the table has no current cell, so the range is checked here for both callers.
void TSimilarPanel::Audition(int row) {
    if (row >= 0 && row < int(EntryList.size()) && OnAudition)
        OnAudition(EntryList[std::size_t(row)].Patch);
}

bool TSimilarPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TableWidget && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Guarded([&] { Audition(TableWidget->currentRow()); });
            // The key ends here even when no row was auditioned, so the table does not act on it
            // too.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
