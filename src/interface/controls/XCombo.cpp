/*
 * Lets one of a combo's items be chosen from a drop-down list, with the arrow keys or from code.
 * The list widget is made on first use and can be lent to other combos, so DropDown points it at
 * the opening combo each time, with its name, parent and position. Picking from the list and
 * stepping with the keys both go through Choose, which reports the choice, while SelectValue only
 * sets what is shown.
 */
#include "interface/controls/XCombo.h"

#include "interface/controls/Painting.h"
#include "interface/controls/XListBox.h"
#include "interface/services/ErrorGuard.h"
#include "interface/services/Focus.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>
#include <utility>

namespace {

// The choice handling a creating combo installs on its list. The list may be shared, so the
// choice goes to the combo that dropped it down, not to the one that created it.
void ChooseFor(XCombo* combo, XListBox& list) {
    const QList<QListWidgetItem*> selected = list.selectedItems();
    if (!combo || selected.isEmpty())
        return;
    combo->Choose(list.row(selected.first()));
}

bool IsOpenKey(int key) {
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// With noList the combo does not make a list of its own, so DropList() answers nullptr until
// BorrowList names a lender.
XCombo::XCombo(QWidget* parent, bool noList)
    : XControl(parent), Color(LookSettings.WindowColor), FontColor(LookSettings.ValueColor),
      OwnsList(!noList), ListWidth(LookSettings.ColumnWidth) {
    setFont(ControlFont(LookSettings.FontSize - 1, true));
    resize(LookSettings.ColumnWidth, LookSettings.ComboHeight);
    // Reached by Tab only: a click keeps the focus rules of the controls.
    setFocusPolicy(Qt::TabFocus);
    WatchFocusMoves();
}

XCombo::XCombo(QWidget* parent, bool noList, int left, int top) : XCombo(parent, noList) {
    move(left, top);
}

XCombo::~XCombo() {
    // The list's parent is a container, not the combo, so Qt would not delete it along with the
    // combo. If the container went first, the pointer is already null and the delete does nothing.
    delete OwnList.data();
}

XListBox* XCombo::DropList() {
    // A lender may itself borrow, so the call follows the chain to its end. Lenders must therefore
    // not form a loop.
    if (ListLender)
        return ListLender->DropList();
    if (OwnsList && !OwnList)
        MakeList();
    return OwnList;
}

// Unlike DropList, this does not create the list, so callers can ask for it without forcing one
// into being.
XListBox* XCombo::MadeList() const {
    return ListLender ? ListLender->MadeList() : OwnList.data();
}

bool XCombo::HasList() const {
    return ListLender ? ListLender->HasList() : OwnsList;
}

void XCombo::BorrowList(XCombo& lender) {
    ListLender = &lender;
}

// The list goes right after the combo in the Tab order, where it stood when every list was made
// with its combo, so that Tab from the dropped list goes on from the combo's row. The focus chain
// only moves widgets that take the focus, which the hidden list does not.
void XCombo::MakeList() {
    OwnList = new XListBox(parentWidget());
    OwnList->OnChoose = ChooseFor;
    OwnList->resize(ListWidth, OwnList->height());
    if (parentWidget()) {
        const Qt::FocusPolicy hidden = OwnList->focusPolicy();
        OwnList->setFocusPolicy(Qt::StrongFocus);
        setTabOrder(this, OwnList);
        OwnList->setFocusPolicy(hidden);
    }
    FillList();
}

// Before the list is made there is nothing to fill, as MakeList does it then from the current
// Items. Once it exists, a change to Items shows there only after another call. On a borrowing
// combo this replaces the entries of the lender's list.
void XCombo::FillList() {
    XListBox* list = MadeList();
    if (!list)
        return;
    list->clear();
    for (const XComboItem& item : Items)
        list->addItem(item.Text);
}

void XCombo::SetListWidth(int width) {
    // The width is kept for a list that is still to be made; a borrowed list keeps its lender's
    // width.
    ListWidth = width;
    if (OwnList)
        OwnList->resize(width, OwnList->height());
}

void XCombo::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    // The focus goes to the container first, because DropDown ends by giving it to the list; the
    // other way round the list would lose it again.
    FocusParent(parentWidget());
    if (button == Qt::LeftButton)
        DropDown();
    else
        XControl::MouseDown(button, shift, x, y);
}

void XCombo::DropDown(bool fromKeyboard) {
    // A combo made without a list that was never lent one has nothing to show.
    XListBox* shown = DropList();
    if (!shown)
        return;
    XListBox& list = *shown;
    list.Combo = this;
    list.ReturnFocus = fromKeyboard;
    // A shared list speaks for the combo that dropped it down.
    list.setAccessibleName(accessibleName());
    QWidget* container = parentWidget();
    // Changing the parent also hides the widget, so a list still open in another container is
    // opened here and not taken for a second press that closes it.
    if (list.parentWidget() != container)
        list.setParent(container);
    // Dropping down while the list is open closes it. Asking relative to the container tests the
    // list's own state even when the container is not on screen.
    if (list.isVisibleTo(container)) {
        list.hide();
        return;
    }
    // The handler runs before the entries are counted, so a list it refills is measured with its
    // new contents.
    if (OnDropDown)
        OnDropDown();
    const int parentHeight = container ? container->height() : 0;
    const int needed = list.count() * list.LineHeight() + 2 * XListBox::FrameWidth;
    int top = 0;
    int listHeight = parentHeight;
    // A list that fits goes below the combo, or is moved up to end at the container's bottom: in a
    // container 300 high, a combo at 250 that is 20 high puts a list of 100 at 200, not 270. One
    // that does not fit takes the container's full height from the top.
    if (needed < parentHeight) {
        top = y() + height();
        listHeight = needed;
        if (top + listHeight > parentHeight)
            top = parentHeight - listHeight;
    }
    list.setGeometry(x(), top, list.width(), listHeight);
    list.setCurrentRow(ItemIndex);
    list.raise();
    list.show();
    list.setFocus();
}

// With duplicate values the first match wins. OnItemChosen is not called, so a value set from code
// is not reported back as a choice.
void XCombo::SelectValue(std::int32_t v) {
    for (int index = 0; index < Items.size(); ++index) {
        if (Items[index].Value == v) {
            ItemIndex = index;
            Text = Items[index].Text;
            AnnounceValue();
            return;
        }
    }
    // An unknown value shows no text but still counts as index 0, so the next Down key chooses
    // item 1 and Up does nothing.
    ItemIndex = 0;
    Text.clear();
    AnnounceValue();
}

void XCombo::Choose(int index) {
    // This check also stops the arrow keys at both ends without wrapping: with three items, Down
    // on index 2 asks for 3 and is dropped.
    if (index < 0 || index >= Items.size())
        return;
    ItemIndex = index;
    Text = Items[index].Text;
    update();
    AnnounceValue();
    // Called last, so the handler already finds the new index and text in place. Choosing the
    // current item again reports it again.
    if (OnItemChosen)
        OnItemChosen(Items[index].Value);
}

void XCombo::AnnounceValue() {
    QAccessibleValueChangeEvent change(this, Text);
    QAccessible::updateAccessibility(&change);
}

void XCombo::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // The keypad flag comes with Enter on the numeric keypad, and with the arrow keys on macOS, so
    // it must not count as a modifier.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // These shortcuts are tested before the modifier check below, which would pass Alt+Down to the
    // base class.
    if ((key == Qt::Key_Down && modifiers == Qt::AltModifier) ||
        (key == Qt::Key_F4 && modifiers == Qt::NoModifier)) {
        event->accept();
        Guarded([this] { DropDown(true); });
        return;
    }
    if (modifiers != Qt::NoModifier) {
        XControl::keyPressEvent(event);
        return;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        event->accept();
        const int step = key == Qt::Key_Up ? -1 : 1;
        Guarded([this, step] { Choose(ItemIndex + step); });
        return;
    }
    if (!IsOpenKey(key)) {
        XControl::keyPressEvent(event);
        return;
    }
    event->accept();
    // The list opens on the release: opened on the press, it would take the focus and receive the
    // release itself.
    if (!event->isAutoRepeat())
        ArmedKey = key;
}

