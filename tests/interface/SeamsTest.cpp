/*
 * Tests the small helpers between the interface and its surroundings: file dialog filters, the
 * replaceable Modal object, the exception guards and the focus helper. Modal::Current() gives the
 * object in force, and a ScriptedModal takes that place for its own lifetime, answering from lists
 * and recording what it was asked. The guard tests rely on this, since a caught exception ends up
 * as text in Script.Messages. The focus tests use real widgets and change the shared LookSettings,
 * which their fixture saves and puts back.
 */
#include "interface/ErrorGuard.h"
#include "interface/Focus.h"
#include "interface/LookSettings.h"
#include "interface/Modal.h"
#include "interface/ScriptedModal.h"

#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>

TEST(QtNameFilters, ConvertsEachPairInOrder) {
    struct Case {
        QString Filter;
        QStringList Expected;
    };
    // The filter alternates description and pattern. A description that already shows its pattern
    // is not given a second one, "*.*" becomes "*", semicolons become spaces, and a last
    // description without a pattern yields no entry.
    const Case Cases[] = {
        {"Corvanel Bank Files (*.cvb)|*.cvb|Quillvane Patch Files (*.qv)|*.qv|All Files (*.*)|*.*",
         {"Corvanel Bank Files (*.cvb)", "Quillvane Patch Files (*.qv)", "All Files (*)"}},
        {"Sounds|*.syx;*.mid", {"Sounds (*.syx *.mid)"}},
        {"", {}},
        {"Dangling (*.x)", {}},
    };
    for (const Case& Each : Cases)
        EXPECT_EQ(QtNameFilters(Each.Filter), Each.Expected) << Each.Filter.toStdString();
}

TEST(ScriptedModal, AnswersFromItsScriptRecordsAndRestoresThePreviousSeam) {
    // The inner scope ends the script's life before the last check, which compares addresses to
    // show that the very same object is back in force.
    Modal* Desktop = &Modal::Current();
    {
        ScriptedModal Script;
        ASSERT_EQ(&Modal::Current(), &Script);
        Script.OpenAnswers = {"/tmp/a.cvb"};
        Script.YesNoAnswers = {true};
        const TFileRequest Request{"Load Bank", "Banks (*.cvb)|*.cvb", "cvb", "/tmp/b.cvb"};
        EXPECT_EQ(Modal::Current().OpenFile(Request), "/tmp/a.cvb");
        // The single scripted answer was used up by the call before, so this one gets the empty
        // name that stands for a cancelled dialog.
        EXPECT_EQ(Modal::Current().OpenFile(Request), "") << "an empty script cancels";
        EXPECT_EQ(Modal::Current().SaveFile(Request), "");
        EXPECT_TRUE(Modal::Current().AskYesNo("Save?"));
        EXPECT_FALSE(Modal::Current().AskYesNo("Again?")) << "an empty script answers No";
        ASSERT_EQ(Script.OpenRequests.size(), 2u);
        EXPECT_EQ(Script.OpenRequests[0].Title, "Load Bank");
        EXPECT_EQ(Script.OpenRequests[0].DefaultExt, "cvb");
        EXPECT_EQ(Script.SaveRequests.size(), 1u);
        EXPECT_EQ(Script.Questions, QStringList({"Save?", "Again?"}));
    }
    EXPECT_EQ(&Modal::Current(), Desktop);
}

TEST(ErrorGuard, AnExceptionFromAHandlerReachesTheMessageBoxAndLaterCallsStillRun) {
    ScriptedModal Script;
    int Runs = 0;
    Guarded([] { throw std::runtime_error("'x' is not a valid integer value"); });
    Guarded([&] { ++Runs; });
    // A thrown int carries no text to show, so the guard reports a fixed message instead.
    Guarded([] { throw 42; });
    EXPECT_EQ(Runs, 1);
    EXPECT_EQ(Script.Messages, QStringList({"'x' is not a valid integer value", "Unknown error"}));
}

TEST(ErrorGuard, AGuardedSlotTakesTheSignalsArgumentsItWantsAndCatches) {
    ScriptedModal Script;
    QWidget Widget;
    // The first slot takes the title and the second takes nothing, yet both hang on the same
    // signal. The second message shows that the first slot's exception did not stop the signal
    // from reaching the next slot.
    QObject::connect(&Widget, &QWidget::windowTitleChanged, &Widget,
                     GuardedSlot([](const QString& Title) {
                         throw std::runtime_error(("bad " + Title).toStdString());
                     }));
    QObject::connect(&Widget, &QWidget::windowTitleChanged, &Widget,
                     GuardedSlot([] { throw std::runtime_error("second"); }));
    Widget.setWindowTitle("title");
    EXPECT_EQ(Script.Messages, QStringList({"bad title", "second"}));
}

class FocusParentTest : public ::testing::Test {
protected:
    void SetUp() override {
        Saved = LookSettings;
        Form.resize(200, 100);
        Container = new QWidget(&Form);
        Container->setFocusPolicy(Qt::ClickFocus);
        Other = new QWidget(&Form);
        Other->setFocusPolicy(Qt::StrongFocus);
        Form.show();
        Form.activateWindow();
        // The focus starts on the other child, so that a move to the container can be told from no
        // move at all.
        Other->setFocus();
    }
    void TearDown() override { LookSettings = Saved; }

    TLookSettings Saved;
    QWidget Form;
    QWidget* Container = nullptr;
    QWidget* Other = nullptr;
};

TEST_F(FocusParentTest, MovesTheFocusToTheContainerOnlyWithShortcuts) {
    LookSettings.Shortcuts = false;
    FocusParent(Container);
    // Form.focusWidget() names the child that holds the focus within this window, so the check
    // does not depend on the window being the active one.
    EXPECT_EQ(Form.focusWidget(), Other);
    LookSettings.Shortcuts = true;
    FocusParent(Container);
    EXPECT_EQ(Form.focusWidget(), Container);
}

TEST_F(FocusParentTest, IgnoresAMissingOrHiddenContainerOrHiddenWindow) {
    LookSettings.Shortcuts = true;
    FocusParent(nullptr);
    Container->hide();
    FocusParent(Container);
    EXPECT_EQ(Form.focusWidget(), Other);
    Container->show();
    // This window is not shown, so its child cannot be a target even though the child itself was
    // not hidden explicitly.
    QWidget Hidden;
    auto* Inner = new QWidget(&Hidden);
    FocusParent(Inner);
    EXPECT_FALSE(Inner->hasFocus());
}
