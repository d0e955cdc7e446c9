#include "TransferRig.h"
#include "controllerswindow/TControllersForm.h"
#include "editor/TControllerDesk.h"
#include "editor/XPatchButton.h"
#include "explore/IExploreHost.h"
#include "explore/TExploreForm.h"
#include "librarywindow/TLibraryForm.h"
#include "interface/controls/XSection.h"

#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <utility>

namespace {

// What a transfer leaves behind: what went to the synthesizer, the bank, the window and what the
// dialogs were asked.
struct Outcome {
    Messages Sent;
    std::vector<Bytes> Bank;
    QStringList Names;
    int Current = -1;
    QString Title;
    bool Modified = false;
    std::size_t Dialogs = 0;

    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& outcome, std::ostream* out) {
    *out << outcome.Sent.size() << " messages sent, slot " << outcome.Current << ", title "
         << outcome.Title.toStdString() << ", " << outcome.Dialogs << " dialogs";
}

// One way a user reaches a bank change or MIDI traffic from the window.
struct Reach {
    std::string Name;
    std::function<void()> Use;
};

// Each transfer runs against the synthesizer peer, which answers only while the editor waits.
// At the first wait every way to start another bank action is tried once; the transfer must end
// exactly as it does untouched. Send Patch never waits, so nothing can reach the window during it.
class TransferLockTest : public TransferRig, public ::testing::WithParamInterface<const char*> {
protected:
    // A fresh editor whose history can be undone and redone, with nothing sent yet.
    void Restart() {
        StartConnected();
        Form->Synthesizer().SysExDelay = Delay;
        Row<XParamSlider>("Registration").SetValue(40);
        QCoreApplication::processEvents();
        Row<XParamSlider>("Registration").SetValue(41);
        QCoreApplication::processEvents();
        Form->Undo();
        Form->Synthesizer().Modified = false;
        Form->UpdateModifiedMarker();
        Synth.Serve();
        SentSinceLast();
        Dialogs.OpenRequests.clear();
        Dialogs.SaveRequests.clear();
        Dialogs.Questions.clear();
        Dialogs.ErrorBoxes.clear();
        Waits = 0;
        SentAtWait.clear();
    }

    // Arm readies what the first wait sets off; what it sends and changes is not counted.
    Outcome Run(const std::function<void()>& duringFirstWait,
                const std::function<void()>& arm = nullptr) {
        Restart();
        if (arm) {
            arm();
            Form->Synthesizer().Modified = false;
            Form->UpdateModifiedMarker();
            Synth.Serve();
            SentSinceLast();
        }
        // Receive Patch has no wait: it is touched during its first look for the reply.
        bool touched = false;
        const auto touch = [&] {
            if (duringFirstWait && !std::exchange(touched, true))
                duringFirstWait();
        };
        OnWait = [&](int) { touch(); };
        OnShortSleep = [&](int) { touch(); };
        Click(GetParam());
        OnWait = nullptr;
        OnShortSleep = nullptr;
        // A send held for the transfer's end leaves once the window's events run again.
        QTest::qWait(TControllerDesk::DumpSpacingMilliseconds * 3);
        Outcome outcome;
        outcome.Sent = SentSinceLast();
        for (const XPatch& patch : Form->Synthesizer().Patches) {
            outcome.Bank.push_back(PatchBytes(patch));
            outcome.Names.push_back(patch.Name);
        }
        outcome.Current = Form->CurrentIndex();
        outcome.Title = Title();
        outcome.Modified = Modified();
        outcome.Dialogs = Dialogs.OpenRequests.size() + Dialogs.SaveRequests.size() +
                          std::size_t(Dialogs.Questions.size() + Dialogs.ErrorBoxes.size());
        return outcome;
    }

