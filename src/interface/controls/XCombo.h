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
// entries on a left press. It creates its own list unless told not to; a combo without one
// borrows another combo's List, which then works for whichever combo dropped it down last.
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

    QList<XComboItem> Items;
    int ItemIndex = 0;
    QString Text;
    // Empties itself when the list's creator goes first, so that a combo that borrowed the list
    // then ignores a press instead of reaching a freed list.
    QPointer<XListBox> List;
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

    // The Space or Return press that landed here; its release drops the list down, so that
    // the release cannot reach the list and commit it at once.
    int armedKey = 0;
    // The list this combo created; it lives in the combo's parent, but goes with the combo.
    QPointer<XListBox> ownList;
};
