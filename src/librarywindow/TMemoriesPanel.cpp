#include "librarywindow/TMemoriesPanel.h"

#include "library/XLibraryDatabase.h"
#include "library/XMemoryState.h"
#include "librarywindow/SideTable.h"
#include "librarywindow/XLibraryWorker.h"
#include "librarywindow/XMemoriesModel.h"

#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

TMemoriesPanel::TMemoriesPanel(QWidget* owner, XLibraryWorker& indexWorker)
    : QWidget(owner), worker(indexWorker) {
    setAccessibleName(QStringLiteral("On the synthesizer"));
    title = new QLabel(QStringLiteral("No synthesizer sent to or received from yet"), this);
    title->setWordWrap(true);
    memories = new XMemoriesModel(this);
    table = new QTableView(this);
    SetUpSideTable(*table, QStringLiteral("Synthesizer memories"));
    table->setModel(memories);
    title->setBuddy(table);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title);
    layout->addWidget(table, 1);
    setVisible(false);
}

void TMemoriesPanel::ShowSynthesizer(const XSynthesizerIdentity& synthesizer) {
    shown = synthesizer;
    Read();
}

void TMemoriesPanel::Read() {
    worker.Post(
        [this, chosen = shown](XLibraryDatabase& database, const XLibraryWorker::XJob& job) {
            std::optional<XSynthesizerIdentity> synthesizer = chosen;
            if (!synthesizer) {
                const std::vector<XSynthesizerIdentity> known = database.Synthesizers();
                if (known.empty())
                    return;
                synthesizer = known.front();
            }
            const XMemoryStates states = MemoryStates(database, *synthesizer);
            job.Reply([this, read = *synthesizer, states] {
                memories->SetStates(read, states);
                title->setText(QStringLiteral("On the synthesizer at %1, Device ID %2")
                                   .arg(read.Device)
                                   .arg(read.DeviceId));
                table->resizeColumnsToContents();
            });
        });
}
