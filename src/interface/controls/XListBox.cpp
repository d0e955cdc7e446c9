#include "interface/controls/XListBox.h"

#include "interface/ErrorGuard.h"
#include "interface/controls/Painting.h"
#include "interface/controls/XCombo.h"

#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QWheelEvent>

namespace {

// Every entry is exactly one line of the list's font high, so a list of N entries fits in
// N lines plus its frame.
class LineDelegate : public QStyledItemDelegate {
public:
    explicit LineDelegate(XListBox& List) : QStyledItemDelegate(&List), list(List) {}

    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
        QSize size = QStyledItemDelegate::sizeHint(Option, Index);
        size.setHeight(list.LineHeight());
        return size;
    }

private:
    XListBox& list;
};

bool IsEnter(int Key) {
    return Key == Qt::Key_Return || Key == Qt::Key_Enter;
}

} // namespace

XListBox::XListBox(QWidget* Parent)
    : QListWidget(Parent), Color(LookSettings.WindowColor), FontColor(LookSettings.ValueColor) {
    hide();
    setFont(ControlFont(LookSettings.FontSize - 1, false));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setItemDelegate(new LineDelegate(*this));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(FrameWidth);
    QPalette colors = palette();
    colors.setColor(QPalette::Base, ToQColor(Color));
    colors.setColor(QPalette::Window, ToQColor(Color));
    colors.setColor(QPalette::Text, ToQColor(FontColor));
    setPalette(colors);
    resize(LookSettings.ColumnWidth, height());
}

int XListBox::LineHeight() const {
    return fontMetrics().height();
}

void XListBox::Choose() {
    if (OnChoose)
        OnChoose(Combo, *this);
    DoExit();
}

void XListBox::DoExit() {
    hide();
}

// Enter and Escape act on their release; their presses are kept from the window, which would
// otherwise take them as its own default and cancel keys.
void XListBox::keyPressEvent(QKeyEvent* Event) {
    if (IsEnter(Event->key()) || Event->key() == Qt::Key_Escape) {
        Event->accept();
        return;
    }
    QListWidget::keyPressEvent(Event);
}

void XListBox::keyReleaseEvent(QKeyEvent* Event) {
    if (IsEnter(Event->key())) {
        Event->accept();
        Guarded([this] { Choose(); });
        return;
    }
    if (Event->key() == Qt::Key_Escape) {
        Event->accept();
        hide();
        return;
    }
    QListWidget::keyReleaseEvent(Event);
}

void XListBox::mouseReleaseEvent(QMouseEvent* Event) {
    QListWidget::mouseReleaseEvent(Event);
    Event->accept();
    Guarded([this] { Choose(); });
}

// Ctrl with the wheel steps the selection one entry without committing it.
void XListBox::wheelEvent(QWheelEvent* Event) {
    if (!Event->modifiers().testFlag(Qt::ControlModifier)) {
        QListWidget::wheelEvent(Event);
        return;
    }
    const int delta = Event->angleDelta().y();
    int index = currentRow() + (delta < 0 ? 1 : -1);
    if (index < 0)
        index = 0;
    else if (index >= count())
        index = count() - 1;
    setCurrentRow(index);
    Event->accept();
}

void XListBox::focusOutEvent(QFocusEvent* Event) {
    QListWidget::focusOutEvent(Event);
    DoExit();
}