    std::vector<Reach> Reaches() {
        std::vector<Reach> reaches;
        for (XButton* button : Form->ActionButtons()) {
            const QString caption = button->Caption;
            reaches.push_back({caption.toStdString(), [this, caption] {
                                   XButton& target = ActionButton(caption);
                                   QTest::mouseClick(&target, Qt::LeftButton);
                                   QTest::keyClick(&target, Qt::Key_Space);
                               }});
        }
        reaches.push_back(
            {"bank title", [this] { QTest::mouseClick(Form->BankTitle(), Qt::LeftButton); }});
        for (int slot = 0; slot < PatchCount; ++slot) {
            reaches.push_back({"slot " + SlotName(slot).toStdString(), [this, slot] {
                                   QTest::mouseClick(&Slot(slot), Qt::LeftButton);
                                   QTest::keyClick(&Slot(slot), Qt::Key_Space);
                               }});
        }
        reaches.push_back({"undo", [this] { Form->Undo(); }});
        reaches.push_back({"redo", [this] { Form->Redo(); }});
        reaches.push_back({"compare", [this] { Form->ToggleCompare(); }});
        reaches.push_back({"library copy to slot", [this] {
                               XPatch patch;
                               ResetPatch(patch, 0);
                               patch.Name = "Dropped";
                               Form->CopyPatchToSlot(patch, 3);
                           }});
        return reaches;
    }

