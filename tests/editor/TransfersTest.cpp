#include "TransferRig.h"
#include "editor/XTransferSession.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <numeric>

namespace {

using TReply = SynthPeer::TReply;

class TransfersTest : public TransferRig {};

// What a receive sends before the first failing slot, one request after each program change,
// and then the way back to the current slot with its patch for the edit buffer.
Messages ReceiveTraffic(int lastRequested, int current, const Bytes& currentDump) {
    Messages expected;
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
    Form->Synthesizer->Multi->Modified = true;
    Dialogs.YesNoAnswers = {false};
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
    // One wait after each program change, one poll until the answer is there.
    EXPECT_EQ(Waits, 24);
    EXPECT_TRUE(Dialogs.ErrorBoxes.isEmpty());
}

struct BankFault {
    int Slot;
    TReply Reply;
    QString Text;
    // What the error box says under Text about the slots received.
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
    for (const XPatch& old : Form->Synthesizer->Patches)
        before.push_back(PatchBytes(old));
    bool progressUnderErrorBox = false;
    Dialogs.OnErrorBox = [&](QDialog&) { progressUnderErrorBox = ProgressText() != "(none)"; };

    Click("Receive Bank");

    EXPECT_EQ(Dialogs.ErrorBoxes, QStringList{fault.Text + "\n" + fault.Detail});
    EXPECT_TRUE(progressUnderErrorBox);
    EXPECT_EQ(ProgressText(), "(none)");
    for (int index = 0; index < PatchCount; ++index) {
        const Bytes expected = index < fault.Slot ? PatchBytes(Synth.Memory(index)) : before[index];
        EXPECT_EQ(PatchBytes(Patch(index)), expected) << index;
    }
    EXPECT_EQ(Patch(5).Name, "Cellos");
    EXPECT_TRUE(Modified());
    EXPECT_EQ(Title(), "*bank.cvb");
    EXPECT_EQ(SentSinceLast(), ReceiveTraffic(fault.Slot, 3, EditBufferDump(3)));
    const int failingSlotWaits = fault.Reply == TReply::Silent ? 1 + XTransferSession::MaxPolls : 2;
    EXPECT_EQ(Waits, 2 * fault.Slot + failingSlotWaits);
}

INSTANTIATE_TEST_SUITE_P(Replies, BankReceiveFaultTest,
                         ::testing::Values(BankFault{8, TReply::BadChecksum, "Invalid Checksum: C1",
                                                     "A1 to B4 were received; C1 failed."},
                                           BankFault{0, TReply::Silent, "Invalid Patch: A1",
                                                     "Nothing was received; A1 failed."},
                                           BankFault{5, TReply::Partial, "Invalid Patch: B2",
                                                     "A1 to B1 were received; B2 failed."},
                                           BankFault{2, TReply::Foreign, "Invalid Patch: A3",
                                                     "A1 to A2 were received; A3 failed."},
                                           BankFault{11, TReply::OtherNumber, "Invalid Patch: C4",
                                                     "A1 to C3 were received; C4 failed."}),
                         [](const ::testing::TestParamInfo<BankFault>& Info) {
                             return Info.param.Text.split(' ').join("").remove(':').toStdString();
                         });

TEST_F(TransfersTest, ReceivePatchPutsTheEditBufferIntoTheCurrentPatch) {
    struct Case {
        TReply Reply;
        QString Error;
        int Waits;
    };
    const Case cases[] = {
        {TReply::Dump, "", 1},
        {TReply::Silent, "Invalid Patch: Edit Buffer", XTransferSession::MaxPolls},
        {TReply::BadChecksum, "Invalid Checksum: Edit Buffer", 1},
    };
    Slot(5).Click();
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Error.toStdString());
        Synth.SetReply(EditBufferNumber, each.Reply);
        Form->Synthesizer->Multi->Modified = false;
        ResetPatch(Patch(5), 5);
        Patch(5).Name = "Cellos";
        const Bytes before = PatchBytes(Patch(5));
        Dialogs.ErrorBoxes.clear();
        SentSinceLast();
        Waits = 0;

        Click("Receive Patch");

        // The program change before the request loads memory B2 into the synthesizer's edit
        // buffer, so that is what comes back.
        const bool received = each.Error.isEmpty();
        EXPECT_EQ(PatchBytes(Patch(5)), received ? PatchBytes(Synth.Memory(5)) : before);
        EXPECT_EQ(Patch(5).Name, "Cellos");
        EXPECT_EQ(Dialogs.ErrorBoxes, received ? QStringList{} : QStringList{each.Error});
        EXPECT_TRUE(Modified());
        // The request leaves right after the program change, without a wait between them.
        EXPECT_EQ(SentSinceLast(), (Messages{ProgramChange(5), Request(127), EditBufferDump(5)}));
        EXPECT_EQ(Waits, each.Waits);
        EXPECT_EQ(SentAtWait.back(), 2u);
    }
    EXPECT_TRUE(Dialogs.Questions.isEmpty());
}

