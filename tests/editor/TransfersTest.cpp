#include "TransferRig.h"
#include "editor/XTransferSession.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>

namespace {

using TReply = SynthPeer::TReply;

// Sleeps made while connecting are not in Waits, because the rig installs its OnSleep hook after
// StartConnected; a test therefore begins at 0.
class TransfersTest : public TransferRig {};

// What a receive sends before the first failing slot, one request after each program change,
// and then the way back to the current slot with its patch for the edit buffer.
Messages ReceiveTraffic(int lastRequested, int current, const Bytes& currentDump) {
    Messages expected;
    // The bound is inclusive because the request for a failing slot has left too. With
    // lastRequested 2 this gives three pairs, and the two closing messages make eight.
    for (int slot = 0; slot <= lastRequested; ++slot) {
        expected.push_back({0xC0, std::uint8_t(slot)});
        expected.push_back(BuildRequest(slot, 0));
    }
    expected.push_back({0xC0, std::uint8_t(current)});
    expected.push_back(currentDump);
    return expected;
}

TEST_F(TransfersTest, ReceiveBankTakesEveryMemoryKeepsTheNamesAndSendsTheCurrentPatch) {
    Slot(5).Click();
    SentSinceLast();
    Form->Synthesizer().Modified = true;
    Dialogs.SaveChoices = {TSaveAnswer::No};
    QStringList progressWhileWaiting;
    OnWait = [&](int) {
        if (progressWhileWaiting.isEmpty() || progressWhileWaiting.back() != ProgressText())
            progressWhileWaiting.append(ProgressText());
    };

    Click("Receive Bank");

    EXPECT_EQ(Dialogs.Questions, QStringList{"Do you want to save bank bank.cvb?"});
    ASSERT_EQ(progressWhileWaiting.size(), PatchCount);
    EXPECT_EQ(progressWhileWaiting.front(), "  Receiving Bank: A1, 1 of 12 ...  ");
    EXPECT_EQ(progressWhileWaiting[2], "  Receiving Bank: A3, 3 of 12 ...  ");
    EXPECT_EQ(progressWhileWaiting.back(), "  Receiving Bank: C4, 12 of 12 ...  ");
    EXPECT_EQ(ProgressText(), "(none)");
    for (int index = 0; index < PatchCount; ++index)
        EXPECT_EQ(PatchBytes(Patch(index)), PatchBytes(Synth.Memory(index))) << index;
    EXPECT_EQ(Patch(5).Name, "Cellos");
    EXPECT_EQ(Patch(11).Name, "C4");
    EXPECT_TRUE(Modified());
    EXPECT_EQ(Title(), "*bank.cvb");
    EXPECT_EQ(SentSinceLast(), ReceiveTraffic(11, 5, EditBufferDump(5)));
    // One wait after each program change; each answer is taken at the first look after it came.
    EXPECT_EQ(Waits, 12);
    EXPECT_EQ(ShortSleeps, 12);
    EXPECT_TRUE(Dialogs.ErrorBoxes.isEmpty());
}

struct BankFault {
    int Slot;
    TReply Reply;
    QString Text;
    // The plain words under Text.
    QString Explains;
    // What the error box says last, about the slots received.
    QString Detail;
};

void PrintTo(const BankFault& fault, std::ostream* out) {
    *out << fault.Text.toStdString();
}

class BankReceiveFaultTest : public TransferRig, public ::testing::WithParamInterface<BankFault> {};

TEST_P(BankReceiveFaultTest, StopsAtTheFailingSlotAndStillEndsTheReceive) {
    const BankFault fault = GetParam();
    Synth.SetReply(fault.Slot, fault.Reply);
    Slot(3).Click();
    SentSinceLast();
    std::vector<Bytes> before;
    for (const XPatch& old : Form->Synthesizer().Patches)
        before.push_back(PatchBytes(old));
    bool progressUnderErrorBox = false;
    Dialogs.OnErrorBox = [&](QDialog&) { progressUnderErrorBox = ProgressText() != "(none)"; };
    Elapsed();

    Click("Receive Bank");

    ASSERT_EQ(Dialogs.ErrorBoxes.size(), 1);
    const QStringList lines = Dialogs.ErrorBoxes[0].split('\n');
    ASSERT_EQ(lines.size(), 3) << Dialogs.ErrorBoxes[0].toStdString();
    EXPECT_EQ(lines[0], fault.Text);
    EXPECT_TRUE(lines[1].startsWith(fault.Explains)) << lines[1].toStdString();
    EXPECT_EQ(lines[2], fault.Detail);
    EXPECT_TRUE(progressUnderErrorBox);
    EXPECT_EQ(ProgressText(), "(none)");
    for (int index = 0; index < PatchCount; ++index) {
        const Bytes expected = index < fault.Slot ? PatchBytes(Synth.Memory(index)) : before[index];
        EXPECT_EQ(PatchBytes(Patch(index)), expected) << index;
    }
    EXPECT_EQ(Patch(5).Name, "Cellos");
    // Only slots that came in mark the bank.
    EXPECT_EQ(Modified(), fault.Slot > 0);
    EXPECT_EQ(Title(), fault.Slot > 0 ? "*bank.cvb" : "bank.cvb");
    EXPECT_EQ(SentSinceLast(), ReceiveTraffic(fault.Slot, 3, EditBufferDump(3)));
    EXPECT_EQ(Waits, fault.Slot + 1);
    // A reply that never ends is given as long as a silent synthesizer.
    const bool unended = fault.Reply == TReply::Silent || fault.Reply == TReply::Partial;
    EXPECT_EQ(Elapsed(), (fault.Slot + 1) * Delay + fault.Slot +
                             (unended ? XTransferSession::MaxPolls * Delay : 1));
}

INSTANTIATE_TEST_SUITE_P(
    Replies, BankReceiveFaultTest,
    ::testing::Values(BankFault{8, TReply::BadChecksum, "Invalid Checksum: C1",
                                "The reply for C1 arrived damaged",
                                "A1 to B4 were received; C1 failed."},
                      BankFault{0, TReply::Silent, "Invalid Patch: A1",
                                "No answer for A1: the synthesizer did not answer.",
                                "Nothing was received; A1 failed."},
                      BankFault{5, TReply::Partial, "Invalid Patch: B2",
                                "The reply for B2 was cut short or too long (16 bytes",
                                "A1 to B1 were received; B2 failed."},
                      BankFault{2, TReply::Foreign, "Invalid Patch: A3",
                                "Instead of the reply for A3 came a message from another "
                                "device (manufacturer code 43h).",
                                "A1 to A2 were received; A3 failed."},
                      BankFault{11, TReply::OtherNumber, "Invalid Patch: C4",
                                "The synthesizer sent the sound of A1 instead of C4.",
                                "A1 to C3 were received; C4 failed."}),
    [](const ::testing::TestParamInfo<BankFault>& paramInfo) {
        return paramInfo.param.Text.split(' ').join("").remove(':').toStdString();
    });

TEST_F(TransfersTest, ReceivePatchPutsTheEditBufferIntoTheCurrentPatch) {
    struct Case {
        TReply Reply;
        QString Error;
        int Milliseconds;
    };
    const Case cases[] = {
        {TReply::Dump, "", 1},
        {TReply::Silent,
         "Invalid Patch: Edit Buffer\nNo answer for the Edit Buffer: the synthesizer did not "
         "answer. Check the MIDI cable, the chosen ports, that the synthesizer is switched on, "
         "and that its device number is Device ID (now 0).",
         XTransferSession::MaxPolls * Delay},
        {TReply::BadChecksum,
         "Invalid Checksum: Edit Buffer\nThe reply for the Edit Buffer arrived damaged: a cable "
         "or an overloaded MIDI interface changed its bytes.",
         1},
    };
    Slot(5).Click();
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Error.toStdString());
        Synth.SetReply(EditBufferNumber, each.Reply);
        Form->Synthesizer().Modified = false;
        ResetPatch(Patch(5), 5);
        Patch(5).Name = "Cellos";
        const Bytes before = PatchBytes(Patch(5));
        Dialogs.ErrorBoxes.clear();
        SentSinceLast();
        Elapsed();

