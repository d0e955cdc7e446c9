/*
 * Checks the window from construction to destruction: panel layout, restoring and storing its
 * placement, the placement menu, closing, modal display and Tab. FormTest saves the global look
 * settings, empties the settings store around each test and installs a fake screen of 1600 by 1000
 * pixels with a work area 960 high. Many tests take a window from StandAlone, call
 * RestorePlacement, act and compare Bounds. That call matters, because a window that never
 * restored its placement does not store it either. The placement functions are tested with plain
 * rectangles and need no window.
 */
#include "interface/form/TInterfaceForm.h"

#include "interface/services/LookSettings.h"
#include "interface/services/Placement.h"
#include "support/CountingModelHost.h"
#include "support/FakeScreen.h"
#include "support/ScriptedModal.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A QSettings can be neither copied nor moved; returning it works because the object is built
// directly in the caller. Separate instances for the same store see each other's values.
QSettings Store() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Quillvane", "Corvanel");
}

void ClearStore() {
    QSettings settings = Store();
    settings.clear();
    // Writes the removal out now instead of leaving it to the destructor.
    settings.sync();
}

// A stand-alone window as the editor makes one: named, with a synthesizer, not hosted.
std::unique_ptr<TInterfaceForm> StandAlone(QSize size = QSize(624, 300)) {
    auto form = std::make_unique<TInterfaceForm>();
    // The object name is the prefix of the stored keys, as in EditorForm.Left, so it has to be set
    // before RestorePlacement.
    form->setObjectName("EditorForm");
    form->SetHosted(false);
    auto model = std::make_unique<CountingModelHost>();
    // Set before the move below, after which this pointer is empty. An empty name would keep the
    // window from restoring and storing its placement.
    model->Name = "Corvanel";
    form->SetModel(std::move(model));
    form->resize(size);
    return form;
}

} // namespace

TEST(KeepOnScreen, FollowsItsSixStepsInOrder) {
    struct Case {
        const char* Name;
        QRect Bounds;
        QRect WorkArea;
        QRect Expected;
    };
    // Horizontally the limit is the area's width, vertically its bottom edge. With the task bar on
    // the left, 1500 + 300 passes 1560, so left becomes 1560 - 300 = 1260. For the bottom, 900 +
    // 200 passes 30 + 1000, so top becomes 1030 - 200 = 830. The oversized window is first moved
    // to 1600 - 2000 = -400, then pulled back to 0, and only then cut to 1600.
    const Case cases[] = {
        {"inside stays", {100, 100, 300, 200}, {0, 0, 1600, 1000}, {100, 100, 300, 200}},
        {"right edge at the width moves left",
         {1400, 0, 300, 200},
         {0, 0, 1600, 1000},
         {1300, 0, 300, 200}},
        {"task bar on the left: ends at the width, short of the screen's edge",
         {1500, 10, 300, 200},
         {40, 0, 1560, 1000},
         {1260, 10, 300, 200}},
        {"left of the work area", {10, 10, 300, 200}, {40, 0, 1560, 1000}, {40, 10, 300, 200}},
        {"bottom compares with the work area's bottom edge",
         {0, 900, 300, 200},
         {0, 30, 1600, 1000},
         {0, 830, 300, 200}},
        {"above the work area", {0, 0, 300, 200}, {0, 30, 1600, 1000}, {0, 30, 300, 200}},
        {"too wide and too high shrink after moving",
         {500, 500, 2000, 1200},
         {0, 0, 1600, 1000},
         {0, 0, 1600, 1000}},
    };
    for (const Case& each : cases)
        EXPECT_EQ(KeepOnScreen(each.Bounds, each.WorkArea), each.Expected) << each.Name;
}

class FormTest : public ::testing::Test {
protected:
    void SetUp() override {
        Saved = LookSettings;
        // Cleared before the test too, so that entries left by an aborted run cannot turn a first
        // start into a second one.
        ClearStore();
    }
    void TearDown() override {
        LookSettings = Saved;
        // Windows local to a test body are already destroyed here, so what their destructors
        // stored is removed as well.
        ClearStore();
    }

    TLookSettings Saved;
    InstalledFakeScreen Fake{QRect(0, 0, 1600, 1000), QRect(0, 0, 1600, 960)};
    ScriptedModal Script;
};

