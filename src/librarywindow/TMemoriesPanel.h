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

    QTableView& Table() const { return *table; }
    XMemoriesModel& Memories() const { return *memories; }
    QLabel& Title() const { return *title; }

private:
    XLibraryWorker& worker;
    XMemoriesModel* memories = nullptr;
    QTableView* table = nullptr;
    QLabel* title = nullptr;
    std::optional<XSynthesizerIdentity> shown;
};
