/*
 * Checks the helpers through which interface code reaches the desktop: file filters, modal
 * dialogs, exception guards and keyboard focus. Dialogs go through a replaceable current Modal,
 * and a ScriptedModal takes that place while it lives, so no test waits for a user. The guard
 * tests use the same script to read the messages that would have been shown.
 */
#include "interface/services/ErrorGuard.h"
#include "interface/services/Focus.h"
#include "interface/services/LookSettings.h"
#include "interface/services/Modal.h"
#include "support/ScriptedModal.h"

#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>

// The input alternates labels and patterns, separated by bars. Semicolons between patterns become
// spaces, a pattern already in the label is not repeated, and *.* turns into *. A label with no
// pattern after it is dropped.
TEST(QtNameFilters, ConvertsEachPairInOrder) {
    struct Case {
        QString Filter;
        QStringList Expected;
    };
    const Case cases[] = {
        {"Corvanel Bank Files (*.cvb)|*.cvb|Quillvane Patch Files (*.qv)|*.qv|All Files (*.*)|*.*",
         {"Corvanel Bank Files (*.cvb)", "Quillvane Patch Files (*.qv)", "All Files (*)"}},
        {"Sounds|*.syx;*.mid", {"Sounds (*.syx *.mid)"}},
        {"", {}},
        {"Dangling (*.x)", {}},
    };
    for (const Case& each : cases)
        EXPECT_EQ(QtNameFilters(each.Filter), each.Expected) << each.Filter.toStdString();
}

TEST(ScriptedModal, AnswersFromItsScriptRecordsAndRestoresThePreviousSeam) {
    Modal* desktop = &Modal::Current();
    {
        // The inner scope ends the script's life before the last check, which needs its destructor
        // to have put the former Modal back.
        ScriptedModal script;
        ASSERT_EQ(&Modal::Current(), &script);
        script.OpenAnswers = {"/tmp/a.cvb"};
        script.YesNoAnswers = {true};
        const TFileRequest request{"Load Bank", "Banks (*.cvb)|*.cvb", "cvb", "/tmp/b.cvb"};
        EXPECT_EQ(Modal::Current().OpenFile(request), "/tmp/a.cvb");
        // The single answer was used up by the call before. Cancelled requests are recorded as
        // well, hence two open requests and one save request below.
        EXPECT_EQ(Modal::Current().OpenFile(request), "") << "an empty script cancels";
        EXPECT_EQ(Modal::Current().SaveFile(request), "");
        EXPECT_TRUE(Modal::Current().AskYesNo("Save?"));
        EXPECT_FALSE(Modal::Current().AskYesNo("Again?")) << "an empty script answers No";
        ASSERT_EQ(script.OpenRequests.size(), 2u);
        EXPECT_EQ(script.OpenRequests[0].Title, "Load Bank");
        EXPECT_EQ(script.OpenRequests[0].DefaultExt, "cvb");
        EXPECT_EQ(script.SaveRequests.size(), 1u);
        EXPECT_EQ(script.Questions, QStringList({"Save?", "Again?"}));
    }
    EXPECT_EQ(&Modal::Current(), desktop);
}

TEST(ErrorGuard, AnExceptionFromAHandlerReachesTheMessageBoxAndLaterCallsStillRun) {
    ScriptedModal script;
    int runs = 0;
    Guarded([] { throw std::runtime_error("'x' is not a valid integer value"); });
    Guarded([&] { ++runs; });
    // An int carries no text, so the guard reports "Unknown error" for what is not a
    // std::exception.
    Guarded([] { throw 42; });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(script.Messages, QStringList({"'x' is not a valid integer value", "Unknown error"}));
}

TEST(ErrorGuard, AGuardedSlotTakesTheSignalsArgumentsItWantsAndCatches) {
    ScriptedModal script;
    QWidget widget;
    QObject::connect(&widget, &QWidget::windowTitleChanged, &widget,
                     GuardedSlot([](const QString& title) {
                         throw std::runtime_error(("bad " + title).toStdString());
                     }));
    // A slot may take fewer arguments than the signal sends. Each slot has its own guard, so the
    // first exception neither stops the second slot nor travels through Qt's signal code; the
    // messages follow the order of connection.
    QObject::connect(&widget, &QWidget::windowTitleChanged, &widget,
                     GuardedSlot([] { throw std::runtime_error("second"); }));
    widget.setWindowTitle("title");
    EXPECT_EQ(script.Messages, QStringList({"bad title", "second"}));
}

class FocusParentTest : public ::testing::Test {
protected:
    // The window is shown because FocusParent ignores hidden ones, and the focus starts on Other
    // so that a move to Container can be seen. Form owns both children and deletes them.
    void SetUp() override {
        Saved = LookSettings;
        Form.resize(200, 100);
        Container = new QWidget(&Form);
        Container->setFocusPolicy(Qt::ClickFocus);
        Other = new QWidget(&Form);
        Other->setFocusPolicy(Qt::StrongFocus);
        Form.show();
        Form.activateWindow();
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
    // focusWidget asks which child the window would give the focus to, so the check holds even
    // when the window is not active.
    EXPECT_EQ(Form.focusWidget(), Other);
    LookSettings.Shortcuts = true;
    FocusParent(Container);
    EXPECT_EQ(Form.focusWidget(), Container);
}

TEST_F(FocusParentTest, IgnoresAMissingOrHiddenContainerOrHiddenWindow) {
    // With the switch on, a focus that stays put is due to the null, hidden or unshown container
    // and not to the setting.
    LookSettings.Shortcuts = true;
    FocusParent(nullptr);
    Container->hide();
    FocusParent(Container);
    EXPECT_EQ(Form.focusWidget(), Other);
    Container->show();
    QWidget hidden;
    auto* inner = new QWidget(&hidden);
    FocusParent(inner);
    EXPECT_FALSE(inner->hasFocus());
}
