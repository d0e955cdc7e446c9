#include "interface/params/XParamEdit.h"

#include "interface/controls/Painting.h"
#include "interface/controls/XLabel.h"
#include "interface/services/ErrorGuard.h"
#include "interface/services/LookSettings.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>

namespace {

// The rectangle behind the field: filled in the field's background and outlined in the frame
// colour of the look.
class XEditFrame : public QWidget {
public:
    XEditFrame(QWidget* parent, TColor color) : QWidget(parent), fill(color) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        FillRect(painter, rect(), ToQColor(fill));
        FrameRect(painter, rect(), ToQColor(LookSettings.FrameColor));
    }

private:
    TColor fill;
};

void StyleField(QLineEdit& field) {
    field.setFrame(false);
    QPalette palette = field.palette();
    palette.setColor(QPalette::Base, ToQColor(LookSettings.WindowColor));
    palette.setColor(QPalette::Text, ToQColor(LookSettings.EditColor));
    field.setPalette(palette);
    field.setFont(ControlFont(LookSettings.FontSize, true));
}

} // namespace

XParamEdit::XParamEdit(QObject* owner, const QString& name, QWidget* parent, int left, int top,
                       int width, int height, const QString& caption)
    : XParam(owner) {
    setObjectName(name);
    captionLabel = new XLabel(parent, left, top);
    captionLabel->Caption = caption.isEmpty() ? name : caption;
    textField = new QLineEdit(parent);
    textField->setAccessibleName(captionLabel->Caption);
    StyleField(*textField);
    textField->setFixedSize(width - 8, height - 2);
    textField->move(left + 4, top + captionLabel->height() + 2);
    textField->installEventFilter(this);
    connect(textField.data(), &QLineEdit::textChanged, this, GuardedSlot([this] {
                if (TrackChanges)
                    WriteValue();
            }));
    frame = new XEditFrame(parent, LookSettings.WindowColor);
    frame->setGeometry(left, textField->y() - 1, width, height);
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
    MarkModified(Model, NoModify);
    if (OnWrite)
        OnWrite(*this);
}

// Entering the field selects its whole text, so that typing replaces it; Qt itself does so only
// for Tab and shortcuts. A mouse press places the caret instead, and focus that merely comes back
// from a popup or another window leaves the selection as it was.
bool XParamEdit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::FocusIn || watched != textField.data())
        return false;
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason &&
        reason != Qt::ActiveWindowFocusReason)
        textField->selectAll();
    return false;
}

void XParamEdit::Rebind(XValueLocation newLocation) {
    Location = newLocation;
    ReadValue();
}