        Click("Receive Patch");

        // The program change before the request loads memory B2 into the synthesizer's edit
        // buffer, so that is what comes back.
        const bool received = each.Error.isEmpty();
        EXPECT_EQ(PatchBytes(Patch(5)), received ? PatchBytes(Synth.Memory(5)) : before);
        EXPECT_EQ(Patch(5).Name, "Cellos");
        EXPECT_EQ(Dialogs.ErrorBoxes, received ? QStringList{} : QStringList{each.Error});
        EXPECT_EQ(Modified(), received);
        // The request leaves right after the program change, without a wait between them.
        EXPECT_EQ(SentSinceLast(), (Messages{ProgramChange(5), Request(127), EditBufferDump(5)}));
        EXPECT_EQ(Waits, 0);
        EXPECT_EQ(Elapsed(), each.Milliseconds);
    }
    EXPECT_TRUE(Dialogs.Questions.isEmpty());
}

TEST_F(TransfersTest, SendPatchStoresTheCurrentPatchInItsOwnSlot) {
    Slot(6).Click();
    // The patch is changed directly in the model, which does not set the modified mark; the last
    // check relies on that.
    Patch(6).Reverb() = 77;
    SentSinceLast();

    Click("Send Patch");

    EXPECT_EQ(SentSinceLast(), Messages{BuildDump(Patch(6), 6, 0)});
    // Sending one patch involves no wait, so nothing has made the synthesizer read its input yet.
    // Without this call its memory would still hold the old patch.
    Synth.Serve();
    EXPECT_EQ(Synth.Memory(6).Reverb(), 77);
    EXPECT_EQ(Waits, 0);
    EXPECT_FALSE(Modified());
}

