/*
 * Checks what the editor's controls expose to assistive technology and what happens when it acts
 * on them. The AccessibleEditor tests read roles, names, values and states through Qt's
 * interfaces, perform actions, and compare the MIDI messages that leave. The AccessibleEvents
 * tests go the other way: they record the notices Qt is given when a message arrives or the focus
 * moves. SentSinceLast hands over the messages since its last call, so the order of actions and
 * checks within a test matters.
 */
#include "AccessRig.h"

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <optional>

namespace {

using Role = QAccessible::Role;

class AccessibleEditor : public AccessRig {};

// Every kind of control on the page: the role, name, value and actions a screen reader gets.
TEST_F(AccessibleEditor, EveryControlKindHasItsRoleNameValueAndActions) {
    // Makes slot 5 current, so the expected values below belong to its patch: Registration 99,
    // Octave "Base", the name "Cellos".
    Slot(5).Click();
    XParamSlider& registration = Row<XParamSlider>("Registration");
    XParamCombo& octave = Row<XParamCombo>("Octave");
    struct Case {
        const char* What;
        QObject* Control;
        Role ExpectedRole;
        QString ExpectedName;
        // Empty means that the value is not compared.
        QString ExpectedValue;
        // These must be among the control's actions, which may include others. An empty list only
        // requires that there is no press action.
        QStringList ExpectedActions;
        // No value means the control must not be checkable at all; true or false means it is
        // checkable and in that state.
        std::optional<bool> Checked;
    };
    const QString press = QAccessibleActionInterface::pressAction();
    const Case cases[] = {
        {"knob",
         &registration.Knob(),
         Role::Slider,
         "Registration",
         "99",
         {QAccessibleActionInterface::increaseAction(),
          QAccessibleActionInterface::decreaseAction(),
          QAccessibleActionInterface::setFocusAction()},
         std::nullopt},
        {"number field",
         &registration.NumericField(),
         Role::SpinBox,
         "Registration",
         "99",
         {},
         std::nullopt},
        {"list",
         &octave.ListControl(),
         Role::ComboBox,
         "Octave",
         "Base",
         {QAccessibleActionInterface::showMenuAction(), press,
          QAccessibleActionInterface::setFocusAction()},
         std::nullopt},
        {"switch",
         &EnsembleSwitch(),
         Role::CheckBox,
         "Ensemble on",
         "",
         {QAccessibleActionInterface::toggleAction(), QAccessibleActionInterface::setFocusAction()},
         EnsembleSwitch().Active},
        {"current slot", &Slot(5), Role::Button, "B2", "", {press}, true},
        {"other slot", &Slot(0), Role::Button, "A1", "", {press}, false},
        {"action button",
         &ActionButton("Load Bank"),
         Role::Button,
         "Load Bank",
         "",
         {press},
         std::nullopt},
        {"section title", &Section("Strings"), Role::Heading, "Strings", "", {}, std::nullopt},
        {"bank title", Form->BankTitle(), Role::Heading, "bank.cvb", "", {press}, std::nullopt},
        {"credit line",
         Form->CreditLine(),
         Role::StaticText,
         Form->CreditLine()->Caption.trimmed(),
         "",
         {},
         std::nullopt},
        {"text field",
         &Row<XParamEdit>("Patch Name").TextField(),
         Role::EditableText,
         "Patch Name",
         "Cellos",
         {},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        QAccessibleInterface& control = Interface(c.Control);
        EXPECT_EQ(control.role(), c.ExpectedRole);
        EXPECT_EQ(control.text(QAccessible::Name), c.ExpectedName);
        if (!c.ExpectedValue.isEmpty()) {
            // A control with a text interface is read through it, from the first character to the
            // last; the others give their content as the Value text.
            QAccessibleTextInterface* text = control.textInterface();
            const QString value =
                text ? text->text(0, text->characterCount()) : control.text(QAccessible::Value);
            EXPECT_EQ(value, c.ExpectedValue);
        }
        for (const QString& action : c.ExpectedActions) {
            EXPECT_TRUE(Actions(c.Control).contains(action)) << action.toStdString();
        }
        if (c.ExpectedActions.isEmpty()) {
            EXPECT_FALSE(Actions(c.Control).contains(press));
        }
        EXPECT_EQ(control.state().checkable, c.Checked.has_value());
        if (c.Checked) {
            EXPECT_EQ(bool(control.state().checked), *c.Checked);
        }
    }
}

TEST_F(AccessibleEditor, AKnobAndItsFieldGiveTheRowsRangeAndStepAndALabelNeverTakesFocus) {
    XParamSlider& row = Row<XParamSlider>("Registration");
    // The casts give both controls one pointer type, without which the braced list could not be
    // deduced.
    for (QWidget* control : {static_cast<QWidget*>(&row.Knob()), static_cast<QWidget*>(&row.NumericField())}) {
        QAccessibleValueInterface* value = Interface(control).valueInterface();
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->currentValue().toDouble(), row.Value);
        EXPECT_EQ(value->minimumValue().toDouble(), 0);
        EXPECT_EQ(value->maximumValue().toDouble(), 127);
        EXPECT_EQ(value->minimumStepSize().toDouble(), 1);
    }
    // Setting the value through the field must reach the row itself and not just change the text
    // shown.
    QAccessibleValueInterface* field = Interface(&row.NumericField()).valueInterface();
    field->setCurrentValue(42);
    EXPECT_EQ(row.Value, 42) << "a value set on the field goes to the row";
    EXPECT_FALSE(Interface(Form->CreditLine()).state().focusable);
    EXPECT_TRUE(Interface(&Slot(0)).state().focusable);
    EXPECT_TRUE(Interface(&Row<XParamCombo>("Octave").ListControl()).state().focusable);
    EXPECT_FALSE(Interface(Row<XParamCombo>("Octave").ListControl().DropList()).state().focusable)
        << "the closed drop-down list";
}

TEST_F(AccessibleEditor, AListsEntriesAreItsChildrenWithTheChosenOneSelected) {
    QAccessibleInterface& list = Interface(&Row<XParamCombo>("Octave").ListControl());
    ASSERT_EQ(list.childCount(), 3);
    const QString names[] = {"Base", "Both", "8va"};
    for (int index = 0; index < 3; ++index) {
        QAccessibleInterface* entry = list.child(index);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->role(), Role::ListItem);
        EXPECT_EQ(entry->text(QAccessible::Name), names[index]);
        // "Base", the first entry, is the one chosen after the start, so only index 0 may be
        // selected.
        EXPECT_EQ(bool(entry->state().selected), index == 0);
        // Parent and index must lead back to the same list and place, since a reader walks the
        // tree in both directions.
        EXPECT_EQ(entry->parent(), &list);
        EXPECT_EQ(list.indexOfChild(entry), index);
    }
}

