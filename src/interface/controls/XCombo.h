#pragma once

#include "interface/controls/XControl.h"
#include "interface/services/LookSettings.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>

class XListBox;

struct XComboItem {
    QString Text;
    std::int32_t Value = 0;
};

// An owner-drawn strip that shows the current entry's text and drops down a list of all
// entries on a left press. It has a list of its own unless told not to, made the first time it is
// needed, so that a window of many combos builds no list until one drops down; a combo without
// one borrows another combo's list, which then works for whichever combo dropped it down last.
class XCombo : public XControl {
    Q_OBJECT

public:
    explicit XCombo(QWidget* parent = nullptr, bool noList = false);
    XCombo(QWidget* parent, bool noList, int left, int top);
    ~XCombo() override;

    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    // Shows the list under the combo, or hides it when it is already shown. Opened from the
    // keyboard, the list gives the focus back to the combo when it closes.
    void DropDown(bool fromKeyboard = false);
    // Shows the first entry whose value is V; without one, no text and ItemIndex 0. The caller
    // repaints.
    void SelectValue(std::int32_t v);
    // Commits the entry at Index as a choice from the list does; an index out of range is
    // ignored.
    void Choose(int index);

    struct Shape {
        QRect TextField;
        QRect ButtonSquare;
        QRect ButtonFill;
        QPoint TextAt;
    };
    Shape Geometry() const;

    // The list this combo drops down, its own made now if it has not been yet; null for a combo
    // without a list, and for one whose lender went first, which then ignores a press instead of
    // reaching a freed list.
    XListBox* DropList();
    // The same list when it has been made, else null; makes nothing.
    XListBox* MadeList() const;
    // Whether there is a list to drop down, made or not.
    bool HasList() const;
    // From now on this combo drops down Lender's list.
    void BorrowList(XCombo& lender);
    // Gives the list the texts of Items when it has been made; a list made later takes them then.
    void FillList();
    // The width of the list, which is the column's until set.
    void SetListWidth(int width);

    QList<XComboItem> Items;
    int ItemIndex = 0;
    QString Text;
    bool Highlighted = false;
    TColor Color;
    TColor FontColor;

    // The owner hears of a committed choice with the chosen entry's value, after ItemIndex and
    // Text have been set.
    std::function<void(std::int32_t value)> OnItemChosen;
    // Called before the list drops down, so that entries that change by themselves are current.
    std::function<void()> OnDropDown;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Up and Down choose the neighbouring entry; Space, Return, Alt+Down and F4 drop the list
    // down.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // Tells assistive technology that the shown entry changed.
    void AnnounceValue();
    void MakeList();

    // The Space or Return press that landed here; its release drops the list down, so that
    // the release cannot reach the list and commit it at once.
    int ArmedKey = 0;
    // The list this combo created; it lives in the combo's parent, but goes with the combo.
    QPointer<XListBox> OwnList;
    bool OwnsList = false;
    int ListWidth = 0;
    // The combo whose list this one drops down instead of its own.
    QPointer<XCombo> ListLender;
};