TEST_F(TransfersTest, SendBankSendsEachSlotAfterItsProgramChangeWithWaitsBetween) {
    Slot(5).Click();
    SentSinceLast();
    Elapsed();

    Click("Send Bank");

    Messages expected;
    for (int index = 0; index < PatchCount; ++index) {
        expected.push_back(ProgramChange(index));
        expected.push_back(BuildDump(Patch(index), index, 0));
    }
    expected.push_back(ProgramChange(5));
    EXPECT_EQ(SentSinceLast(), expected);
    // A wait after every program change but the last; after each dump only its time on the
    // cable.
    std::vector<std::size_t> paced;
    for (std::size_t sent = 1; sent < 24; sent += 2)
        paced.push_back(sent);
    EXPECT_EQ(SentAtWait, paced);
    EXPECT_EQ(Elapsed(), PatchCount * (Delay + XTransferSession::DumpWireMilliseconds));
    Synth.Serve();
    for (int index = 0; index < PatchCount; ++index)
        EXPECT_EQ(PatchBytes(Synth.Memory(index)), PatchBytes(Patch(index))) << index;
    EXPECT_EQ(Synth.Program(), 5);
    EXPECT_FALSE(Modified());
    EXPECT_TRUE(Dialogs.Questions.isEmpty());
}

// A stored channel is used as it is: outside 0..15 the program changes of a transfer keep the
// low 8 bits of C0h OR the channel, just as a slot click's do.
TEST_F(TransfersTest, ProgramChangesOnAChannelOutOfRangeKeepTheLowBitsOfTheStatus) {
    Form->Synthesizer().Channel = 19;
    Slot(2).Click();
    Click("Send Bank");
    const Messages sent = SentSinceLast();
    ASSERT_EQ(sent.size(), 2u + 2 * PatchCount + 1);
    EXPECT_EQ(sent.front(), (Bytes{0xD3, 2}));
    EXPECT_EQ(sent[2], (Bytes{0xD3, 0}));
    EXPECT_EQ(sent.back(), (Bytes{0xD3, 2}));
}