TEST_F(TransfersTest, SendPatchStoresTheCurrentPatchInItsOwnSlot) {
    Slot(6).Click();
    Patch(6).Reverb() = 77;
    SentSinceLast();

    Click("Send Patch");

    EXPECT_EQ(SentSinceLast(), Messages{BuildDump(Patch(6), 6, 0)});
    Synth.Serve();
    EXPECT_EQ(Synth.Memory(6).Reverb(), 77);
    EXPECT_EQ(Waits, 0);
    EXPECT_FALSE(Modified());
}

TEST_F(TransfersTest, SendBankSendsEachSlotAfterItsProgramChangeWithWaitsBetween) {
    Slot(5).Click();
    SentSinceLast();

    Click("Send Bank");

    Messages expected;
    for (int index = 0; index < PatchCount; ++index) {
        expected.push_back(ProgramChange(index));
        expected.push_back(BuildDump(Patch(index), index, 0));
    }
    expected.push_back(ProgramChange(5));
    EXPECT_EQ(SentSinceLast(), expected);
    // A wait after every message but the last.
    std::vector<std::size_t> paced(24);
    std::iota(paced.begin(), paced.end(), 1);
    EXPECT_EQ(SentAtWait, paced);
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
    Form->Synthesizer->Channel = 19;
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
            Form->Synthesizer->*device = 0;
            Click(caption);
            Form->Synthesizer->*device = 1;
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

    EXPECT_EQ(Patch(0).Ensemble(), 2);
    EXPECT_TRUE(Modified());
}

TEST_F(TransfersTest, AnErrorOfThePortLeavesEveryTransferWithItsProgressBoxClosed) {
    for (const char* caption : {"Receive Bank", "Send Bank", "Receive Patch", "Send Patch"}) {
        SCOPED_TRACE(caption);
        Service->FailNext(InProcessMidiService::Operation::SendLong, "device unplugged");
        EXPECT_THROW(Click(caption), MidiError);
        EXPECT_EQ(ProgressText(), "(none)");
    }
    EXPECT_FALSE(Modified());
}

// Closing the main window asks the application to quit; that only happens inside its event
// loop, so the receive runs from there.
class CloseDuringReceiveTest : public TransferRig, public ::testing::WithParamInterface<int> {};

TEST_P(CloseDuringReceiveTest, EndsTheReceiveAtTheNextPollWithoutAnErrorBox) {
    const int closeAtWait = GetParam();
    const Bytes thirdSlot = PatchBytes(Patch(2));
    Form->show();
    OnWait = [&](int wait) {
        if (wait == closeAtWait)
            Form->close();
    };
    QTimer::singleShot(0, Form.get(), [this] { Click("Receive Bank"); });

    QApplication::exec();

    EXPECT_EQ(Waits, closeAtWait);
    EXPECT_EQ(SentSinceLast().back(), Request(2));
    EXPECT_EQ(PatchBytes(Patch(1)), PatchBytes(Synth.Memory(1)));
    EXPECT_EQ(PatchBytes(Patch(2)), thirdSlot);
    EXPECT_TRUE(Dialogs.ErrorBoxes.isEmpty());
    EXPECT_FALSE(Modified());
    EXPECT_EQ(ProgressText(), "(none)");
}

// Wait 5 follows the program change to the third slot, wait 6 is the poll for its answer.
INSTANTIATE_TEST_SUITE_P(Waits, CloseDuringReceiveTest, ::testing::Values(5, 6));

} // namespace

namespace {

// The Cancel button of the progress box on the screen; false when none shows.
bool PressCancel() {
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
        int Wait;          // the wait during which Cancel is pressed
        int SlotsReceived; // the slots that hold the synthesizer's data afterwards
    } cases[] = {{"after the first program change", 1, 0},
                 {"while A3 is asked for", 6, 2},
                 {"before C4's reply", 24, 11}};
    for (const Case& each : cases) {
        Slot(3).Click();
        for (int slot = 0; slot < PatchCount; ++slot)
            ResetPatch(Patch(slot), slot);
        const XBank before = Form->Synthesizer->Patches;
        Dialogs.ErrorBoxes.clear();
        Dialogs.YesNoAnswers = {false};
        Waits = 0;
        SentSinceLast();
        bool pressed = false;
        OnWait = [&](int wait) {
            if (wait == each.Wait)
                pressed = PressCancel();
        };
        if (each.Wait == 24)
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
        if (wait == 3)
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
    Waits = 0;
    OnWait = [&](int wait) {
        if (wait == 2)
            PressCancel();
    };
    Click("Receive Patch");
    EXPECT_TRUE(Dialogs.ErrorBoxes.isEmpty());
    EXPECT_EQ(PatchBytes(Patch(0)), before);
    EXPECT_EQ(Waits, 2) << "the poll ends at the cancel";
}

TEST_F(TransfersTest, AnUnansweredReceiveOffersTheConnectionCheck) {
    Synth.SetReply(0, TReply::Silent);
    Synth.SetReply(EditBufferNumber, TReply::Silent);
    Dialogs.YesNoAnswers = {false};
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
