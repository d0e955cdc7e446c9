/*
 * Runs a frameless dialog made of a strip, PagePanel, and the area beside it, PagesPanel, which
 * AlignPanels keeps filling the window. The constructor takes the look from LookSettings and
 * installs an application-wide event filter, through which Tab keys and strip resizes reach the
 * form. ShowModal and ShowPlaced read the stored placement before showing, and the destructor
 * writes it back. Both directions need Hosted cleared and a Synthesizer with a model name. Qt's
 * calls enter through Guarded or GuardedSlot where they run the form's own logic.
 */
#include "interface/TInterfaceForm.h"

#include "editor/model/XSynthesizer.h"
#include "interface/ErrorGuard.h"
#include "interface/Focus.h"
#include "interface/LookSettings.h"
#include "interface/Placement.h"
#include "interface/controls/Painting.h"
#include "util/ProcessTexts.h"
#include "util/XRegistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

namespace {

constexpr int DesignedClientWidth = 766;
constexpr int DesignedClientHeight = 592;
constexpr int DesignedPagePanelHeight = 19;
constexpr int GlideInterval = 5;

QFont LookFont() {
    QFont Font(LookSettings.FontName);
    Font.setPointSize(LookSettings.FontSize);
    return Font;
}

void Paint(QWidget& Target, const QFont& Font) {
    QPalette Palette = Target.palette();
    Palette.setColor(QPalette::Window, ToQColor(LookSettings.WindowColor));
    Palette.setColor(QPalette::WindowText, ToQColor(LookSettings.FontColor));
    Target.setPalette(Palette);
    // A child widget does not fill its background from its palette by default, so without this the
    // strip would not paint the window colour itself.
    Target.setAutoFillBackground(true);
    Target.setFont(Font);
}

QWidget* MakePanel(QWidget* Parent, const char* Name) {
    auto* Panel = new QWidget(Parent);
    Panel->setObjectName(QString::fromLatin1(Name));
    return Panel;
}

} // namespace

TInterfaceForm::TInterfaceForm(QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("InterfaceForm"));
    resize(DesignedClientWidth, DesignedClientHeight);
    PagePanel = MakePanel(this, "PagePanel");
    PagePanel->resize(DesignedClientWidth, DesignedPagePanelHeight);
    PagesPanel = MakePanel(this, "PagesPanel");

    // Until Hosted is cleared, the window refuses to close unless AllowClose is set, and its
    // placement is neither read nor stored.
    Hosted = true;
    RandomizerOn = LookSettings.Randomizer;
    if (LookSettings.BottomButtons) {
        pagePanelAtBottom = true;
        // A strip at the bottom is one pixel taller, 20 instead of 19. AlignPanels later takes the
        // height from the panel itself, so it has to be set before that call.
        PagePanel->resize(PagePanel->width(), PagePanel->height() + 1);
    }
    // Written back to the shared settings, not kept in the form: a column of 200 with an edit of
    // 60 leaves 140 for the label.
    LookSettings.LabelWidth = LookSettings.ColumnWidth - LookSettings.EditWidth;
    const QFont Font = LookFont();
    Paint(*this, Font);
    Paint(*PagePanel, Font);

    GlideTimer = new QTimer(this);
    GlideTimer->setInterval(GlideInterval);
    connect(GlideTimer, &QTimer::timeout, this, GuardedSlot([this] { GlideTick(GlideTimer); }));

    PagePanel->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PagePanel, &QWidget::customContextMenuRequested, this,
            GuardedSlot([this](QPoint Position) { OfferPlacementMenu(Position); }));
    // The window sees every key press of its controls before they do, and the strip's resizes.
    qApp->installEventFilter(this);
    AlignPanels();
}

// The placement is stored while the window is still whole. The store's error cannot leave a
// destructor, so it goes to the top-level error display instead. The owned objects go before
// the synthesizer, which the binders among them refer to; one of them may free another, so
// the list of children is read afresh after each deletion.
TInterfaceForm::~TInterfaceForm() {
    // Removed first, so that events raised while the children are being deleted do not come back
    // into eventFilter.
    qApp->removeEventFilter(this);
    Guarded([this] { SavePlacement(); });
    while (!children().isEmpty())
        delete children().first();
}

void TInterfaceForm::RegisterParam(IParam*, std::int32_t) {}

// No binder of this program starts a glide, so the timer never fires.
void TInterfaceForm::GlideTick(QObject*) {}

// From here to ExternalControlMessage the calls have no effect in this class, and the queries
// answer 0 or false.
std::int32_t TInterfaceForm::ControlPage() {
    return 0;
}

bool TInterfaceForm::HostQuery1(std::int32_t) {
    return false;
}

bool TInterfaceForm::HostQuery2(std::int32_t) {
    return false;
}

