#include "interface/controls/XListBox.h"

#include "interface/services/ErrorGuard.h"
#include "interface/controls/Painting.h"
#include "interface/services/Focus.h"
#include "interface/controls/XCombo.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QWheelEvent>
#include <utility>

namespace {

// Every entry is exactly one line of the list's font high, so a list of N entries fits in
// N lines plus its frame.
class LineDelegate : public QStyledItemDelegate {
public:
    explicit LineDelegate(XListBox& owner) : QStyledItemDelegate(&owner), List(owner) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(List.LineHeight());
        return size;
    }

private:
    XListBox& List;
};

bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

XListBox::XListBox(QWidget* parent)
    : QListWidget(parent), Color(LookSettings.WindowColor), FontColor(LookSettings.ValueColor) {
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
    WatchFocusMoves();
    // Hidden, the list takes no focus, and no reader sees a focusable list of no size.
    setFocusPolicy(Qt::NoFocus);
}

int XListBox::LineHeight() const {
    return fontMetrics().height();
}

void XListBox::Choose() {
    if (OnChoose)
        OnChoose(Combo, *this);
    Close();
}

void XListBox::Close() {
    const bool giveBack = std::exchange(ReturnFocus, false) && hasFocus();
    // The combo takes the focus before the list hides, or hiding would pass it to the next field.
    if (giveBack && Combo && Combo->isVisible())
        Combo->setFocus(Qt::OtherFocusReason);
    DoExit();
}

// Closed, the list keeps its chosen entry but no current one, which a reader would take for a
// second focused object; the next drop-down makes the combo's entry current again.
void XListBox::DoExit() {
    hide();
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    setFocusPolicy(Qt::NoFocus);
}

void XListBox::showEvent(QShowEvent* event) {
    setFocusPolicy(Qt::StrongFocus);
    QListWidget::showEvent(event);
}

// Enter and Escape act on their release; their presses are kept from the window, which would
// otherwise take them as its own default and cancel keys.
void XListBox::keyPressEvent(QKeyEvent* event) {
    if (IsEnter(event->key()) || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void XListBox::keyReleaseEvent(QKeyEvent* event) {
    if (IsEnter(event->key())) {
        event->accept();
        Guarded([this] { Choose(); });
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        Close();
        return;
    }
    QListWidget::keyReleaseEvent(event);
}

void XListBox::mouseReleaseEvent(QMouseEvent* event) {
    QListWidget::mouseReleaseEvent(event);
    event->accept();
    Guarded([this] { Choose(); });
}

// Ctrl with the wheel steps the selection one entry without committing it.
void XListBox::wheelEvent(QWheelEvent* event) {
    if (!event->modifiers().testFlag(Qt::ControlModifier)) {
        QListWidget::wheelEvent(event);
        return;
    }
    const int delta = event->angleDelta().y();
    int index = currentRow() + (delta < 0 ? 1 : -1);
    if (index < 0)
        index = 0;
    else if (index >= count())
        index = count() - 1;
    setCurrentRow(index);
    event->accept();
}

void XListBox::paintEvent(QPaintEvent* event) {
    QListWidget::paintEvent(event);
    QPainter painter(viewport());
    PaintFocusMark(painter, *this, viewport()->rect(), ToQColor(Color));
}

void XListBox::focusOutEvent(QFocusEvent* event) {
    QListWidget::focusOutEvent(event);
    ReturnFocus = false;
    DoExit();
}