TEST_F(FormTest, ConstructionAppliesTheLookAndLaysOutThePanels) {
    // The look has to be set before the window is made, because the constructor applies it.
    LookSettings.ColumnWidth = 200;
    LookSettings.EditWidth = 70;
    // The lowest byte is red, so 0x0000FF is pure red and not blue.
    LookSettings.WindowColor = 0x0000FF;
    TInterfaceForm form;
    EXPECT_TRUE(form.IsHosted());
    // The constructor writes this back into the settings: 200 - 70 = 130.
    EXPECT_EQ(LookSettings.LabelWidth, 130);
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(form.PagePanel()->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(form.size(), QSize(766, 592));
    EXPECT_EQ(form.PagePanel()->geometry(), QRect(0, 0, 766, 19));
    // The pages take what the strip leaves: 592 - 19 = 573.
    EXPECT_EQ(form.PagesPanel()->geometry(), QRect(0, 19, 766, 573));

    form.SetPagePanelHeight(24);
    form.SetClientSize(624, 300);
    EXPECT_EQ(form.PagePanel()->geometry(), QRect(0, 0, 624, 24));
    EXPECT_EQ(form.PagesPanel()->geometry(), QRect(0, 24, 624, 276));
}

TEST_F(FormTest, ResizingTheStripOfAShownWindowRealignsThePages) {
    TInterfaceForm form;
    form.SetClientSize(600, 400);
    form.show();
    // The strip is resized directly, not through SetPagePanelHeight, so the window has to notice
    // the change itself: 400 - 30 leaves 370 for the pages.
    form.PagePanel()->resize(form.PagePanel()->width(), 30);
    EXPECT_EQ(form.PagesPanel()->geometry(), QRect(0, 30, 600, 370));
}

// An owned object that frees another one the window owns, as a binder frees its controls.
class FreesSibling : public QObject {
public:
    FreesSibling(QObject* owner, bool& freedFlag) : QObject(owner), Freed(freedFlag) {}
    ~FreesSibling() override {
        // Deleting a child takes it off its parent's list, so the owner does not free it a second
        // time. A null Sibling is fine for delete.
        delete Sibling;
        Freed = true;
    }
    QObject* Sibling = nullptr;

private:
    // A reference, since the flag is read after this object is gone; the flag has to outlive the
    // window.
    bool& Freed;
};

TEST_F(FormTest, DestructionFreesOwnedObjectsThatFreeEachOther) {
    bool freed = false;
    {
        TInterfaceForm form;
        auto* first = new FreesSibling(&form, freed);
        // Created second, so it is still alive when the window's destruction reaches the first
        // child, which then frees it.
        first->Sibling = new QObject(&form);
    }
    EXPECT_TRUE(freed);
}

TEST_F(FormTest, BottomButtonsAtConstructionPutsAOnePixelHigherStripAtTheBottom) {
    LookSettings.BottomButtons = true;
    TInterfaceForm form;
    // Switched off before the layout below: the strip stays at the bottom, so the choice is made
    // once, at construction.
    LookSettings.BottomButtons = false;
    form.SetClientSize(600, 400);
    // The strip is 19 + 1 = 20 pixels high and starts at 400 - 20 = 380.
    EXPECT_EQ(form.PagePanel()->geometry(), QRect(0, 380, 600, 20));
    EXPECT_EQ(form.PagesPanel()->geometry(), QRect(0, 0, 600, 380));
}

TEST_F(FormTest, FirstStartCentresWithTheFinalSizeAndStoresThePositionOnDestruction) {
    {
        auto form = StandAlone(QSize(624, 260));
        form->SetPosition(TInterfaceForm::TPosition::ScreenCenter);
        EXPECT_TRUE(form->RestorePlacement());
        // Centred on the whole screen, not the work area: (1600 - 624) / 2 = 488 and (1000 - 260)
        // / 2 = 370.
        EXPECT_EQ(form->DefaultBounds(), QRect(488, 370, 624, 260));
        form->resize(624, 400);
        form->show();
        // The window is centred again on show with its new height: (1000 - 400) / 2 = 300.
        EXPECT_EQ(form->Bounds(), QRect(488, 300, 624, 400));
    }
    QSettings settings = Store();
    EXPECT_EQ(settings.value("EditorForm.Left").toInt(), 488);
    EXPECT_EQ(settings.value("EditorForm.Top").toInt(), 300);
    // Without SetStoreSize only the position is stored.
    EXPECT_FALSE(settings.contains("EditorForm.Width"));
}

TEST_F(FormTest, SecondStartOpensAtTheStoredPositionWithoutCentringAgain) {
    {
        QSettings settings = Store();
        settings.setValue("EditorForm.Left", 30);
        settings.setValue("EditorForm.Top", 800);
    }
    auto form = StandAlone();
    form->SetPosition(TInterfaceForm::TPosition::ScreenCenter);
    EXPECT_TRUE(form->RestorePlacement());
    // A stored position replaces the request to centre; otherwise show would move the window away
    // from it.
    EXPECT_EQ(form->Position(), TInterfaceForm::TPosition::Designed);
    form->show();
    // The window reaches down to 800 + 300 = 1100, past the work area's 960, but its title can
    // still be grabbed.
    EXPECT_EQ(form->Bounds().topLeft(), QPoint(30, 800)) << "partly off the screen stays";

    form->move(200, 200);
    EXPECT_FALSE(form->RestorePlacement()) << "only the first call restores";
    EXPECT_EQ(form->Bounds().topLeft(), QPoint(200, 200));
}

// A window that is lost is moved just far enough to lie wholly on the work area: left 1600 - 624 =
// 976 in the first case, top 960 - 300 = 660 in the second. The last two cases are partly off,
// with 200 pixels of width or 60 of height still showing, and must keep their position.
TEST_F(FormTest, AStoredPositionThatCannotBeGrabbedIsMovedOntoTheWorkArea) {
    struct Case {
        const char* Name;
        QPoint Stored;
        QPoint Expected;
    } cases[] = {
        {"a monitor unplugged on the right", {2500, 100}, {1600 - 624, 100}},
        {"below the work area", {30, 1500}, {30, 960 - 300}},
        {"title bar and strip above the top", {-3, -30}, {0, 0}},
        {"only the right part off", {1400, 100}, {1400, 100}},
        {"only the bottom part off", {100, 900}, {100, 900}},
    };
    for (const Case& each : cases) {
        {
            QSettings settings = Store();
            settings.setValue("EditorForm.Left", each.Stored.x());
            settings.setValue("EditorForm.Top", each.Stored.y());
        }
        auto form = StandAlone();
        // Gives the strip a first control, as the check for a lost window looks at that as well as
        // the title.
        auto* button = new QWidget(form->PagePanel());
        button->setGeometry(0, 0, 40, 16);
        form->RestorePlacement();
        EXPECT_EQ(form->Bounds().topLeft(), each.Expected) << each.Name;
        form->SetHosted(true);
    }
}

TEST(Placement, OnlyAWaylandCompositorPlacesTheWindowsItself) {
    for (const char* platform : {"xcb", "offscreen", "windows", "cocoa", "minimal"})
        EXPECT_TRUE(ClientPlacesWindows(QString::fromLatin1(platform))) << platform;
    // The name may carry a suffix and its case does not matter.
    for (const char* platform : {"wayland", "wayland-egl", "Wayland-xcomposite-glx"})
        EXPECT_FALSE(ClientPlacesWindows(QString::fromLatin1(platform))) << platform;
}

TEST(Placement, AWindowIsLostWhenNothingOrNeitherTitleNorFirstControlIsOnTheWorkArea) {
    const QRect work(0, 0, 1600, 960);
    const QRect window(100, 100, 600, 400);
    const QRect title(100, 100, 600, 20);
    const QRect button(104, 124, 40, 16);
    EXPECT_FALSE(LostOffScreen(window, title, button, work));
    // The title and button rectangles are still on the work area here; a window rectangle wholly
    // outside is enough on its own.
    EXPECT_TRUE(LostOffScreen(window.translated(2000, 0), title, button, work));
    const QRect offTitle = title.translated(0, -500);
    const QRect offButton = button.translated(0, -500);
    // Shifted by -500, both lie above the area. The next two checks bring back one at a time, and
    // either is enough to keep the window.
    EXPECT_TRUE(LostOffScreen(window, offTitle, offButton, work));
    EXPECT_FALSE(LostOffScreen(window, offTitle, button, work));
    EXPECT_FALSE(LostOffScreen(window, title, offButton, work));
}

TEST_F(FormTest, StoreSizeRestoresAndStoresWidthAndHeight) {
    {
        QSettings settings = Store();
        settings.setValue("EditorForm.Width", 500);
        settings.setValue("EditorForm.Height", 350);
    }
    auto form = StandAlone();
    // Has to come before RestorePlacement, which otherwise leaves the width and height alone.
    form->SetStoreSize(true);
    form->move(10, 20);
    form->RestorePlacement();
    // The store holds no position, so the one from move stays while the size comes from the store.
    EXPECT_EQ(form->Bounds(), QRect(10, 20, 500, 350));
    form->resize(510, 360);
    EXPECT_TRUE(form->SavePlacement());
    QSettings settings = Store();
    EXPECT_EQ(settings.value("EditorForm.Width").toInt(), 510);
    EXPECT_EQ(settings.value("EditorForm.Height").toInt(), 360);
}

TEST_F(FormTest, AWindowThatNeverRestoredNeverStores) {
    struct Case {
        const char* Name;
        bool Hosted;
        bool WithSynthesizer;
        QString ModelName;
    };
    const Case cases[] = {
        {"hosted", true, true, "Corvanel"},
        {"without synthesizer", false, false, ""},
        {"empty model name", false, true, ""},
    };
    for (const Case& each : cases) {
        {
            // The inner scope ends the window's life before the store is checked, so a write by
            // its destructor would be seen.
            auto form = StandAlone();
            form->SetHosted(each.Hosted);
            // The downcast holds because StandAlone installs a CountingModelHost.
            if (!each.WithSynthesizer)
                form->SetModel(nullptr);
            else
                static_cast<CountingModelHost&>(*form->Model()).Name = each.ModelName;
            EXPECT_FALSE(form->RestorePlacement()) << each.Name;
            EXPECT_FALSE(form->PlacementRestored()) << each.Name;
        }
        EXPECT_FALSE(Store().contains("EditorForm.Left")) << each.Name;
    }
    auto unrestored = StandAlone();
    // This window meets all the conditions; only the missing RestorePlacement call makes the save
    // refuse.
    EXPECT_FALSE(unrestored->SavePlacement());
}

// The store's folder is taken by a file, so the write at destruction fails; the error cannot
// leave the destructor and goes to the top-level error display instead.
TEST_F(FormTest, AStoreThatCannotBeWrittenAtDestructionReportsItsError) {
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Quillvane";
    // The folder has to go first, or no file of the same name could be opened in its place.
    QDir(folder).removeRecursively();
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    {
        auto form = StandAlone();
        // Restoring succeeds although nothing can be read, and that is what makes the destructor
        // try to write.
        ASSERT_TRUE(form->RestorePlacement());
    }
    // Removed before the assertions: a failed ASSERT returns at once, and a file left here would
    // block the store for later tests.
    blocker.remove();
    ASSERT_EQ(Script.Messages.size(), 1);
    EXPECT_TRUE(Script.Messages[0].contains(folder + "/")) << Script.Messages[0].toStdString();
}

TEST_F(FormTest, CenterOnAWorkAreaNarrowerThanTheWindowGivesLeftZeroAndTheAreasWidth) {
    Fake.ScreenArea = QRect(0, 0, 1600, 1000);
    Fake.WorkAreaRect = QRect(0, 0, 1600, 960);
    auto form = StandAlone(QSize(2000, 300));
    form->CenterOnScreen();
    // The plain centre would be (1600 - 2000) / 2 = -200, which is raised to 0, and the width is
    // cut to 1600. The top is (1000 - 300) / 2 = 350.
    EXPECT_EQ(form->Bounds(), QRect(0, 350, 1600, 300));
}

TEST_F(FormTest, DefaultMakesAMaximisedWindowNormalAndReturnsToTheRecordedBounds) {
    auto form = StandAlone(QSize(400, 300));
    form->move(100, 120);
    // Records the bounds that RestoreDefaultBounds returns to, so the move has to come before it.
    form->RestorePlacement();
    form->show();
    form->showMaximized();
    ASSERT_TRUE(form->isMaximized());
    form->RestoreDefaultBounds();
    EXPECT_FALSE(form->isMaximized());
    EXPECT_EQ(form->Bounds(), QRect(100, 120, 400, 300));
}

TEST_F(FormTest, ThePlacementMenuIsOfferedOnceShownStandAloneAndItsCommandsWork) {
    TInterfaceForm hosted;
    hosted.show();
    // Being shown is not enough: a hosted window has no such menu.
    EXPECT_EQ(hosted.PlacementMenu(), nullptr);

    auto form = StandAlone(QSize(400, 300));
    form->move(5, 5);
    form->RestorePlacement();
    form->show();
    QMenu* menu = form->PlacementMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "Center");
    EXPECT_EQ(menu->actions()[1]->text(), "Default");
    menu->actions()[0]->trigger();
    // (1600 - 400) / 2 = 600 and (1000 - 300) / 2 = 350.
    EXPECT_EQ(form->Bounds(), QRect(600, 350, 400, 300));
    menu->actions()[1]->trigger();
    // Default goes back to the bounds recorded by RestorePlacement, not to those before the last
    // command.
    EXPECT_EQ(form->Bounds(), QRect(5, 5, 400, 300));
}