void TInterfaceForm::FocusPage() {}

void TInterfaceForm::ProcessActions() {}

void TInterfaceForm::UpdateModifiedMarker() {}

void TInterfaceForm::ExternalControlMessage(std::array<std::uint8_t, 3>) {}

bool TInterfaceForm::FormCloseQuery() {
    return AllowClose || !Hosted;
}

void TInterfaceForm::FormClose() {
    if (TerminateOnClose)
        QCoreApplication::quit();
}

// Returning true makes eventFilter swallow the key, so the focused control does not see it. With
// LegacyTab set, or with no focused control to move from, the key goes on as usual.
bool TInterfaceForm::FormKeyPress(QKeyEvent& Event) {
    if (!IsTabCharacter(Event) || LookSettings.LegacyTab || !focusWidget())
        return false;
    // Shift+Tab may arrive as Key_Backtab or as Tab with the Shift modifier, so both forms count
    // as backward.
    const bool Backward =
        Event.key() == Qt::Key_Backtab || Event.modifiers().testFlag(Qt::ShiftModifier);
    MoveTabFocus(*this, Backward);
    return true;
}

void TInterfaceForm::SetFocus() {
    if (!isVisible())
        return;
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}

int TInterfaceForm::ShowModal() {
    // Done before the window appears, so it does not show up in one place and then jump to
    // another.
    RestorePlacement();
    return exec();
}

void TInterfaceForm::ShowPlaced() {
    RestorePlacement();
    show();
}

bool TInterfaceForm::CanStorePlacement() const {
    return !Hosted && Synthesizer && !Synthesizer->ModelName.isEmpty();
}

// Dereferences Synthesizer, so call it only after CanStorePlacement has agreed. That check also
// rules out an empty model name, which would make the key RegistryRoot itself.
QString TInterfaceForm::SettingsKey() const {
    return RegistryRoot + Synthesizer->ModelName;
}

bool TInterfaceForm::RestorePlacement() {
    if (!CanStorePlacement() || PlacementRestored)
        return false;
    // The flag makes restoring a one-time step and also unlocks SavePlacement: a window that never
    // read its placement must not overwrite the stored one.
    PlacementRestored = true;
    XRegistry Registry;
    Registry.OpenKey(SettingsKey());
    // Centring comes before RememberDefaultBounds, so the Default command returns to the centred
    // place and not to the stored one.
    if (Position != TPosition::Designed)
        CenterOnScreen();
    RememberDefaultBounds();
    const QRect Current = Bounds();
    const QString Name = objectName();
    QRect Stored(Registry.ReadGroupInteger(Name, QStringLiteral("Left"), DefaultBounds.x()),
                 Registry.ReadGroupInteger(Name, QStringLiteral("Top"), DefaultBounds.y()),
                 Current.width(), Current.height());
    // Without StoreSize only the corner is restored and the window keeps its current size.
    if (StoreSize) {
        Stored.setWidth(Registry.ReadGroupInteger(Name, QStringLiteral("Width"), Current.width()));
        Stored.setHeight(
            Registry.ReadGroupInteger(Name, QStringLiteral("Height"), Current.height()));
    }
    if (Stored != Current) {
        SetBounds(Stored);
        // Keeps showEvent from centring the window again over the restored place. If the stored
        // rectangle equals the current one, Position stays as it was.
        Position = TPosition::Designed;
    }
    return true;
}

bool TInterfaceForm::SavePlacement() {
    if (!CanStorePlacement() || !PlacementRestored)
        return false;
    XRegistry Registry;
    Registry.OpenKey(SettingsKey());
    // These are outer bounds, frame included, the same measure that RestorePlacement hands to
    // SetBounds.
    const QRect Current = Bounds();
    const QString Name = objectName();
    Registry.WriteGroupInteger(Name, QStringLiteral("Left"), Current.x());
    Registry.WriteGroupInteger(Name, QStringLiteral("Top"), Current.y());
    if (StoreSize) {
        Registry.WriteGroupInteger(Name, QStringLiteral("Width"), Current.width());
        Registry.WriteGroupInteger(Name, QStringLiteral("Height"), Current.height());
    }
    return true;
}

void TInterfaceForm::CenterOnScreen() {
    SetBounds(CenteredOnScreen(Bounds()));
    KeepOnScreen();
}

void TInterfaceForm::RestoreDefaultBounds() {
    // A minimized or maximized window has to return to its normal state first, or the new bounds
    // would not be what it shows. Other state flags are kept.
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    SetBounds(DefaultBounds);
    KeepOnScreen();
}

void TInterfaceForm::RememberDefaultBounds() {
    DefaultBounds = Bounds();
}

void TInterfaceForm::KeepOnScreen() {
    // The leading :: picks the free function; without it the name would find this method, which
    // takes no argument.
    SetBounds(::KeepOnScreen(Bounds()));
}

