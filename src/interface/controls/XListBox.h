#pragma once

#include "interface/services/LookSettings.h"

#include <QListWidget>
#include <QPointer>
#include <functional>

class XCombo;

// The drop-down list of one or more combos: a real list box in the look's colours, one line per
// entry. It works for the combo that dropped it down last. A release of any mouse button or
// Enter commits the selection; Escape and the loss of focus close it without a choice.
class XListBox : public QListWidget {
public:
    explicit XListBox(QWidget* parent = nullptr);

    // Commits the selection to Combo, then closes the list.
    void Choose();
    // Hides the list; runs when it loses the focus and after a choice.
    void DoExit();
    // Height of one entry in pixels.
    int LineHeight() const;
    // The frame around the entries on each side.
    static constexpr int FrameWidth = 2;

    // Cleared by Qt if that combo goes first.
    QPointer<XCombo> Combo;
    // Set while the list was dropped down from the keyboard: a choice or Escape gives the focus
    // back to Combo, so that the next Tab goes on from its row.
    bool ReturnFocus = false;
    std::function<void(XCombo* combo, XListBox& list)> OnChoose;
    TColor Color;
    TColor FontColor;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Hides the list and, when it was dropped down from the keyboard, focuses its combo.
    void Close();
};
