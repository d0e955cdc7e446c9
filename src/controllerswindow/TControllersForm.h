#pragma once

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class XControllerMap;

// The Controllers window: every controller of the thru input that moves a patch row, with its
// mode and the last value it sent; rows can be removed, the list cleared, a layout exported to
// a file and imported from one. Learn starts learning: the editor picks the row the user
// touches and maps the first control change that arrives. The map itself is the editor's.
class TControllersForm : public QDialog {
public:
    TControllersForm(QWidget* owner, XControllerMap& map);

    // Learning began (true) or ended (false) in this window: Learn, Escape, closing it.
    std::function<void(bool learning)> OnLearning;
    // Learning for one target at once: "Learn for Selected" (the selected mapping's row, for
    // another controller), "Learn Morph Across" or "Learn Morph Down" (an axis of the Explore
    // window's morph pad).
    std::function<void(int byte)> OnLearnFor;
    // The window changed the map: a row removed, the list cleared, a mode, an import.
    std::function<void()> OnChanged;

    // Shows the map again, keeping the selected row where it can.
    void ShowMap();
    // Learning as the editor has it now; Target is the row picked for it, -1 while none is.
    void ShowLearning(bool learning, int targetByte);
    bool Learning() const;

    void ExportMap();
    void ImportMap();
    void RemoveSelected();
    void ClearMap();

    QTableWidget& Table() const { return *TableWidget; }
    QComboBox& ModeChoice() const { return *Mode; }
    QPushButton& LearnButton() const { return *Learn; }
    QPushButton& LearnAcrossButton() const { return *LearnAcross; }
    QPushButton& LearnSelectedButton() const { return *LearnSelected; }
    QLabel& Hint() const { return *HintLabel; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void BuildLayout();
    QWidget* BuildButtons();
    QWidget* BuildTargetButtons();
    void LearnFor(int byte);
    void ConnectButtons();
    void FillRow(int row);
    void ChooseMode(int index);
    void ShowSelectedMode();
    int SelectedRow() const;
    void Changed();

    XControllerMap& Map;
    QTableWidget* TableWidget = nullptr;
    QComboBox* Mode = nullptr;
    QLabel* HintLabel = nullptr;
    QPushButton* Learn = nullptr;
    QPushButton* LearnSelected = nullptr;
    QPushButton* LearnAcross = nullptr;
    QPushButton* LearnDown = nullptr;
    QPushButton* Remove = nullptr;
    QPushButton* Clear = nullptr;
    QPushButton* ExportButton = nullptr;
    QPushButton* ImportButton = nullptr;
};
