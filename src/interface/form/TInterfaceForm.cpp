#include "interface/form/TInterfaceForm.h"

#include "interface/controls/Painting.h"
#include "interface/params/IModelHost.h"
#include "interface/services/ErrorGuard.h"
#include "interface/services/Focus.h"
#include "interface/services/LookSettings.h"
#include "interface/services/Placement.h"
#include "interface/services/Screen.h"
#include "interface/services/WindowLook.h"
#include "util/ProcessTexts.h"
#include "util/XRegistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

namespace {

constexpr int DesignedClientWidth = 766;
constexpr int DesignedClientHeight = 592;
constexpr int DesignedPagePanelHeight = 19;

QFont LookFont() {
    QFont font(LookSettings.FontName);
    font.setPointSize(LookSettings.FontSize);
    return font;
}

// Starts from the target's own palette, so only the two roles set here change. A child widget does
// not fill its background by itself, so without the auto-fill the window colour would not be drawn
// for PagePanel.
void Paint(QWidget& target, const QFont& font) {
    QPalette palette = target.palette();
    palette.setColor(QPalette::Window, ToQColor(LookSettings.WindowColor));
    palette.setColor(QPalette::WindowText, ToQColor(LookSettings.FontColor));
    target.setPalette(palette);
    target.setAutoFillBackground(true);
    target.setFont(font);
}

bool IsMenuKey(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    return (event.key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
           (event.key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
}

QWidget* MakePanel(QWidget* parent, const char* name) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    return panel;
}

} // namespace

TInterfaceForm::TInterfaceForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("InterfaceForm"));
    resize(DesignedClientWidth, DesignedClientHeight);
    StripPanel = MakePanel(this, "PagePanel");
    StripPanel->resize(DesignedClientWidth, DesignedPagePanelHeight);
    ClientPanel = MakePanel(this, "PagesPanel");

    if (LookSettings.BottomButtons) {
        PagePanelAtBottom = true;
        StripPanel->resize(StripPanel->width(), StripPanel->height() + 1);
    }
    LookSettings.LabelWidth = LookSettings.ColumnWidth - LookSettings.EditWidth;
    const QFont font = LookFont();
    Paint(*this, font);
    Paint(*StripPanel, font);

    StripPanel->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(StripPanel, &QWidget::customContextMenuRequested, this,
            GuardedSlot([this](QPoint position) { OfferPlacementMenu(position); }));
    // The window sees every key press of its controls before they do, and the strip's resizes.
    qApp->installEventFilter(this);
    AlignPanels();
}

// The placement is stored while the window is still whole. The store's error cannot leave a
// destructor, so it goes to the top-level error display instead. The owned objects go before
// the model, which the binders among them refer to; one of them may free another, so the list
// of children is read afresh after each deletion.
TInterfaceForm::~TInterfaceForm() {
    // The filter goes first, so that events sent while the children are being deleted no longer
    // reach this object.
    qApp->removeEventFilter(this);
    Guarded([this] { SavePlacement(); });
    while (!children().isEmpty())
        delete children().first();
}

void TInterfaceForm::SetModel(std::unique_ptr<IModelHost> model) {
    ModelHost = std::move(model);
}

void TInterfaceForm::MoveRowTo(std::int32_t left, std::int32_t top) {
    Cursor.Left = left;
    Cursor.Top = top;
}

void TInterfaceForm::RegisterParam(IParam*, std::int32_t) {}

void TInterfaceForm::UpdateModifiedMarker() {}

void TInterfaceForm::AddStripCommands(QMenu&) {}

// A hosted window refuses to close until AllowClose is set; closeEvent then ignores the request
// and the window stays open.
bool TInterfaceForm::FormCloseQuery() {
    return AllowClose || !Hosted;
}

void TInterfaceForm::FormClose() {
    if (TerminateOnClose)
        QCoreApplication::quit();
}

bool TInterfaceForm::FormKeyPress(QKeyEvent& event) {
    // Returning false lets the key go on to the focused control, which is also what happens when
    // nothing in the window has the focus.
    if (!IsTabCharacter(event) || LookSettings.LegacyTab || !focusWidget())
        return false;
    // Qt usually reports Shift+Tab as Key_Backtab, but a plain Tab key with the Shift modifier
    // counts as backward too.
    const bool backward =
        event.key() == Qt::Key_Backtab || event.modifiers().testFlag(Qt::ShiftModifier);
    MoveTabFocus(*this, backward);
    return true;
}

