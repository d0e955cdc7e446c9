/*
 * Shows what one synthesizer's memories hold, in a titled table. Read posts a job to the index
 * worker, the job gathers the memory states from the database, and its reply fills the model and
 * the title. ShowSynthesizer only changes which synthesizer the next read asks for and starts that
 * read.
 */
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
    : QWidget(owner), Worker(indexWorker) {
    setAccessibleName(QStringLiteral("On the synthesizer"));
    TitleLabel = new QLabel(QStringLiteral("No synthesizer sent to or received from yet"), this);
    TitleLabel->setWordWrap(true);
    MemoriesModel = new XMemoriesModel(this);
    TableView = new QTableView(this);
    SetUpSideTable(*TableView, QStringLiteral("Synthesizer memories"));
    TableView->setModel(MemoriesModel);
    TitleLabel->setBuddy(TableView);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TitleLabel);
    layout->addWidget(TableView, 1);
    // The panel starts hidden; nothing in this class shows it, so that is left to its owner.
    setVisible(false);
}

void TMemoriesPanel::ShowSynthesizer(const XSynthesizerIdentity& synthesizer) {
    Shown = synthesizer;
    Read();
}

void TMemoriesPanel::Read() {
    // The job gets its own copy of Shown, so a later ShowSynthesizer cannot change it under a
    // running read.
    Worker.Post(
        [this, chosen = Shown](XLibraryDatabase& database, const XLibraryWorker::XJob& job) {
            std::optional<XSynthesizerIdentity> synthesizer = chosen;
            if (!synthesizer) {
                const std::vector<XSynthesizerIdentity> known = database.Synthesizers();
                // With no synthesizer stored, no reply is sent and the first title stays.
                if (known.empty())
                    return;
                synthesizer = known.front();
            }
            const XMemoryStates states = MemoryStates(database, *synthesizer);
            // Widgets belong to the window thread, so the job hands copies of its results to the
            // reply and touches none itself.
            job.Reply([this, read = *synthesizer, states] {
                MemoriesModel->SetStates(read, states);
                TitleLabel->setText(QStringLiteral("On the synthesizer at %1, Device ID %2")
                                        .arg(read.Device)
                                        .arg(read.DeviceId));
                TableView->resizeColumnsToContents();
            });
        });
}
