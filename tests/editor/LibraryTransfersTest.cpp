#include "editor/TransferRig.h"
#include "library/XLibraryDatabase.h"
#include "library/XLibraryScan.h"
#include "librarywindow/TLibraryForm.h"
#include "librarywindow/XMemoriesModel.h"
#include "model/BankFormat.h"
#include "model/SysExFile.h"
#include "util/FileBytes.h"

#include <QDir>
#include <QTest>

namespace {

// The editor against the synthesizer peer with a library index of the test's own, which knows
// the peer's C4 as "Organ Blend" of factory.cvb.
class LibraryTransfers : public TransferRig {
protected:
    LibraryTransfers() {
        QDir().mkpath(Folder.filePath("banks"));
        // The rig's memories hold bytes out of their rows' ranges, which a file would not keep.
        ResetPatch(Organ, 11);
        Organ.Tone() = 40;
        Organ.Release() = 10;
        Synth.SetMemory(11, Organ);
        XSynthesizer factory;
        factory.Patches[1] = Organ;
        factory.Patches[1].Name = "Organ Blend";
        ::WriteBank(factory, Folder.filePath("banks/factory.cvb"));
        XLibraryDatabase index(IndexPath());
        index.AddFolder(Folder.filePath("banks"));
        ScanLibrary(index, index.Folders());
        Form->SetLibraryDatabasePath(IndexPath());
    }

    XPatch Organ;

    QString IndexPath() const { return Folder.filePath("library.sqlite"); }

    // The memories the index holds for the peer once the record has been written.
    XSynthesizerMemories Recorded(int slot) {
        XSynthesizerMemories memories;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                memories = XLibraryDatabase(IndexPath()).Memories({"Synth", 0});
                return memories[std::size_t(slot)].has_value();
            },
            10000));
        return memories;
    }
};

} // namespace

// C4 came in as a known sound and takes its name; B2, unknown, keeps "Cellos". The new name is
// said once and goes back with the receive's one step.
TEST_F(LibraryTransfers, ReceiveBankNamesTheKnownSoundsSaysSoAndIsOneStep) {
    Click("Receive Bank");

    EXPECT_EQ(Patch(11).Name, "Organ Blend");
    EXPECT_EQ(Patch(5).Name, "Cellos");
    EXPECT_EQ(Patch(0).Name, "A1");
    EXPECT_EQ(Dialogs.Informations, QStringList{"C4 is now Organ Blend, as in factory.cvb"});
    EXPECT_EQ(Form->Edits().Steps().UndoCount(), 1u);
    Form->Undo();
    EXPECT_EQ(Patch(11).Name, "C4");
    EXPECT_NE(PatchBytes(Patch(11)), PatchBytes(Synth.Memory(11)));

    // Again, with C4 holding the sound already: nothing is renamed, nothing said.
    Form->Redo();
    Dialogs.Informations.clear();
    Click("Receive Bank");
    EXPECT_EQ(Patch(11).Name, "Organ Blend");
    EXPECT_TRUE(Dialogs.Informations.isEmpty());
}

TEST_F(LibraryTransfers, ReceivePatchAndAnImportNameTheCurrentSlotAfterItsSound) {
    Synth.SetMemory(5, Organ); // the program change before the request loads it
    Slot(5).Click();
    Click("Receive Patch");
    EXPECT_EQ(Patch(5).Name, "Organ Blend");
    EXPECT_EQ(Dialogs.Informations, QStringList{"B2 is now Organ Blend, as in factory.cvb"});

    // An import of a dump names its slot after the sound too, and keeps the name of one it
    // does not know.
    XSynthesizer dumps;
    dumps.Patches[0] = Synth.Memory(11);
    dumps.Patches[2] = Organ;
    dumps.Patches[2].Tone() = 41;
    WriteFileBytes(Folder.filePath("two.syx"), ExportBank(dumps));
    Patch(2).Name = "Kept";
    Dialogs.SaveChoices = {TSaveAnswer::No};
    Dialogs.OpenAnswers = {Folder.filePath("two.syx")};
    Click("Import Patch/Bank");
    EXPECT_EQ(Patch(0).Name, "Organ Blend");
    EXPECT_EQ(Patch(2).Name, "Kept");
    EXPECT_EQ(Patch(2).Data, dumps.Patches[2].Data);

    // So does a .syx loaded as a bank; the slots it does not know keep their slot names.
    Dialogs.Informations.clear();
    Dialogs.SaveChoices = {TSaveAnswer::No};
    Dialogs.OpenAnswers = {Folder.filePath("two.syx")};
    Click("Load Bank");
    EXPECT_EQ(Patch(0).Name, "Organ Blend");
    EXPECT_EQ(Patch(2).Name, "A3");
    EXPECT_EQ(Dialogs.Informations, QStringList{"A1 is now Organ Blend, as in factory.cvb"});
}

// The library window's view of the synthesizer follows the receive: C4 is the library's Organ
// Blend, the memories it does not know changed on the synthesizer.
TEST_F(LibraryTransfers, TheLibrarysViewOfTheSynthesizerFollowsAReceive) {
    TLibraryForm& library = Form->OpenLibrary();
    Click("Receive Bank");
    const XMemoriesModel& view = library.Memories();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return view.State(11).Kind == XMemoryState::XKind::Known; }, 10000));
    EXPECT_EQ(view.index(11, XMemoriesModel::SoundColumn).data().toString(), "Organ Blend");
    EXPECT_EQ(view.index(11, XMemoriesModel::FileColumn).data().toString(), "factory.cvb");
    EXPECT_EQ(view.index(0, XMemoriesModel::SoundColumn).data().toString(),
              "changed on the synthesizer");
    EXPECT_EQ(view.Synthesizer(), (XSynthesizerIdentity{"Synth", 0}));
}

// What went to the synthesizer and what came from it is kept for it, by its output's name and
// Device ID: a bank's twelve memories, then a patch's one.
TEST_F(LibraryTransfers, EverySendAndReceiveRecordsTheMemoriesItCarried) {
    Click("Send Bank");
    XSynthesizerMemories memories = Recorded(11);
    for (int slot = 0; slot < PatchCount; ++slot) {
        ASSERT_TRUE(memories[std::size_t(slot)]) << slot;
        EXPECT_EQ(memories[std::size_t(slot)]->Data, Patch(slot).Data) << slot;
    }

    Slot(3).Click();
    Patch(3).Tone() = 1;
    Click("Send Patch");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Recorded(3)[3]->Data == Patch(3).Data; }, 10000));
    EXPECT_EQ(Recorded(0)[0]->Data, Patch(0).Data);

    Synth.SetMemory(0, Synth.Memory(11));
    Click("Receive Bank");
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return Recorded(0)[0]->Data == Synth.Memory(11).Data; }, 10000));
    EXPECT_TRUE(Dialogs.ErrorBoxes.isEmpty());
}

// The record is written off the window thread; one that fails is said, and the send stands.
TEST_F(LibraryTransfers, ARecordThatCannotBeWrittenIsSaid) {
    WriteFileBytes(Folder.filePath("plain"), "not a folder");
    Form->SetLibraryDatabasePath(Folder.filePath("plain/library.sqlite"));
    SentSinceLast();
    Click("Send Patch");
    EXPECT_FALSE(SentSinceLast().empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Dialogs.ErrorBoxes.isEmpty(); }, 10000));
    EXPECT_TRUE(Dialogs.ErrorBoxes.front().startsWith(
        "What the synthesizer holds was not recorded in the library: "))
        << Dialogs.ErrorBoxes.front().toStdString();
}