QRect TInterfaceForm::Bounds() const {
    // pos() is the corner of the frame, so it belongs with the frame's size and not with size(),
    // which is the client area.
    return QRect(pos(), frameGeometry().size());
}

void TInterfaceForm::SetBounds(QRect Outer) {
    // resize() takes the client size, so the frame's share is subtracted: an outer size of 782 by
    // 631 with a frame of 16 by 39 gives 766 by 592. Without a frame the difference is zero.
    const QSize Frame = frameGeometry().size() - size();
    move(Outer.topLeft());
    resize(Outer.size() - Frame);
}

void TInterfaceForm::SetClientSize(int Width, int Height) {
    resize(Width, Height);
    // Qt delays the resize event of a hidden window until it is shown, so the panels are aligned
    // here at once.
    AlignPanels();
}

void TInterfaceForm::SetPagePanelHeight(int Height) {
    PagePanel->resize(PagePanel->width(), Height);
    AlignPanels();
}

// The strip's current height is the input and the pages get the rest. In a window 592 high, a 20
// pixel strip at the bottom starts at 572 and leaves the pages 0 to 572; a 19 pixel strip at the
// top leaves 573 pixels starting at 19.
void TInterfaceForm::AlignPanels() {
    const int StripHeight = PagePanel->height();
    const int StripTop = pagePanelAtBottom ? height() - StripHeight : 0;
    PagePanel->setGeometry(0, StripTop, width(), StripHeight);
    PagesPanel->setGeometry(0, pagePanelAtBottom ? 0 : StripHeight, width(),
                            height() - StripHeight);
}

void TInterfaceForm::AddPlacementCommands() {
    placementMenu = new QMenu(this);
    connect(placementMenu->addAction(QStringLiteral("Center")), &QAction::triggered, this,
            GuardedSlot([this] { CenterOnScreen(); }));
    connect(placementMenu->addAction(QStringLiteral("Default")), &QAction::triggered, this,
            GuardedSlot([this] { RestoreDefaultBounds(); }));
}

// A right click on the strip itself; a slot button takes the right button as a click of its own.
void TInterfaceForm::OfferPlacementMenu(QPoint Position) {
    // The menu is null until showEvent has built it.
    if (!placementMenu || PagePanel->childAt(Position))
        return;
    placementMenu->popup(PagePanel->mapToGlobal(Position));
}

bool TInterfaceForm::event(QEvent* Event) {
    bool Handled = false;
    // An error must not travel through Qt's event dispatch, which does not support exceptions. If
    // the handler throws, Handled stays false.
    Guarded([&] { Handled = QDialog::event(Event); });
    return Handled;
}

// Sees every event of the application, so it looks at the event's type before anything else.
bool TInterfaceForm::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::Resize && Watched == PagePanel) {
        // AlignPanels resizes the strip in turn, which may lead back here; it ends because setting
        // an unchanged geometry raises no resize event. The event itself is passed on.
        Guarded([this] { AlignPanels(); });
        return false;
    }
    // Key presses are also delivered to objects that are not widgets, so the type check must come
    // before the cast. Comparing window() leaves the keys of other top-level windows alone,
    // including dialogs opened from this one.
    if (Event->type() != QEvent::KeyPress || !Watched->isWidgetType() ||
        static_cast<QWidget*>(Watched)->window() != this)
        return false;
    bool Swallowed = false;
    Guarded([&] { Swallowed = FormKeyPress(*static_cast<QKeyEvent*>(Event)); });
    return Swallowed;
}

void TInterfaceForm::closeEvent(QCloseEvent* Event) {
    // An ignored close event leaves the window open, and FormClose is not reached.
    if (!FormCloseQuery()) {
        Event->ignore();
        return;
    }
    FormClose();
    QDialog::closeEvent(Event);
}

// Escape does not close a toolkit window, as QDialog would.
void TInterfaceForm::keyPressEvent(QKeyEvent* Event) {
    if (Event->key() == Qt::Key_Escape) {
        QWidget::keyPressEvent(Event);
        return;
    }
    QDialog::keyPressEvent(Event);
}

void TInterfaceForm::resizeEvent(QResizeEvent* Event) {
    QDialog::resizeEvent(Event);
    AlignPanels();
}

void TInterfaceForm::showEvent(QShowEvent* Event) {
    QDialog::showEvent(Event);
    // Runs at each show, not just the first, for as long as Position is not Designed.
    if (Position != TPosition::Designed)
        SetBounds(CenteredOnScreen(Bounds()));
    // Decided at the first show alone: a window first shown while Hosted gets no menu here even if
    // Hosted is cleared later.
    if (!shownBefore && !Hosted)
        AddPlacementCommands();
    shownBefore = true;
}