void XCombo::keyReleaseEvent(QKeyEvent* event) {
    if (!IsOpenKey(event->key())) {
        XControl::keyReleaseEvent(event);
        return;
    }
    event->accept();
    // Only the release of the key armed here opens the list, and any release that is not a repeat
    // disarms it.
    if (event->isAutoRepeat() || std::exchange(ArmedKey, 0) != event->key())
        return;
    Guarded([this] { DropDown(true); });
}

// At 150 by 20 with a scaled margin of 4, the text field covers columns 0 to 128, column 129 stays
// free, the button square covers 130 to 149 and its fill 134 to 145.
XCombo::Shape XCombo::Geometry() const {
    const int w = width();
    const int h = height();
    const int m = ScaledSize(4);
    return Shape{Bounds(0, 0, w - h - 1, h), Bounds(w - h, 0, w, h),
                 Bounds(w - h + m, m, w - m, h - m), QPoint(4, 1)};
}

void XCombo::paintEvent(QPaintEvent*) {
    const Shape shape = Geometry();
    const QColor frame = ToQColor(Highlighted ? LookSettings.KnobColor : LookSettings.FrameColor);
    const QColor fill = ToQColor(Highlighted ? LookSettings.KnobColor : LookSettings.FontColor);
    QPainter painter(this);
    painter.setFont(font());
    FrameRect(painter, shape.TextField, frame);
    FrameRect(painter, shape.ButtonSquare, frame);
    FillRect(painter, shape.ButtonFill, fill);
    TextOut(painter, shape.TextAt, Text, ToQColor(FontColor), ToQColor(Color));
    // Shrunk by one pixel on each side, the mark lies just inside the frame; it is painted after
    // the text so that the text's background cannot cover it.
    PaintFocusMark(painter, *this, shape.TextField.adjusted(1, 1, -1, -1), ToQColor(Color));
}
