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
    XEditFrame(QWidget* parent, TColor color) : QWidget(parent), Fill(color) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        FillRect(painter, rect(), ToQColor(Fill));
        FrameRect(painter, rect(), ToQColor(LookSettings.FrameColor));
    }

private:
    TColor Fill;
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
    CaptionWidget = new XLabel(parent, left, top);
    CaptionWidget->Caption = caption.isEmpty() ? name : caption;
    LineEdit = new QLineEdit(parent);
    LineEdit->setAccessibleName(CaptionWidget->Caption);
    StyleField(*LineEdit);
    LineEdit->setFixedSize(width - 8, height - 2);
    LineEdit->move(left + 4, top + CaptionWidget->height() + 2);
    LineEdit->installEventFilter(this);
    connect(LineEdit.data(), &QLineEdit::textChanged, this, GuardedSlot([this] {
                if (TrackChanges)
                    WriteValue();
            }));
    FrameWidget = new XEditFrame(parent, LookSettings.WindowColor);
    FrameWidget->setGeometry(left, LineEdit->y() - 1, width, height);
    FrameWidget->stackUnder(LineEdit);
    TrackChanges = true;
}

XParamEdit::~XParamEdit() {
    delete FrameWidget.data();
    delete CaptionWidget.data();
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
    if (event->type() != QEvent::FocusIn || watched != LineEdit.data())
        return false;
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason &&
        reason != Qt::ActiveWindowFocusReason)
        LineEdit->selectAll();
    return false;
}

void XParamEdit::Rebind(XValueLocation newLocation) {
    Location = newLocation;
    ReadValue();
}
