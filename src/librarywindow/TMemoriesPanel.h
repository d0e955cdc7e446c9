#pragma once

#include "library/XSynthesizerMemories.h"

#include <QWidget>
#include <optional>

class QLabel;
class QTableView;
class XLibraryWorker;
class XMemoriesModel;

// What each memory of one synthesizer holds, as last sent or received, beside the library's
// list: read from the index on the index's own thread.
class TMemoriesPanel : public QWidget {
public:
    TMemoriesPanel(QWidget* owner, XLibraryWorker& indexWorker);

    // The synthesizer to show, read again now; until one is named, the one stored last.
    void ShowSynthesizer(const XSynthesizerIdentity& synthesizer);
    // Reads the shown synthesizer's memories again off the window thread.
    void Read();

    QTableView& Table() const { return *TableView; }
    XMemoriesModel& Memories() const { return *MemoriesModel; }
    QLabel& Title() const { return *TitleLabel; }

private:
    XLibraryWorker& Worker;
    XMemoriesModel* MemoriesModel = nullptr;
    QTableView* TableView = nullptr;
    QLabel* TitleLabel = nullptr;
    std::optional<XSynthesizerIdentity> Shown;
};