TEST_F(TransfersTest, NoTransferRunsWithoutAnInputAndAnOutput) {
    for (const char* caption : {"Receive Bank", "Send Bank", "Receive Patch", "Send Patch"}) {
        for (std::int32_t XSynthesizer::*device : {&XSynthesizer::Input, &XSynthesizer::Output}) {
            SCOPED_TRACE(caption);
            Form->Synthesizer().*device = 0;
            Click(caption);
            Form->Synthesizer().*device = 1;
        }
    }
    EXPECT_TRUE(SentSinceLast().empty());
    EXPECT_EQ(Waits, 0);
    EXPECT_FALSE(Modified());
    EXPECT_TRUE(Dialogs.ErrorBoxes.isEmpty());
}

// Short messages that arrive during the waits are applied at once.
TEST_F(TransfersTest, TheWindowAppliesIncomingControlChangesWhileATransferWaits) {
    OnWait = [&](int wait) {
        if (wait == 1)
            Service->Inject(SynthDevice, {0xB0, 74, 2});
    };

    Click("Send Bank");

    // Slot 0 is current here, so controller 74 lands in its patch. The modified mark comes from
    // this change, as a bank send alone leaves it unset.
    EXPECT_EQ(Patch(0).Ensemble(), 2);
    EXPECT_TRUE(Modified());
}

TEST_F(TransfersTest, AnErrorOfThePortLeavesEveryTransferWithItsProgressBoxClosed) {
    for (const char* caption : {"Receive Bank", "Send Bank", "Receive Patch", "Send Patch"}) {
        SCOPED_TRACE(caption);
        // The failure is set for long messages, so the short program change that begins a transfer
        // gets through and the error strikes with the progress already under way. It is armed
        // again for each button.
        Service->FailNext(InProcessMidiService::Operation::SendLong, "device unplugged");
        EXPECT_THROW(Click(caption), MidiError);
        EXPECT_EQ(ProgressText(), "(none)");
    }
    EXPECT_FALSE(Modified());
}

// Closing the main window asks the application to quit; that only happens inside its event
// loop, so the receive runs from there. The close comes in the wait after A3's program change,
// or while its (silent) reply is looked for.
class CloseDuringReceiveTest : public TransferRig, public ::testing::WithParamInterface<bool> {};

TEST_P(CloseDuringReceiveTest, EndsTheReceiveAtTheNextPollWithoutAnErrorBox) {
    const bool duringPoll = GetParam();
    const Bytes thirdSlot = PatchBytes(Patch(2));
    Form->show();
    if (duringPoll)
        Synth.SetReply(2, TReply::Silent);
    OnWait = [&](int wait) {
        if (wait == 3 && !duringPoll)
            Form->close();
    };
    OnShortSleep = [&](int sleep) {
        if (sleep == 5 && duringPoll)
            Form->close();
    };
    QTimer::singleShot(0, Form.get(), [this] { Click("Receive Bank"); });

    QApplication::exec();

    EXPECT_EQ(Waits, 3);
    EXPECT_EQ(ShortSleeps, duringPoll ? 5 : 2);
    EXPECT_EQ(SentSinceLast().back(), Request(2));
    EXPECT_EQ(PatchBytes(Patch(1)), PatchBytes(Synth.Memory(1)));
    EXPECT_EQ(PatchBytes(Patch(2)), thirdSlot);
    EXPECT_TRUE(Dialogs.ErrorBoxes.isEmpty());
    EXPECT_FALSE(Modified());
    EXPECT_EQ(ProgressText(), "(none)");
}

INSTANTIATE_TEST_SUITE_P(Waits, CloseDuringReceiveTest, ::testing::Bool());

} // namespace

namespace {

// The Cancel button of the progress box on the screen; false when none shows.
bool PressCancel() {
    // Clicks the button of the first visible box that has one and stops there. Hidden boxes are
    // passed over, as they may remain among the top-level widgets.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* box = dynamic_cast<TMsgBox*>(window);
        auto* cancel =
            box && box->isVisible() ? box->findChild<QPushButton*>("CancelButton") : nullptr;
        if (cancel) {
            cancel->click();
            return true;
        }
    }
    return false;
}

} // namespace

