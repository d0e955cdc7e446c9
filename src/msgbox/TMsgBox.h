#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;

// The program's own small boxes: a thin border, no title bar, no owner window, not resizable.
// Sizes are outer sizes; the client area lies inside a border of one pixel on each side.
// Only the window thread uses them.
class TMsgBox : public QDialog {
public:
    // A progress box for Text, not yet shown; with OnCancel it has a "Cancel" button under the
    // text, and the button and Escape wherever the keyboard is call OnCancel.
    static std::unique_ptr<TMsgBox> MakeProgress(const QString& text,
                                                 const std::function<void()>& onCancel);
    // An error box with Text and its OK button, not yet shown; Offer, unless empty, adds a
    // second button, which closes the box with a result of its own.
    static std::unique_ptr<TMsgBox> MakeError(const QString& text, const QString& offer);

    // The box's text, in the client area.
    QLabel* Label() const { return TextLabel; }
    // Only the error box has one.
    QPushButton* OkButton() const { return Ok; }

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
    TMsgBox(const QString& windowText, int width, int height);
    // The text's label over the whole client area, in a font of Points.
    void AddLabel(int points);
    void AddOkButton();
    void AddOfferButton(const QString& offer);
    void AddCancelButton(const std::function<void()>& onCancel);
    void FitErrorText(const QStringList& textLines);
    void LayOutClient();

    // The client area, inside the border; holds the label and the buttons.
    QWidget* ClientArea = nullptr;
    QLabel* TextLabel = nullptr;
    QPushButton* Ok = nullptr;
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
