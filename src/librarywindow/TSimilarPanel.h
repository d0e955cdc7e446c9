#pragma once

#include "library/XLibraryPatch.h"

#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QTableWidget;

// The patches nearest in sound to one of the library's, beside its list: name, file, slot,
// distance and the rows that differ most, the patch itself first. Return or a double click
// auditions the chosen one.
class TSimilarPanel : public QWidget {
public:
    struct XEntry {
        XLibraryPatch Patch;
        double Distance = 0;
        QString Differences; // "Tone 10→50, Split Low→Layer"
    };

    explicit TSimilarPanel(QWidget* owner);

    void Show(const XLibraryPatch& target, const std::vector<XEntry>& entries);
    const std::vector<XEntry>& Entries() const { return EntryList; }
    QTableWidget& Table() const { return *TableWidget; }
    QLabel& Title() const { return *TitleLabel; }

    std::function<void(const XLibraryPatch& patch)> OnAudition;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Audition(int row);

    QLabel* TitleLabel = nullptr;
    QTableWidget* TableWidget = nullptr;
    std::vector<XEntry> EntryList;
};