// What each action does on the page, and what leaves for the synthesizer because of it.
TEST_F(AccessibleEditor, ActionsWorkThePageAndSendWhatTheMouseWould) {
    Act(&Slot(5), QAccessibleActionInterface::pressAction());
    // Choosing a slot sends two messages in this order. The extra parentheses keep the macro from
    // splitting its arguments at the comma inside the braces.
    EXPECT_EQ(SentSinceLast(), (Messages{ProgramChange(5), EditBufferDump(5)}));
    EXPECT_TRUE(Interface(&Slot(5)).state().checked);
    EXPECT_FALSE(Interface(&Slot(0)).state().checked);

    XParamSlider& registration = Row<XParamSlider>("Registration");
    QObject* knob = &registration.Knob();
    // The patch of slot 5 has Registration at 99, so one step up sends 100 on controller 70 and
    // one step down sends 99 again.
    Act(knob, QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(SentSinceLast(), Messages{ControlChange(70, 100)});
    EXPECT_EQ(Interface(knob).text(QAccessible::Value), "100");
    Act(knob, QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(SentSinceLast(), Messages{ControlChange(70, 99)});

    // A value beyond the range stops at its end; one inside is taken as it is.
    Interface(knob).valueInterface()->setCurrentValue(500);
    EXPECT_EQ(SentSinceLast(), Messages{ControlChange(70, 127)});
    Interface(knob).valueInterface()->setCurrentValue(12);
    EXPECT_EQ(SentSinceLast(), Messages{ControlChange(70, 12)});
    EXPECT_EQ(registration.Value, 12);

    QAccessibleInterface& octave = Interface(&Row<XParamCombo>("Octave").ListControl());
    // The press goes to the entry itself, not to the list. Entry 2 is "8va", and its index is the
    // value sent.
    octave.child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(SentSinceLast(), Messages{ControlChange(71, 2)});
    EXPECT_EQ(octave.text(QAccessible::Value), "8va");
    EXPECT_TRUE(octave.child(2)->state().selected);

    // Read before the toggle, because both the message and the new state are expected to be its
    // opposite.
    const bool wasOn = EnsembleSwitch().State;
    Act(&EnsembleSwitch(), QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(SentSinceLast(), Messages{ControlChange(75, wasOn ? 0 : 1)});
    EXPECT_EQ(bool(Interface(&EnsembleSwitch()).state().checked), !wasOn);

    Act(&ActionButton("Send Patch"), QAccessibleActionInterface::pressAction());
    // The dump is for slot 5, which the press at the top of the test made current.
    EXPECT_EQ(SentSinceLast(), Messages{BuildDump(Form->CurrentPatch(), 5, 0)});
}

TEST_F(AccessibleEditor, TheBankTitleSaysWhenTheBankIsModified) {
    QAccessibleInterface& title = Interface(Form->BankTitle());
    EXPECT_EQ(title.text(QAccessible::Name), "bank.cvb");
    // Stepping a knob changes the patch and with it the bank. The caption marks that with a star,
    // while the accessible name says it in a word that can be read aloud.
    Act(&Row<XParamSlider>("Registration").Knob(), QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(title.text(QAccessible::Name), "bank.cvb, modified");
    EXPECT_EQ(Form->BankTitle()->Caption, "*bank.cvb");
}

TEST_F(AccessibleEditor, PressingAListDropsItDownAndAPressOnTheTitleAsksForABank) {
    XCombo& octave = Row<XParamCombo>("Octave").ListControl();
    Act(&octave, QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(octave.DropList()->isVisible());
    EXPECT_TRUE(Interface(&octave).state().expanded);
    // Escape goes to the open drop-down list, not to the control that opened it; closing must hand
    // the focus back to that control.
    QTest::keyClick(octave.DropList(), Qt::Key_Escape);
    EXPECT_FALSE(octave.DropList()->isVisible());
    EXPECT_TRUE(octave.hasFocus());

    // Only growth is checked, so requests made before the press do not matter.
    const std::size_t asked = Dialogs.OpenRequests.size();
    Act(Form->BankTitle(), QAccessibleActionInterface::pressAction());
    EXPECT_GT(Dialogs.OpenRequests.size(), asked);
}

// Records what the controls tell assistive technology.
std::vector<std::pair<QObject*, QAccessible::Event>> Told;
// Stands in for Qt's own update handler. The event belongs to the caller and is valid only during
// the call, so its object and type are copied out.
void Record(QAccessibleEvent* event) {
    Told.emplace_back(event->object(), event->type());
}

class AccessibleEvents : public AccessibleEditor {
protected:
    // The handler goes in before accessibility is turned on, and the record is cleared last, so
    // notices caused by the start or by the activation are not counted for the test.
    void SetUp() override {
        AccessibleEditor::SetUp();
        Previous = QAccessible::installUpdateHandler(Record);
        SetActive(true);
        Told.clear();
    }
    // Undoes SetUp in reverse. Told outlives the fixture, so without this later tests would go on
    // recording into it.
    void TearDown() override {
        SetActive(false);
        QAccessible::installUpdateHandler(Previous);
    }
    // As a platform turns accessibility on once a screen reader listens.
    static void SetActive(bool active) {
        // Qt passes accessibility updates on only while accessibility is active. The switch is on
        // the platform integration, which is why this file needs Qt's private headers.
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(active);
    }
    static bool WasTold(QObject* object, QAccessible::Event type) {
        return std::ranges::find(Told, std::pair{object, type}) != Told.end();
    }

private:
    QAccessible::UpdateHandler Previous = nullptr;
};

TEST_F(AccessibleEvents, AKnobMovedByAnIncomingControlChangeIsTold) {
    QObject* knob = &Row<XParamSlider>("Registration").Knob();
    Receive(SynthDevice, ControlChange(70, 42));
    // Lets the event loop run, so that work queued or timed by the incoming message is done before
    // the record is read.
    QTest::qWait(1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(WasTold(knob, QAccessible::ValueChanged));
    EXPECT_EQ(Interface(knob).valueInterface()->currentValue().toDouble(), 42);
}

TEST_F(AccessibleEvents, AnIncomingProgramChangeTellsTheSlotsStatesAndAListsNewEntryIsTold) {
    // 0xC0 is the MIDI program change status on the first channel, here naming program 7. Slot 7
    // and slot 0 must both be told, not just the slot that becomes current.
    Receive(SynthDevice, {0xC0, 7});
    QCoreApplication::processEvents();
    EXPECT_TRUE(WasTold(&Slot(7), QAccessible::StateChanged));
    EXPECT_TRUE(WasTold(&Slot(0), QAccessible::StateChanged));

    QObject* octave = &Row<XParamCombo>("Octave").ListControl();
    Receive(SynthDevice, ControlChange(71, 1));
    EXPECT_TRUE(WasTold(octave, QAccessible::ValueChanged));
}

TEST_F(AccessibleEvents, FocusOnAControlIsToldAndShownInItsState) {
    // In a window that is not active, setFocus only notes the widget for later and no focus event
    // comes, so the activation has to be waited for.
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    XCombo& octave = Row<XParamCombo>("Octave").ListControl();
    octave.setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(WasTold(&octave, QAccessible::Focus));
    EXPECT_TRUE(Interface(&octave).state().focused);
}

} // namespace