TEST_F(FormTest, ARightClickOnTheStripOutsideAnyButtonPopsThePlacementMenu) {
    auto form = StandAlone(QSize(400, 300));
    form->RestorePlacement();
    auto* button = new QWidget(form->PagePanel());
    // Covers x 0 to 49 of the strip, so the click at 10 hits the button and the one at 200 the
    // bare strip.
    button->setGeometry(0, 0, 50, 19);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QContextMenuEvent onButton(QContextMenuEvent::Mouse, QPoint(10, 5),
                               button->mapToGlobal(QPoint(10, 5)));
    QApplication::sendEvent(button, &onButton);
    EXPECT_FALSE(form->PlacementMenu()->isVisible());
    QContextMenuEvent onStrip(QContextMenuEvent::Mouse, QPoint(200, 5),
                              form->PagePanel()->mapToGlobal(QPoint(200, 5)));
    // sendEvent returns only after the event is handled, so the menu's state can be read at once.
    QApplication::sendEvent(form->PagePanel(), &onStrip);
    EXPECT_TRUE(form->PlacementMenu()->isVisible());
    form->PlacementMenu()->hide();
}

TEST_F(FormTest, TheMenuKeyAndShiftF10OpenTheStripMenuWhereverTheFocusIs) {
    auto form = StandAlone(QSize(400, 300));
    form->RestorePlacement();
    auto* first = new QLineEdit(form->PagesPanel());
    auto* second = new QLineEdit(form->PagesPanel());
    second->move(0, 40);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_EQ(form->focusWidget(), first) << "the focus starts on the first Tab stop";
    QMenu* menu = form->PlacementMenu();
    EXPECT_EQ(menu->palette().color(QPalette::Window).rgb() & 0xFFFFFF,
              QColor(32, 32, 32).rgb() & 0xFFFFFF)
        << "the menu wears the look's WindowColor";
    struct Request {
        const char* What;
        std::function<void()> Send;
    };
    const Request requests[] = {
        {"Menu key", [&] { QTest::keyClick(second, Qt::Key_Menu); }},
        {"Shift+F10", [&] { QTest::keyClick(second, Qt::Key_F10, Qt::ShiftModifier); }},
        {"the window system's keyboard request",
         [&] {
             // The reason Keyboard marks this as a key request rather than a right click, so it
             // opens the menu although it arrives at a field outside the strip.
             QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(2, 2),
                                       second->mapToGlobal(QPoint(2, 2)));
             QApplication::sendEvent(second, &request);
         }},
    };
    // The focus sits on a field of the pages, not on the strip, to show that the place of the
    // focus does not matter.
    second->setFocus();
    for (const Request& request : requests) {
        request.Send();
        EXPECT_TRUE(menu->isVisible()) << request.What;
        // The first command is already selected, so the keyboard can go on from there.
        EXPECT_EQ(menu->activeAction(), menu->actions().value(0)) << request.What;
        // Without this the next request would find the menu still open and its check would prove
        // nothing.
        menu->hide();
    }
    QTest::keyClick(second, Qt::Key_F10);
    EXPECT_FALSE(menu->isVisible()) << "F10 alone is not the menu's key";
}

