/*
 * Starts a connected editor window and lets a test ask Qt what a screen reader would get from one
 * of its controls. SetUp installs the accessibility factory before the editor starts, then waits
 * until the window is exposed. The helpers go through Qt's interface for an object, and the
 * lookups throw when nothing matches, so a test never goes on with a null control.
 */
#pragma once

#include "editor/EditorTestRig.h"
#include "interface/access/AccessFactory.h"
#include "interface/controls/XButton.h"
#include "interface/controls/XLabel.h"
#include "interface/controls/XListBox.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QTest>
#include <vector>

// The editor started with a bank and the synthesizer connected, its window shown, and the
// factory installed as the program installs it.
class AccessRig : public EditorRig {
protected:
    void SetUp() override {
        InstallAccessibility();
        StartConnected();
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        // Drops what starting up has sent, so that a test's first SentSinceLast holds its own
        // messages.
        SentSinceLast();
    }

    static QAccessibleInterface& Interface(QObject* object) {
        QAccessibleInterface* found = QAccessible::queryAccessibleInterface(object);
        if (!found)
            throw std::runtime_error("no accessible interface");
        return *found;
    }
    static QString Name(QObject* object) { return Interface(object).text(QAccessible::Name); }
    static QStringList Actions(QObject* object) {
        QAccessibleActionInterface* actions = Interface(object).actionInterface();
        return actions ? actions->actionNames() : QStringList();
    }
    // For controls that have an action interface; Actions also accepts one without and gives an
    // empty list.
    static void Act(QObject* object, const QString& action) {
        Interface(object).actionInterface()->doAction(action);
    }

    XButton& ActionButton(const QString& caption) {
        for (XButton* button : Form->ActionButtons()) {
            if (button->Caption == caption)
                return *button;
        }
        throw std::runtime_error("no button " + caption.toStdString());
    }
    XSection& Section(const QString& caption) {
        for (IParam* param : Form->Binders()) {
            auto* section = dynamic_cast<XSection*>(param);
            // Compared without surrounding spaces, so padding in a title does not matter.
            if (section && section->Caption.trimmed() == caption)
                return *section;
        }
        throw std::runtime_error("no section " + caption.toStdString());
    }

    static Bytes ControlChange(int number, int value) {
        return {0xB0, std::uint8_t(number), std::uint8_t(value)};
    }
};