void TInterfaceForm::SetFocus() {
    if (!isVisible())
        return;
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}

int TInterfaceForm::ShowModal() {
    RestorePlacement();
    return exec();
}

void TInterfaceForm::ShowPlaced() {
    RestorePlacement();
    show();
}

bool TInterfaceForm::CanStorePlacement() const {
    return !Hosted && ModelHost && !ModelHost->ModelName().isEmpty() && ClientPlacesWindows();
}

// The strip of the frame above the client area (one pixel high before the window system has
// framed the window), for a window whose outer bounds were Outer.
QRect TInterfaceForm::TitleBarAt(QRect outer) const {
    // The distance from the frame's top to the client's top is the title height: with the frame at
    // y 50 and the client at y 81 it is 31.
    const int height = std::max(geometry().y() - frameGeometry().y(), 1);
    return QRect(outer.topLeft(), QSize(outer.width(), height));
}

// The first control of the top strip (the first slot button of the editor) at Outer.
QRect TInterfaceForm::FirstControlAt(QRect outer) const {
    const QList<QWidget*> controls = StripPanel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    if (controls.isEmpty())
        return {};
    const QPoint client = outer.topLeft() + (geometry().topLeft() - frameGeometry().topLeft());
    return controls.first()->geometry().translated(client + StripPanel->pos());
}

QString TInterfaceForm::SettingsKey() const {
    return RegistryRoot + ModelHost->ModelName();
}

bool TInterfaceForm::RestorePlacement() {
    if (!CanStorePlacement() || Restored)
        return false;
    Restored = true;
    XRegistry registry;
    registry.OpenKey(SettingsKey());
    if (StartPosition != TPosition::Designed)
        CenterOnScreen();
    RememberDefaultBounds();
    const QRect current = Bounds();
    const QString name = objectName();
    QRect stored(registry.ReadGroupInteger(name, QStringLiteral("Left"), FirstPlacement.x()),
                 registry.ReadGroupInteger(name, QStringLiteral("Top"), FirstPlacement.y()),
                 current.width(), current.height());
    if (StoreSize) {
        stored.setWidth(registry.ReadGroupInteger(name, QStringLiteral("Width"), current.width()));
        stored.setHeight(
            registry.ReadGroupInteger(name, QStringLiteral("Height"), current.height()));
    }
    IgnoredValues = registry.IgnoredValues();
    if (LostOffScreen(stored, TitleBarAt(stored), FirstControlAt(stored),
                      Screen::Current().WorkArea()))
        stored = ::KeepOnScreen(stored);
    if (stored != current) {
        SetBounds(stored);
        StartPosition = TPosition::Designed;
    }
    return true;
}

bool TInterfaceForm::SavePlacement() {
    if (!CanStorePlacement() || !Restored)
        return false;
    XRegistry registry;
    registry.OpenKey(SettingsKey());
    const QRect current = Bounds();
    const QString name = objectName();
    registry.HoldWrites();
    registry.WriteGroupInteger(name, QStringLiteral("Left"), current.x());
    registry.WriteGroupInteger(name, QStringLiteral("Top"), current.y());
    if (StoreSize) {
        registry.WriteGroupInteger(name, QStringLiteral("Width"), current.width());
        registry.WriteGroupInteger(name, QStringLiteral("Height"), current.height());
    }
    registry.Commit();
    return true;
}

void TInterfaceForm::CenterOnScreen() {
    SetBounds(CenteredOnScreen(Bounds()));
    KeepOnScreen();
}

void TInterfaceForm::RestoreDefaultBounds() {
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    SetBounds(FirstPlacement);
    KeepOnScreen();
}

void TInterfaceForm::RememberDefaultBounds() {
    FirstPlacement = Bounds();
}

void TInterfaceForm::KeepOnScreen() {
    // The leading :: is needed: the member of the same name hides the free function here and takes
    // no argument.
    SetBounds(::KeepOnScreen(Bounds()));
}

QRect TInterfaceForm::Bounds() const {
    return QRect(pos(), frameGeometry().size());
}