TEST_F(FormTest, CloseRules) {
    TInterfaceForm hosted;
    hosted.show();
    EXPECT_FALSE(hosted.close()) << "a hosted window stays open";
    hosted.SetAllowClose(true);
    EXPECT_TRUE(hosted.close());
    EXPECT_FALSE(hosted.isVisible());

    auto form = StandAlone();
    form->show();
    // A plain QDialog rejects itself on Escape, so the window has to hold that key back.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible()) << "Escape does not close a toolkit window";
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(FormTest, ShowModalRestoresThePlacementFirst) {
    {
        QSettings settings = Store();
        settings.setValue("EditorForm.Left", 77);
        settings.setValue("EditorForm.Top", 88);
    }
    auto form = StandAlone();
    QPoint seen;
    // The timer fires once the modal loop runs. It reads the position while the window is open,
    // then ends the loop; without done, ShowModal would not return.
    QTimer::singleShot(0, form.get(), [&] {
        seen = form->Bounds().topLeft();
        form->done(QDialog::Accepted);
    });
    EXPECT_EQ(form->ShowModal(), QDialog::Accepted);
    EXPECT_EQ(seen, QPoint(77, 88));
    EXPECT_TRUE(form->PlacementRestored());
}

TEST_F(FormTest, SetFocusOnAHiddenWindowDoesNothing) {
    auto form = StandAlone();
    form->SetFocus();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    // No error may be reported either: the script collects the messages that would be displayed.
    EXPECT_TRUE(Script.Messages.isEmpty());
}

class TabTest : public FormTest {
protected:
    void SetUp() override {
        // The base has to run first, so that the settings are saved and the store is empty before
        // the window is made.
        FormTest::SetUp();
        Form = StandAlone(QSize(300, 200));
        // The order of creation is the Tab order that the tests rely on.
        for (QLineEdit*& field : Fields)
            field = new QLineEdit(Form->PagesPanel());
        Form->show();
        Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        // Starting in the middle allows one step either way before the order wraps.
        Fields[1]->setFocus();
    }

    std::unique_ptr<TInterfaceForm> Form;
    // Plain pointers, because the pages panel owns the fields and frees them with the window.
    QLineEdit* Fields[3] = {};
};

TEST_F(TabTest, TabAndShiftTabMoveBetweenFieldsAndWrap) {
    QTest::keyClick(Fields[1], Qt::Key_Tab);
    EXPECT_TRUE(Fields[2]->hasFocus());
    // Shift+Tab can arrive as Key_Tab with Shift or as Key_Backtab; both must go back.
    QTest::keyClick(Fields[2], Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(Fields[1]->hasFocus());
    QTest::keyClick(Fields[1], Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(Fields[0]->hasFocus());
    // From the first field the step back wraps to the last.
    QTest::keyClick(Fields[0], Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(Fields[2]->hasFocus());
}

// A control that wants Tab characters shows who handles them.
class TabEater : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    int Tabs = 0;

protected:
    // Tab has to be caught in event, because QWidget turns it into a focus change there, before
    // keyPressEvent. Returning true ends the handling, so the focus stays.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
            ++Tabs;
            return true;
        }
        return QLineEdit::event(event);
    }
};

TEST_F(TabTest, WithLegacyTabTheWindowLeavesTabToTheFocusedControl) {
    auto* eater = new TabEater(Form->PagesPanel());
    eater->show();
    eater->setFocus();
    QTest::keyClick(eater, Qt::Key_Tab);
    // The window takes the key before the control sees it, hence no count although the focus moved
    // on.
    EXPECT_EQ(eater->Tabs, 0);
    EXPECT_FALSE(eater->hasFocus());

    // Set on a window that is already shown, so the flag is read when the key arrives. The focus
    // is set again because the first Tab moved it away.
    LookSettings.LegacyTab = true;
    eater->setFocus();
    QTest::keyClick(eater, Qt::Key_Tab);
    EXPECT_EQ(eater->Tabs, 1);
    EXPECT_TRUE(eater->hasFocus());
}
