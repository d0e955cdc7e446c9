#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;

// The program's own small boxes: a thin border, no title bar, no owner window, not resizable.
// Sizes are outer sizes; the client area lies inside a border of one pixel on each side.
// Only the window thread uses them.
class TMsgBox : public QDialog {
public:
    TMsgBox(const QString& windowText, int width, int height);

    // The client area, which holds Label and Button.
    QWidget* Client = nullptr;
    QLabel* Label = nullptr;
    // The OK button; only the error box has one.
    QPushButton* Button = nullptr;

    // Shows "  " + Text + " ...  " and widens the box to fit it if needed, then centres the box
    // on the screen and lets it paint before the caller's work starts.
    void SetText(const QString& text);

    // Outer size less client size.
    int FrameWidth() const;
    int FrameHeight() const;

    // Outer size; the client area follows at once, and Label keeps its height and spans the
    // client's width.
    void SetBoxSize(int width, int height);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayOutClient();
};

// Creates and shows a progress box with Text (one line), which is also its window text. It is not
// modal: the caller goes on working and the box leaves the screen when the returned object is
// destroyed, on every way out.
std::unique_ptr<TMsgBox> ShowProgress(const QString& text);
// The same with a "Cancel" button under the text; the button, and Escape wherever the keyboard
// is while the box shows, call OnCancel.
std::unique_ptr<TMsgBox> ShowProgress(const QString& text, const std::function<void()>& onCancel);

// Shows a modal error box with Text through the modal seam and returns once it has been closed
// (OK, Enter or Escape); the box is gone when the call returns. Line breaks in Text ("\r",
// "\n" or "\r\n") start new lines.
void ShowError(const QString& text);

// The error box with a second button, Offer, to the right of OK: answers whether Offer closed
// the box.
bool ShowErrorOffering(const QString& text, const QString& offer);