TEST_F(TransfersTest, CancelStopsABankReceiveAtTheNextWaitAndKeepsWhatCameIn) {
    struct Case {
        const char* Name;
        int Wait;          // the wait during which Cancel is pressed, or after which
        bool InPoll;       // it is pressed while the (silent) reply is looked for
        int SlotsReceived; // the slots that hold the synthesizer's data afterwards
    } cases[] = {{"after the first program change", 1, false, 0},
                 {"after A3's program change", 3, false, 2},
                 {"before C4's reply", 12, true, 11}};
    for (const Case& each : cases) {
        Slot(3).Click();
        for (int slot = 0; slot < PatchCount; ++slot)
            ResetPatch(Patch(slot), slot);
        const XBank before = Form->Synthesizer().Patches;
        Dialogs.ErrorBoxes.clear();
        Waits = 0;
        SentSinceLast();
        bool pressed = false;
        OnWait = [&](int wait) {
            if (wait == each.Wait && !each.InPoll)
                pressed = PressCancel();
        };
        OnShortSleep = [&](int) {
            if (Waits == each.Wait && each.InPoll && !pressed)
                pressed = PressCancel();
        };
        if (each.InPoll)
            Synth.SetReply(11, TReply::Silent);

        Click("Receive Bank");

        EXPECT_TRUE(pressed) << each.Name;
        EXPECT_TRUE(Dialogs.ErrorBoxes.isEmpty()) << each.Name << ": nothing says Invalid Patch";
        EXPECT_EQ(ProgressText(), "(none)") << each.Name;
        for (int slot = 0; slot < PatchCount; ++slot) {
            const Bytes expected = slot < each.SlotsReceived ? PatchBytes(Synth.Memory(slot))
                                                             : PatchBytes(before[slot]);
            EXPECT_EQ(PatchBytes(Patch(slot)), expected) << each.Name << " slot " << slot;
        }
        const Messages sent = SentSinceLast();
        ASSERT_GE(sent.size(), 2u);
        EXPECT_EQ(sent[sent.size() - 2], ProgramChange(3)) << each.Name << ": the end step runs";
        EXPECT_EQ(sent.back(), EditBufferDump(3)) << each.Name;
        Synth.SetReply(11, TReply::Dump);
    }
}

TEST_F(TransfersTest, CancelStopsABankSendAndAPatchReceiveToo) {
    OnWait = [&](int wait) {
        if (wait == 2)
            PressCancel();
    };
    Click("Send Bank");
    Messages sent = SentSinceLast();
    const auto dumps = std::count_if(sent.begin(), sent.end(),
                                     [](const Bytes& message) { return message[0] == 0xF0; });
    EXPECT_EQ(dumps, 1) << "A1 went before the cancel, nothing after it";
    EXPECT_EQ(sent.back(), ProgramChange(0));

    Synth.SetReply(EditBufferNumber, TReply::Silent);
    const Bytes before = PatchBytes(Patch(0));
    OnWait = nullptr;
    OnShortSleep = [&](int sleep) {
        if (sleep == 3)
            PressCancel();
    };
    ShortSleeps = 0;
    Click("Receive Patch");
    EXPECT_TRUE(Dialogs.ErrorBoxes.isEmpty());
    EXPECT_EQ(PatchBytes(Patch(0)), before);
    EXPECT_EQ(ShortSleeps, 3) << "the poll ends at the cancel";
}

TEST_F(TransfersTest, AnUnansweredReceiveOffersTheConnectionCheck) {
    Synth.SetReply(0, TReply::Silent);
    Synth.SetReply(EditBufferNumber, TReply::Silent);
    Dialogs.OnErrorBox = [](QDialog& box) {
        auto* offer = box.findChild<QPushButton*>("OfferButton");
        ASSERT_NE(offer, nullptr);
        EXPECT_EQ(offer->text(), "Check Connection");
        QTimer::singleShot(0, offer, [offer] { offer->click(); });
        box.exec();
    };
    Click("Receive Bank");
    ASSERT_EQ(Dialogs.Messages.size(), 1u) << "the check ran after the receive";
    EXPECT_TRUE(Dialogs.Messages[0].startsWith("Nothing arrived within a second"))
        << Dialogs.Messages[0].toStdString();
}

