#include "interface/params/XParamEdit.h"

#include "interface/ErrorGuard.h"
#include "interface/LookSettings.h"
#include "interface/controls/Painting.h"
#include "interface/controls/XLabel.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>

namespace {

// The rectangle behind the field: filled in the field's background and outlined in the frame
// colour of the look.
class XEditFrame : public QWidget {
public:
    XEditFrame(QWidget* Parent, TColor Fill) : QWidget(Parent), fill(Fill) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter Painter(this);
        FillRect(Painter, rect(), ToQColor(fill));
        FrameRect(Painter, rect(), ToQColor(LookSettings.FrameColor));
    }

private:
    TColor fill;
};

void StyleField(QLineEdit& Field) {
    Field.setFrame(false);
    QPalette Palette = Field.palette();
    Palette.setColor(QPalette::Base, ToQColor(LookSettings.WindowColor));
    Palette.setColor(QPalette::Text, ToQColor(LookSettings.EditColor));
    Field.setPalette(Palette);
    Field.setFont(ControlFont(LookSettings.FontSize, true));
}

} // namespace

XParamEdit::XParamEdit(QObject* Owner, const QString& Name, QWidget* Parent, int Left, int Top,
                       int Width, int Height, const QString& Caption)
    : XParam(Owner) {
    setObjectName(Name);
    captionLabel = new XLabel(Parent, Left, Top);
    captionLabel->Caption = Caption.isEmpty() ? Name : Caption;
    textField = new QLineEdit(Parent);
    StyleField(*textField);
    textField->setFixedSize(Width - 8, Height - 2);
    textField->move(Left + 4, Top + captionLabel->height() + 2);
    textField->installEventFilter(this);
    connect(textField.data(), &QLineEdit::textChanged, this, GuardedSlot([this] {
                if (TrackChanges)
                    WriteValue();
            }));
    frame = new XEditFrame(Parent, LookSettings.WindowColor);
    frame->setGeometry(Left, textField->y() - 1, Width, Height);
    frame->stackUnder(textField);
    TrackChanges = true;
}

XParamEdit::~XParamEdit() {
    delete frame.data();
    delete captionLabel.data();
}

void XParamEdit::ReadValue() {
    if (OnRead)
        OnRead(*this);
}

void XParamEdit::WriteValue() {
    MarkModified(Multi, Synthesizer, NoModify);
    if (OnWrite)
        OnWrite(*this);
}

// Entering the field selects its whole text, so that typing replaces it; Qt itself does so only
// for Tab and shortcuts. A mouse press places the caret instead, and focus that merely comes back
// from a popup or another window leaves the selection as it was.
bool XParamEdit::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() != QEvent::FocusIn || Watched != textField.data())
        return false;
    const Qt::FocusReason Reason = static_cast<QFocusEvent*>(Event)->reason();
    if (Reason != Qt::MouseFocusReason && Reason != Qt::PopupFocusReason &&
        Reason != Qt::ActiveWindowFocusReason)
        textField->selectAll();
    return false;
}

std::int32_t XParamEdit::GetTop() const {
    return captionLabel->y();
}

bool XParamEdit::GetVisible() const {
    return !textField->isHidden();
}

void XParamEdit::ShowControls(bool Visible) {
    captionLabel->setVisible(Visible);
    textField->setVisible(Visible);
    frame->setVisible(Visible);
}

void XParamEdit::SetVisible(bool Visible, bool Companion) {
    ShowControls(Companion ? false : Visible);
}

void XParamEdit::Repaint() {
    captionLabel->update();
    frame->update();
    textField->update();
}

void XParamEdit::Rebind(std::uint8_t* NewBase, XMulti* NewMulti) {
    Base = NewBase;
    Multi = NewMulti;
    ReadValue();
}
