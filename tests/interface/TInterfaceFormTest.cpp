/*
 * Tests the editor window: its layout, where it opens, what it stores about its position, and how
 * it closes and handles keys. RestorePlacement() reads the stored position and marks the window as
 * restored; only then does its destruction write the position back, so many tests end the window's
 * scope before they read the store. FormTest gives each test an empty store, a fake screen of
 * fixed size and a scripted message box, and puts the shared LookSettings back afterwards. TabTest
 * adds a shown, active window with three fields.
 */
#include "interface/TInterfaceForm.h"

#include "editor/model/XSynthesizer.h"
#include "interface/FakeScreen.h"
#include "interface/LookSettings.h"
#include "interface/Placement.h"
#include "interface/ScriptedModal.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each call opens a new QSettings object on the same user store, so a test reads what has been
// written there and not the state of an older object.
QSettings Store() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Quillvane", "Corvanel");
}

// The sync writes the removal out at once, so that the next object opened on the store finds it
// empty.
void ClearStore() {
    QSettings Settings = Store();
    Settings.clear();
    Settings.sync();
}

// A stand-alone window as the editor makes one: named, with a synthesizer, not hosted.
std::unique_ptr<TInterfaceForm> StandAlone(QSize Size = QSize(624, 300)) {
    // The object name becomes the prefix of the stored keys, as in "EditorForm.Left". Not hosted
    // and with a synthesizer whose model name is not empty, the window meets the conditions for
    // restoring its placement.
    auto Form = std::make_unique<TInterfaceForm>();
    Form->setObjectName("EditorForm");
    Form->Hosted = false;
    Form->Synthesizer = std::make_unique<XSynthesizer>();
    Form->resize(Size);
    return Form;
}

} // namespace