    XButton& ActionButton(const QString& caption) {
        for (XButton* button : Form->ActionButtons()) {
            if (button->Caption == caption)
                return *button;
        }
        throw std::runtime_error("no action button " + caption.toStdString());
    }
};

TEST_P(TransferLockTest, NothingStartsWhileItRunsAndEverythingWorksAfterwards) {
    const Outcome untouched = Run(nullptr);
    ASSERT_FALSE(untouched.Sent.empty());
    Restart();
    for (const Reach& reach : Reaches()) {
        SCOPED_TRACE(reach.Name);
        EXPECT_EQ(Run(reach.Use), untouched);
        // Afterwards the window answers again, here to a slot click.
        QTest::mouseClick(&Slot(7), Qt::LeftButton);
        EXPECT_EQ(Form->CurrentIndex(), 7);
        EXPECT_EQ(SentSinceLast(), (Messages{ProgramChange(7), EditBufferDump(7)}));
    }
}

// One of the window's own senders, made ready before the transfer and set off at its first wait.
struct Sender {
    std::string Name;
    std::function<void()> Arm;
    std::function<void()> Fire;
    // Whether what it meant for the edit buffer is owed once the transfer is over: a transfer
    // that ends without sending the current patch there is followed by that dump.
    bool Owes;
};

// Nothing that the window sends by itself goes out while a transfer runs, and the edit buffer
// ends as the window shows it: the transfer's traffic is exactly the untouched one.
TEST_P(TransferLockTest, TheWindowsOwnSendersWaitForTheTransfersEnd) {
    // The window stores its devices as it closes.
    Form.reset();
    Store("MIDI", "Thru", "Keyboard");
    const Outcome untouched = Run(nullptr);
    const auto audition = [] {
        XPatch patch;
        ResetPatch(patch, 9);
        return patch;
    };
    const std::vector<Sender> senders{
        {"a learned controller's spaced dump",
         [this] {
             QTest::mouseClick(&Form->OpenControllers().LearnButton(), Qt::LeftButton);
             QTest::mouseClick(&Row<XParamSlider>("SplitKey").Knob(), Qt::LeftButton);
             Receive(KeyboardDevice, {0xB0, 21, 1});
             // The bank as it was, so that only the timing of the dump can differ.
             const XBank bank = Form->Synthesizer().Patches;
             Receive(KeyboardDevice, {0xB0, 21, 30});
             Receive(KeyboardDevice, {0xB0, 21, 31});
             Form->Synthesizer().Patches = bank;
         },
         [] { QTest::qWait(TControllerDesk::DumpSpacingMilliseconds * 3); }, true},
        {"the library's audition ends",
         [this, audition] {
             Form->SetLibraryDatabasePath(Folder.filePath("library.sqlite"));
             Form->OpenLibrary().OnAudition(audition());
         },
         [this] { Form->OpenLibrary().close(); }, true},
        {"the Explore window's audition ends",          [this] {
             // A seed of its own, so that the candidate differs from the current patch.
             qputenv("CORVANEL_SEED", "99");
             Form->OpenExplore();
             qunsetenv("CORVANEL_SEED");
             Form->OpenExplore().Audition(7);
             Form->OpenExplore().FlushNow();
         },
         // The way back waits a MIDI period for the rows that the audition sent.
         [this] {
             Form->OpenExplore().hide();
             QTest::qWait(int(IExploreHost::WallPeriodNanoseconds / 1'000'000) * 4);
         },
         true},
        {"a row's knob turned", nullptr,
         [this] {
             const XBank bank = Form->Synthesizer().Patches;
             Row<XParamSlider>("Registration").SetValue(77);
             Form->Synthesizer().Patches = bank;
             Form->Synthesizer().Modified = false;
             Form->UpdateModifiedMarker();
         },
         true},
        {"Check Connection from the strip's menu", nullptr,
         [this] {
             QMenu menu;
             Form->AddStripCommands(menu);
             for (QAction* action : menu.actions()) {
                 if (action->text() == "Check Connection")
                     action->trigger();
             }
         },
         false},
    };
    for (const Sender& sender : senders) {
        SCOPED_TRACE(sender.Name);
        Outcome expected = untouched;
        if (sender.Owes && std::string(GetParam()) == "Send Bank")
            expected.Sent.push_back(EditBufferDump(untouched.Current));
        EXPECT_EQ(Run(sender.Fire, sender.Arm), expected);
        EXPECT_TRUE(Dialogs.Messages.isEmpty()) << "no connection check ran";
        Dialogs.Messages.clear();
        for (XButton* button : Form->ActionButtons())
            EXPECT_TRUE(button->isEnabled()) << button->Caption.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Transfers, TransferLockTest,
                         ::testing::Values("Receive Bank", "Send Bank", "Receive Patch"),
                         [](const ::testing::TestParamInfo<const char*>& each) {
                             return QString(each.param).remove(' ').toStdString();
                         });

using TransferLockEnds = TransferRig;

// A program change from the synthesizer still selects its slot while the transfer waits, and the
// transfer returns to that slot at its end.
TEST_F(TransferLockEnds, IncomingProgramChangesStillSelectSlotsDuringATransfer) {
    OnWait = [&](int wait) {
        if (wait == 1)
            Service->Inject(SynthDevice, {0xC0, 4});
    };
    Click("Send Bank");
    EXPECT_EQ(Form->CurrentIndex(), 4);
    EXPECT_EQ(SentSinceLast().back(), ProgramChange(4));
}

TEST_F(TransferLockEnds, AfterAnErrorOfThePortTheWindowAnswersAgain) {
    for (const char* caption : {"Receive Bank", "Send Bank", "Receive Patch", "Send Patch"}) {
        SCOPED_TRACE(caption);
        Service->FailNext(InProcessMidiService::Operation::SendLong, "device unplugged");
        EXPECT_THROW(Click(caption), MidiError);
        QTest::mouseClick(&Slot(2), Qt::LeftButton);
        EXPECT_EQ(Form->CurrentIndex(), 2);
        QTest::mouseClick(Form->BankTitle(), Qt::LeftButton);
        EXPECT_EQ(Dialogs.OpenRequests.size(), 1u);
        Dialogs.OpenRequests.clear();
        QTest::mouseClick(&Slot(0), Qt::LeftButton);
    }
}

// Closing the window during the wait ends the receive; the window still answers afterwards.
TEST_F(TransferLockEnds, AfterACloseDuringTheWaitTheWindowAnswersAgain) {
    Form->show();
    OnWait = [&](int wait) {
        if (wait == 3)
            Form->close();
    };
    QTimer::singleShot(0, Form.get(), [this] { Click("Receive Bank"); });
    QApplication::exec();
    OnWait = nullptr;
    QTest::mouseClick(&Slot(9), Qt::LeftButton);
    EXPECT_EQ(Form->CurrentIndex(), 9);
    for (XButton* button : Form->ActionButtons())
        EXPECT_TRUE(button->isEnabled()) << button->Caption.toStdString();
}

} // namespace
