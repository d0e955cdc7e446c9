/*
 * Checks the calculator through its accessible interfaces alone: first the role, name and action
 * of several keys, then the display before and after a key is pressed.
 */
#include "calculator/TAccessibleCalcLabel.h"
#include "calculator/TCalculator.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <gtest/gtest.h>

namespace {

TEST(AccessibleCalculator, KeysAreButtonsByTheirFacesAndTheDisplayReadsItsText) {
    InstallCalculatorAccessibility();
    TCalculator calculator(12);
    // Pairs the name that finds a label with the name to be spoken; symbol keys are spoken as
    // words, digits as they are.
    const struct {
        const char* Key;
        const char* Name;
    } keys[] = {{"Button7", "7"},
                {"RootButton", "square root"},
                {"BackButton", "backspace"},
                {"OKButton", "OK"}};
    for (const auto& key : keys) {
        QAccessibleInterface* face =
            QAccessible::queryAccessibleInterface(calculator.Label(key.Key));
        ASSERT_NE(face, nullptr) << key.Key;
        EXPECT_EQ(face->role(), QAccessible::Button) << key.Key;
        EXPECT_EQ(face->text(QAccessible::Name), key.Name);
        EXPECT_EQ(face->actionInterface()->actionNames(),
                  QStringList{QAccessibleActionInterface::pressAction()});
    }
    QAccessibleInterface* display =
        QAccessible::queryAccessibleInterface(calculator.Label("DisplayLabel"));
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->role(), QAccessible::StaticText);
    EXPECT_EQ(display->text(QAccessible::Name), "12.");

    // The calculator starts with 12, and the first digit replaces it instead of making 127.
    QAccessible::queryAccessibleInterface(calculator.Label("Button7"))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(display->text(QAccessible::Name), "7.");
    // The action is a whole click: the key must not stay down afterwards.
    EXPECT_FALSE(calculator.Label("Button7")->Pressed());
}

} // namespace