// The order of the steps shows in the last case: 500 + 2000 passes 1600, so left becomes -400, is
// then raised to 0, and only after that is the width cut to 1600. Shrinking first would leave the
// window at another place.
TEST(KeepOnScreen, FollowsItsSixStepsInOrder) {
    struct Case {
        const char* Name;
        QRect Bounds;
        QRect WorkArea;
        QRect Expected;
    };
    // The right edge is compared with the work area's width, not with its right edge: with an area
    // from 40 to 1600 the width is 1560, and a window 300 wide goes to 1260. The bottom is
    // compared with the real edge: 30 + 1000 - 200 gives 830.
    const Case Cases[] = {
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
    for (const Case& Each : Cases)
        EXPECT_EQ(KeepOnScreen(Each.Bounds, Each.WorkArea), Each.Expected) << Each.Name;
}

class FormTest : public ::testing::Test {
protected:
    void SetUp() override {
        Saved = LookSettings;
        ClearStore();
    }
    // Windows local to a test body are gone by now, so this also clears what their destructors
    // have stored.
    void TearDown() override {
        LookSettings = Saved;
        ClearStore();
    }

    TLookSettings Saved;
    // The screen is 1000 high and its work area only 960, so a vertical position tells which of
    // the two a calculation used.
    InstalledFakeScreen Fake{QRect(0, 0, 1600, 1000), QRect(0, 0, 1600, 960)};
    ScriptedModal Script;
};

// The look must be set before the window is made, since the constructor applies it. The label gets
// what the edit leaves of the column, 200 - 70 = 130, and the pages get what the strip leaves of
// the height, 592 - 19 = 573.
TEST_F(FormTest, ConstructionAppliesTheLookAndLaysOutThePanels) {
    LookSettings.ColumnWidth = 200;
    LookSettings.EditWidth = 70;
    LookSettings.Randomizer = true;
    // The low byte of the colour is red, so 0x0000FF appears as QColor(255, 0, 0).
    LookSettings.WindowColor = 0x0000FF;
    TInterfaceForm Form;
    EXPECT_TRUE(Form.Hosted);
    EXPECT_TRUE(Form.RandomizerOn);
    EXPECT_EQ(LookSettings.LabelWidth, 130);
    EXPECT_EQ(Form.palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(Form.PagePanel->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(Form.size(), QSize(766, 592));
    EXPECT_EQ(Form.PagePanel->geometry(), QRect(0, 0, 766, 19));
    EXPECT_EQ(Form.PagesPanel->geometry(), QRect(0, 19, 766, 573));
    EXPECT_FALSE(Form.GlideTimer->isActive());
    EXPECT_EQ(Form.GlideTimer->interval(), 5);

    Form.SetPagePanelHeight(24);
    Form.SetClientSize(624, 300);
    EXPECT_EQ(Form.PagePanel->geometry(), QRect(0, 0, 624, 24));
    EXPECT_EQ(Form.PagesPanel->geometry(), QRect(0, 24, 624, 276));
}

TEST_F(FormTest, ResizingTheStripOfAShownWindowRealignsThePages) {
    TInterfaceForm Form;
    Form.SetClientSize(600, 400);
    // Qt holds back the resize event of a hidden widget until it is shown. With the window
    // visible, the strip's new height takes effect at once and leaves the pages 400 - 30 = 370.
    Form.show();
    Form.PagePanel->resize(Form.PagePanel->width(), 30);
    EXPECT_EQ(Form.PagesPanel->geometry(), QRect(0, 30, 600, 370));
}

// An owned object that frees another one the window owns, as a binder frees its controls.
class FreesSibling : public QObject {
public:
    // The flag belongs to the test and is held by reference, because it is read after this object
    // is gone.
    FreesSibling(QObject* Owner, bool& Freed) : QObject(Owner), freed(Freed) {}
    ~FreesSibling() override {
        // Deleting a QObject takes it out of its parent's list of children, so the list changes
        // while the window is still working through it.
        delete Sibling;
        freed = true;
    }
    QObject* Sibling = nullptr;

private:
    bool& freed;
};

TEST_F(FormTest, DestructionFreesOwnedObjectsThatFreeEachOther) {
    bool Freed = false;
    {
        TInterfaceForm Form;
        // The sibling must still be alive when this object dies, or it would be deleted twice. It
        // is therefore created second.
        auto* First = new FreesSibling(&Form, Freed);
        First->Sibling = new QObject(&Form);
    }
    EXPECT_TRUE(Freed);
}

TEST_F(FormTest, BottomButtonsAtConstructionPutsAOnePixelHigherStripAtTheBottom) {
    LookSettings.BottomButtons = true;
    TInterfaceForm Form;
    // The setting is turned off again before the layout, which shows that the window keeps the
    // choice it read at construction. The strip is 20 high here instead of 19, so it starts at 400
    // - 20 = 380.
    LookSettings.BottomButtons = false;
    Form.SetClientSize(600, 400);
    EXPECT_EQ(Form.PagePanel->geometry(), QRect(0, 380, 600, 20));
    EXPECT_EQ(Form.PagesPanel->geometry(), QRect(0, 0, 600, 380));
}

// Centring uses the whole screen and not the work area: (1600 - 624) / 2 = 488 and (1000 - 260) /
// 2 = 370. The window grows to a height of 400 before it is shown, so showing it centres again, at
// (1000 - 400) / 2 = 300, and this later position is the one stored.
TEST_F(FormTest, FirstStartCentresWithTheFinalSizeAndStoresThePositionOnDestruction) {
    {
        auto Form = StandAlone(QSize(624, 260));
        Form->Position = TInterfaceForm::TPosition::ScreenCenter;
        EXPECT_TRUE(Form->RestorePlacement());
        EXPECT_EQ(Form->DefaultBounds, QRect(488, 370, 624, 260));
        Form->resize(624, 400);
        Form->show();
        EXPECT_EQ(Form->Bounds(), QRect(488, 300, 624, 400));
    }
    QSettings Settings = Store();
    EXPECT_EQ(Settings.value("EditorForm.Left").toInt(), 488);
    EXPECT_EQ(Settings.value("EditorForm.Top").toInt(), 300);
    // Without StoreSize only the position is written.
    EXPECT_FALSE(Settings.contains("EditorForm.Width"));
}

// A stored position switches Position to Designed, otherwise showing the window would centre it
// and lose the restored place. The stored top of 1500 lies below the screen on purpose and is kept
// as it is.
TEST_F(FormTest, SecondStartOpensAtTheStoredPositionWithoutCentringAgain) {
    {
        QSettings Settings = Store();
        Settings.setValue("EditorForm.Left", 30);
        Settings.setValue("EditorForm.Top", 1500);
    }
    auto Form = StandAlone();
    Form->Position = TInterfaceForm::TPosition::ScreenCenter;
    EXPECT_TRUE(Form->RestorePlacement());
    EXPECT_EQ(Form->Position, TInterfaceForm::TPosition::Designed);
    Form->show();
    EXPECT_EQ(Form->Bounds().topLeft(), QPoint(30, 1500)) << "not compared with the screen";

    Form->move(200, 200);
    EXPECT_FALSE(Form->RestorePlacement()) << "only the first call restores";
    EXPECT_EQ(Form->Bounds().topLeft(), QPoint(200, 200));
}

// Only the size is in the store, so the window keeps the position it was moved to and takes 500 by
// 350 from the store.
TEST_F(FormTest, StoreSizeRestoresAndStoresWidthAndHeight) {
    {
        QSettings Settings = Store();
        Settings.setValue("EditorForm.Width", 500);
        Settings.setValue("EditorForm.Height", 350);
    }
    auto Form = StandAlone();
    Form->StoreSize = true;
    Form->move(10, 20);
    Form->RestorePlacement();
    EXPECT_EQ(Form->Bounds(), QRect(10, 20, 500, 350));
    Form->resize(510, 360);
    EXPECT_TRUE(Form->SavePlacement());
    QSettings Settings = Store();
    EXPECT_EQ(Settings.value("EditorForm.Width").toInt(), 510);
    EXPECT_EQ(Settings.value("EditorForm.Height").toInt(), 360);
}

TEST_F(FormTest, AWindowThatNeverRestoredNeverStores) {
    struct Case {
        const char* Name;
        bool Hosted;
        bool WithSynthesizer;
        QString ModelName;
    };
    // Each row breaks one condition for restoring. The hosted row has a synthesizer and a model
    // name, so that being hosted is the only reason left to refuse.
    const Case Cases[] = {
        {"hosted", true, true, "Corvanel"},
        {"without synthesizer", false, false, ""},
        {"empty model name", false, true, ""},
    };
    for (const Case& Each : Cases) {
        {
            auto Form = StandAlone();
            Form->Hosted = Each.Hosted;
            if (!Each.WithSynthesizer)
                Form->Synthesizer.reset();
            else
                Form->Synthesizer->ModelName = Each.ModelName;
            EXPECT_FALSE(Form->RestorePlacement()) << Each.Name;
            EXPECT_FALSE(Form->PlacementRestored) << Each.Name;
        }
        // The window's destructor has run by now and must have left the store untouched.
        EXPECT_FALSE(Store().contains("EditorForm.Left")) << Each.Name;
    }
    // This window meets the conditions, but RestorePlacement() was not called on it, and that
    // alone makes saving refuse.
    auto Unrestored = StandAlone();
    EXPECT_FALSE(Unrestored->SavePlacement());
}

// The store's folder is taken by a file, so the write at destruction fails; the error cannot
// leave the destructor and goes to the top-level error display instead.
TEST_F(FormTest, AStoreThatCannotBeWrittenAtDestructionReportsItsError) {
    const QString Folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Quillvane";
    // The folder has to go first, because a file cannot be created under the name of an existing
    // folder.
    QDir(Folder).removeRecursively();
    QFile Blocker(Folder);
    ASSERT_TRUE(Blocker.open(QIODevice::WriteOnly));
    Blocker.close();
    {
        auto Form = StandAlone();
        ASSERT_TRUE(Form->RestorePlacement());
    }
    // The file is removed before the checks, so that a failed check does not leave it in the way
    // of the tests that follow.
    Blocker.remove();
    // One message is expected, naming the first value that could not be written, and not one for
    // each value.
    ASSERT_EQ(Script.Messages.size(), 1);
    EXPECT_TRUE(Script.Messages[0].contains("EditorForm.Left")) << Script.Messages[0].toStdString();
}

// Centring gives (1600 - 2000) / 2 = -200, which is raised to 0 before the width is cut to 1600.
// The top comes from the screen's height, (1000 - 300) / 2 = 350.
TEST_F(FormTest, CenterOnAWorkAreaNarrowerThanTheWindowGivesLeftZeroAndTheAreasWidth) {
    Fake.ScreenArea = QRect(0, 0, 1600, 1000);
    Fake.WorkAreaRect = QRect(0, 0, 1600, 960);
    auto Form = StandAlone(QSize(2000, 300));
    Form->CenterOnScreen();
    EXPECT_EQ(Form->Bounds(), QRect(0, 350, 1600, 300));
}

TEST_F(FormTest, DefaultMakesAMaximisedWindowNormalAndReturnsToTheRecordedBounds) {
    auto Form = StandAlone(QSize(400, 300));
    Form->move(100, 120);
    // This call records the current bounds as the default ones, so it must come after the move and
    // before the window is maximised.
    Form->RestorePlacement();
    Form->show();
    Form->showMaximized();
    ASSERT_TRUE(Form->isMaximized());
    Form->RestoreDefaultBounds();
    EXPECT_FALSE(Form->isMaximized());
    EXPECT_EQ(Form->Bounds(), QRect(100, 120, 400, 300));
}

TEST_F(FormTest, ThePlacementMenuIsOfferedOnceShownStandAloneAndItsCommandsWork) {
    TInterfaceForm Hosted;
    Hosted.show();
    EXPECT_EQ(Hosted.PlacementMenu(), nullptr);

    auto Form = StandAlone(QSize(400, 300));
    Form->move(5, 5);
    Form->RestorePlacement();
    Form->show();
    QMenu* Menu = Form->PlacementMenu();
    ASSERT_NE(Menu, nullptr);
    ASSERT_EQ(Menu->actions().size(), 2);
    EXPECT_EQ(Menu->actions()[0]->text(), "Center");
    EXPECT_EQ(Menu->actions()[1]->text(), "Default");
    // The first command centres on the screen, (1600 - 400) / 2 = 600 and (1000 - 300) / 2 = 350.
    // The second goes back to the bounds recorded by RestorePlacement().
    Menu->actions()[0]->trigger();
    EXPECT_EQ(Form->Bounds(), QRect(600, 350, 400, 300));
    Menu->actions()[1]->trigger();
    EXPECT_EQ(Form->Bounds(), QRect(5, 5, 400, 300));
}

TEST_F(FormTest, ARightClickOnTheStripOutsideAnyButtonPopsThePlacementMenu) {
    auto Form = StandAlone(QSize(400, 300));
    Form->RestorePlacement();
    // A plain widget ignores a context menu event, and Qt then offers it to the parent, here the
    // strip. The menu has to stay closed all the same.
    auto* Button = new QWidget(Form->PagePanel);
    Button->setGeometry(0, 0, 50, 19);
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    QContextMenuEvent OnButton(QContextMenuEvent::Mouse, QPoint(10, 5),
                               Button->mapToGlobal(QPoint(10, 5)));
    QApplication::sendEvent(Button, &OnButton);
    EXPECT_FALSE(Form->PlacementMenu()->isVisible());
    QContextMenuEvent OnStrip(QContextMenuEvent::Mouse, QPoint(200, 5),
                              Form->PagePanel->mapToGlobal(QPoint(200, 5)));
    QApplication::sendEvent(Form->PagePanel, &OnStrip);
    EXPECT_TRUE(Form->PlacementMenu()->isVisible());
    // An open popup would take the input meant for the windows of later tests.
    Form->PlacementMenu()->hide();
}

// A hosted window refuses to close until AllowClose is set, while a stand-alone one closes without
// it. Escape would dismiss an ordinary QDialog, so the window has to keep that key from closing
// it.
TEST_F(FormTest, CloseRules) {
    TInterfaceForm Hosted;
    Hosted.show();
    EXPECT_FALSE(Hosted.close()) << "a hosted window stays open";
    Hosted.AllowClose = true;
    EXPECT_TRUE(Hosted.close());
    EXPECT_FALSE(Hosted.isVisible());

    auto Form = StandAlone();
    Form->show();
    QTest::keyClick(Form.get(), Qt::Key_Escape);
    EXPECT_TRUE(Form->isVisible()) << "Escape does not close a toolkit window";
    EXPECT_TRUE(Form->close());
    EXPECT_FALSE(Form->isVisible());
}

TEST_F(FormTest, ShowModalRestoresThePlacementFirst) {
    {
        QSettings Settings = Store();
        Settings.setValue("EditorForm.Left", 77);
        Settings.setValue("EditorForm.Top", 88);
    }
    auto Form = StandAlone();
    QPoint Seen;
    // The timer fires once the modal loop runs, so it sees the position the window was opened at.
    // Its call of done() is what lets ShowModal() return.
    QTimer::singleShot(0, Form.get(), [&] {
        Seen = Form->Bounds().topLeft();
        Form->done(QDialog::Accepted);
    });
    EXPECT_EQ(Form->ShowModal(), QDialog::Accepted);
    EXPECT_EQ(Seen, QPoint(77, 88));
    EXPECT_TRUE(Form->PlacementRestored);
}

TEST_F(FormTest, SetFocusOnAHiddenWindowDoesNothing) {
    auto Form = StandAlone();
    Form->SetFocus();
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(Script.Messages.isEmpty());
}

class TabTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        Form = StandAlone(QSize(300, 200));
        // The fields are created before the window is shown, so they appear with it, and their
        // order of creation is the order in which Tab visits them.
        for (QLineEdit*& Field : Fields)
            Field = new QLineEdit(Form->PagesPanel);
        Form->show();
        Form->activateWindow();
        // Keyboard focus exists only in the active window, so the hasFocus() checks would fail
        // without this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        Fields[1]->setFocus();
    }

    std::unique_ptr<TInterfaceForm> Form;
    QLineEdit* Fields[3] = {};
};

// Going back may arrive as Tab with Shift or as Backtab, and both must work. The last step goes
// back from the first field and wraps to the third.
TEST_F(TabTest, TabAndShiftTabMoveBetweenFieldsAndWrap) {
    QTest::keyClick(Fields[1], Qt::Key_Tab);
    EXPECT_TRUE(Fields[2]->hasFocus());
    QTest::keyClick(Fields[2], Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(Fields[1]->hasFocus());
    QTest::keyClick(Fields[1], Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(Fields[0]->hasFocus());
    QTest::keyClick(Fields[0], Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(Fields[2]->hasFocus());
}

// A control that wants Tab characters shows who handles them.
class TabEater : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    int Tabs = 0;

protected:
    // Qt uses Tab for moving the focus inside event(), before keyPressEvent() is reached, so the
    // key has to be caught here. Returning true marks it as handled and keeps the focus in place.
    bool event(QEvent* Event) override {
        if (Event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Tab) {
            ++Tabs;
            return true;
        }
        return QLineEdit::event(Event);
    }
};

TEST_F(TabTest, WithLegacyTabTheWindowLeavesTabToTheFocusedControl) {
    auto* Eater = new TabEater(Form->PagesPanel);
    // A child added to a window that is already visible stays hidden until it is shown itself, and
    // a hidden control cannot take the focus.
    Eater->show();
    Eater->setFocus();
    QTest::keyClick(Eater, Qt::Key_Tab);
    // The window took the key before the control saw it, and moved the focus on.
    EXPECT_EQ(Eater->Tabs, 0);
    EXPECT_FALSE(Eater->hasFocus());

    // The window already exists, so the setting must be looked up when the key arrives and not
    // only at construction.
    LookSettings.LegacyTab = true;
    Eater->setFocus();
    QTest::keyClick(Eater, Qt::Key_Tab);
    EXPECT_EQ(Eater->Tabs, 1);
    EXPECT_TRUE(Eater->hasFocus());
}