// move() places the frame but resize() sizes the client area, so the frame's share is taken off
// first. An outer size of 800 x 600 with a frame of 16 x 39 gives a client area of 784 x 561.
void TInterfaceForm::SetBounds(QRect outer) {
    const QSize frame = frameGeometry().size() - size();
    move(outer.topLeft());
    resize(outer.size() - frame);
}

void TInterfaceForm::SetClientSize(int width, int height) {
    resize(width, height);
    AlignPanels();
}

void TInterfaceForm::SetPagePanelHeight(int height) {
    StripPanel->resize(StripPanel->width(), height);
    AlignPanels();
}

void TInterfaceForm::AlignPanels() {
    const int stripHeight = StripPanel->height();
    const int stripTop = PagePanelAtBottom ? height() - stripHeight : 0;
    StripPanel->setGeometry(0, stripTop, width(), stripHeight);
    ClientPanel->setGeometry(0, PagePanelAtBottom ? 0 : stripHeight, width(),
                             height() - stripHeight);
}

void TInterfaceForm::AddPlacementCommands() {
    StripMenu = new QMenu(this);
    connect(StripMenu->addAction(QStringLiteral("Center")), &QAction::triggered, this,
            GuardedSlot([this] { CenterOnScreen(); }));
    connect(StripMenu->addAction(QStringLiteral("Default")), &QAction::triggered, this,
            GuardedSlot([this] { RestoreDefaultBounds(); }));
    AddStripCommands(*StripMenu);
    ApplyWindowLook(*StripMenu);
}

// The keyboard starts on the first control that Tab reaches (the first slot button of the
// editor), unless a control already holds the focus.
void TInterfaceForm::FocusFirstTabStop() {
    const QWidget* focus = focusWidget();
    if (focus && (focus->focusPolicy() & Qt::TabFocus))
        return;
    if (QWidget* first = FirstTabStop(*this))
        first->setFocus(Qt::OtherFocusReason);
}

// The Menu key and Shift+F10 open the strip's menu wherever the focus is in the window, under the
// focused control, with its first entry chosen, so that the arrows go on from there and a
// reader announces it.
bool TInterfaceForm::OpenStripMenuFromKeyboard() {
    if (!StripMenu)
        return false;
    if (StripMenu->isVisible())
        return true;
    const QWidget* focus = focusWidget();
    const QWidget* under = focus && focus->isVisible() ? focus : StripPanel;
    StripMenu->popup(under->mapToGlobal(QPoint(0, under->height())));
    StripMenu->setActiveAction(StripMenu->actions().value(0));
    return true;
}

// A right click on the strip itself; a slot button takes the right button as a click of its own.
void TInterfaceForm::OfferPlacementMenu(QPoint position) {
    if (!StripMenu || StripPanel->childAt(position))
        return;
    StripMenu->popup(StripPanel->mapToGlobal(position));
}

bool TInterfaceForm::event(QEvent* event) {
    bool handled = false;
    Guarded([&] { handled = QDialog::event(event); });
    return handled;
}

// Sees every event of the application, so it looks at the event's type before anything else.
bool TInterfaceForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == StripPanel) {
        Guarded([this] { AlignPanels(); });
        return false;
    }
    const bool menuRequest =
        event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard;
    if ((event->type() != QEvent::KeyPress && !menuRequest) || !watched->isWidgetType() ||
        static_cast<QWidget*>(watched)->window() != this)
        return false;
    bool swallowed = false;
    if (menuRequest || IsMenuKey(*static_cast<QKeyEvent*>(event))) {
        Guarded([&] { swallowed = OpenStripMenuFromKeyboard(); });
        return swallowed;
    }
    Guarded([&] { swallowed = FormKeyPress(*static_cast<QKeyEvent*>(event)); });
    return swallowed;
}

void TInterfaceForm::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    // Runs before QDialog hides the window, so a derived window's closing steps still find it
    // visible.
    FormClose();
    QDialog::closeEvent(event);
}

// Escape does not close a toolkit window, as QDialog would.
void TInterfaceForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TInterfaceForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    AlignPanels();
}

void TInterfaceForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (StartPosition != TPosition::Designed)
        SetBounds(CenteredOnScreen(Bounds()));
    if (!ShownBefore && !Hosted) {
        AddPlacementCommands();
        FocusFirstTabStop();
    }
    ShownBefore = true;
}
