#pragma once

#include "calculator/TCalcLabel.h"
#include "calculator/XCalcEngine.h"

#include <QDialog>
#include <functional>
#include <vector>

// The pop-up calculator: a borderless modal window with a display and a keypad, worked by
// mouse and keyboard. It starts with a value and closes with OK (accepted) or Cancel (rejected).
class TCalculator : public QDialog {
    Q_OBJECT

public:
    explicit TCalculator(double startValue, QWidget* parent = nullptr);

    XCalcEngine& Engine() { return CalcEngine; }
    // The value that OK hands on, rounded to the decimals.
    double Result() const { return CalcEngine.Rounded(CalcEngine.State().Value); }

    // The key or label with this component name ("Button7", "OKButton", "DisplayLabel").
    TCalcLabel* Label(const QString& name) const;
    QWidget* DisplayPanel() const { return DisplayArea; }
    TCalcLabel* LitKey() const { return LitLabel; }

    // Shows the engine's texts in the display.
    void ShowDisplay();
    void Copy();
    void Paste();

    // Runs a calculator modally and answers its QDialog result. exec unless a test drives the
    // window from a script instead.
    static std::function<int(TCalculator&)> ModalRunner;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void CreateDisplay();
    void CreateKeys();
    TCalcLabel* AddKey(const QString& name, const QString& face, QChar keyChar, QRect bounds,
                       bool symbol);
    struct TKeyAction;
    // Answers whether Key with Modifiers was one of the keys handled before the characters.
    bool KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void OkKey();
    void EscapeKey();
    void ClearKey();
    void Light(const QString& face);
    void ReleaseLitKey();
    // Runs Action on the engine, then shows what it left in the display.
    void Act(const std::function<void()>& action);

    XCalcEngine CalcEngine;
    QWidget* DisplayArea = nullptr;
    TCalcLabel* StatusLabel = nullptr;
    TCalcLabel* DisplayLabel = nullptr;
    std::vector<TCalcLabel*> KeyLabels;
    TCalcLabel* LitLabel = nullptr;
    bool Dragging = false;
    // The pointer's offset from the window's corner while the window is dragged.
    QPoint DragOffset;
};