TEST_F(TransfersTest, EscapeCancelsLikeTheButton) {
    OnWait = [&](int wait) {
        if (wait != 2)
            return;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // The key goes to the box itself rather than to a button. Wait 2 comes right after
            // A1's dump, hence the single dump counted below.
            if (auto* box = dynamic_cast<TMsgBox*>(window); box && box->isVisible()) {
                box->activateWindow();
                QTest::keyClick(box, Qt::Key_Escape);
            }
        }
    };
    Click("Send Bank");
    const Messages sent = SentSinceLast();
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](const Bytes& message) { return message[0] == 0xF0; }),
              1);
}

// A mouse Cancel counts on its release: held down while the reply fails, it holds the error box
// back; released on the button it cancels, released beside it it does not.
TEST_F(TransfersTest, CancelByMouseActsOnTheRelease) {
    for (const bool releasedOnTheButton : {true, false}) {
        SCOPED_TRACE(releasedOnTheButton ? "released on the button" : "released beside it");
        Synth.SetReply(0, TReply::Silent);
        Dialogs.ErrorBoxes.clear();
        Waits = 0;
        ShortSleeps = 0;
        QPushButton* cancel = nullptr;
        OnWait = [&](int wait) {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* box = dynamic_cast<TMsgBox*>(window); box && box->isVisible())
                    cancel = box->findChild<QPushButton*>("CancelButton");
            }
            if (wait == 1 && cancel)
                QTest::mousePress(cancel, Qt::LeftButton, {}, cancel->rect().center(), 1000);
        };
        // The poll gives up after its 250 looks; the release comes ten looks later.
        OnShortSleep = [&](int sleep) {
            if (sleep == XTransferSession::MaxPolls * Delay + 10)
                QTest::mouseRelease(cancel, Qt::LeftButton, {},
                                    releasedOnTheButton ? cancel->rect().center() : QPoint(-5, -5));
        };

        Click("Receive Bank");

        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(ShortSleeps, XTransferSession::MaxPolls * Delay + 10);
        EXPECT_EQ(Dialogs.ErrorBoxes.size(), releasedOnTheButton ? 0 : 1);
        EXPECT_EQ(SentSinceLast().back(), EditBufferDump(0)) << "the end step runs";
        EXPECT_FALSE(Modified());
    }
}

// A cancel that lands while the progress box shows a slot's step stops before that slot's
// program change: the end step's program change back to the current slot then goes out once,
// with the dump after it, also when a send stopped before the current slot.
TEST_F(TransfersTest, ACancelWhileTheStepShowsSendsNoProgramChangeForThatSlot) {
    for (const char* caption : {"Receive Bank", "Send Bank"}) {
        SCOPED_TRACE(caption);
        Slot(3).Click();
        SentSinceLast();
        // The box's label repaints in the event processing of the step that changed its text.
        struct StepWatch : QObject {
            bool eventFilter(QObject* watched, QEvent* event) override {
                auto* label = qobject_cast<QLabel*>(watched);
                if (event->type() == QEvent::Paint && label && label->text().contains("A4, 4 of"))
                    Pressed = Pressed || PressCancel();
                return false;
            }
            bool Pressed = false;
        } watch;
        qApp->installEventFilter(&watch);
        Click(caption);
        qApp->removeEventFilter(&watch);

        EXPECT_TRUE(watch.Pressed);
        const Messages sent = SentSinceLast();
        EXPECT_EQ(std::count(sent.begin(), sent.end(), ProgramChange(3)), 1);
        EXPECT_EQ(sent.back(), EditBufferDump(3));
    }
}
