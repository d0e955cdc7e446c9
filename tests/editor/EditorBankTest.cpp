/*
 * Tests how the editor loads, imports and saves banks and how it guards unsaved edits. A test
 * queues the user's answers in Dialogs, runs a button, key or close, and then reads the questions
 * and messages recorded there along with the title, the modified flag and the bank's path. The
 * queues have to be filled first, because the action runs through its dialogs before it returns.
 * What reached the disk is checked by reading the file again, apart from the editor's memory.
 */
#include "EditorTestRig.h"
#include "model/SysExFile.h"
#include "util/FileBytes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using EditorBank = EditorRig;

namespace {

// The question names the bank by its file name alone, without folder or marker.
const QString SaveQuestion = "Do you want to save bank bank.cvb?";

} // namespace

TEST_F(EditorBank, TheTitleMarksEditsUntilASaveIsConfirmed) {
    StartConnected();
    EXPECT_EQ(Title(), "bank.cvb");
    Row<XParamSlider>("Tone").SetValue(20);
    EXPECT_EQ(Title(), "*bank.cvb");

    // Button 1 saves and button 0 loads. No file name is queued here, so the dialog counts as
    // cancelled: the request is recorded, but the marker and the modified flag stay.
    QTest::mouseClick(Form->ActionButtons()[1], Qt::LeftButton);
    ASSERT_EQ(Dialogs.SaveRequests.size(), 1u);
    EXPECT_EQ(Dialogs.SaveRequests[0].Title, "Save Bank");
    EXPECT_EQ(Dialogs.SaveRequests[0].DefaultExt, "cvb");
    EXPECT_EQ(Dialogs.SaveRequests[0].FileName, Folder.filePath("bank.cvb"));
    EXPECT_TRUE(Dialogs.SaveRequests[0].Filter.startsWith("Corvanel Bank Files (*.cvb)|*.cvb|"));
    EXPECT_EQ(Title(), "*bank.cvb");
    EXPECT_TRUE(Form->Modified());

    const QString saved = Folder.filePath("saved.cvb");
    Dialogs.SaveAnswers = {saved};
    Form->Bank().SaveBankDialog();
    EXPECT_EQ(Title(), "saved.cvb");
    EXPECT_FALSE(Form->Modified());
    EXPECT_EQ(Form->Synthesizer().PatchFile, saved);
    // A second synthesizer reads the file, so the 20 can come from nowhere but the disk.
    XSynthesizer reread;
    reread.PatchFile = saved;
    reread.LoadBank();
    EXPECT_EQ(reread.Patches[0].Tone(), 20);
}

// After No the changes stay in memory, so the next bank's title keeps the marker and closing
// asks again.
TEST_F(EditorBank, AnsweringNoKeepsTheBankModified) {
    StartConnected();
    const QString other = WriteBank("other.cvb");
    Row<XParamSlider>("Tone").SetValue(20);
    // The question about the old bank is answered before the file dialog opens, so both answers
    // have to be waiting.
    Dialogs.SaveChoices = {TSaveAnswer::No};
    Dialogs.OpenAnswers = {other};
    QTest::mouseClick(Form->ActionButtons()[0], Qt::LeftButton);
    EXPECT_EQ(Dialogs.Questions, QStringList{SaveQuestion});
    EXPECT_EQ(Title(), "*other.cvb");
    EXPECT_TRUE(Form->Modified());
}

TEST_F(EditorBank, YesSavesBeforeTheNextBankIsLoaded) {
    StartConnected();
    const QString other = WriteBank("other.cvb");
    Row<XParamSlider>("Tone").SetValue(20);
    Dialogs.SaveChoices = {TSaveAnswer::Yes};
    // Yes leads to the Save Bank dialog, so this flow uses three answers: the choice, the file to
    // save and the file to open.
    Dialogs.SaveAnswers = {Folder.filePath("bank.cvb")};
    Dialogs.OpenAnswers = {other};
    Form->Bank().LoadBankDialog(Form->ActionButtons()[0]);
    EXPECT_FALSE(Form->Modified());
    EXPECT_EQ(Title(), "other.cvb");
    XSynthesizer reread;
    reread.PatchFile = Folder.filePath("bank.cvb");
    reread.LoadBank();
    // The edit is in the old file, so it was written before the load replaced the patches in
    // memory.
    EXPECT_EQ(reread.Patches[0].Tone(), 20);
}

TEST_F(EditorBank, AFailedSaveShowsItsErrorAndKeepsTheBankModifiedUnderItsOldName) {
    StartConnected();
    Row<XParamSlider>("Tone").SetValue(20);
    // The folder "missing" does not exist, so the file cannot be created.
    Dialogs.SaveAnswers = {Folder.filePath("missing/saved.cvb")};
    QTest::mouseClick(Form->ActionButtons()[1], Qt::LeftButton);
    ASSERT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_TRUE(Dialogs.Messages[0].contains("saved.cvb"));
    EXPECT_TRUE(Form->Modified());
    EXPECT_EQ(Title(), "*bank.cvb");
    // The path changes when a save has succeeded, not when a name is picked; otherwise the next
    // save would aim at the place that failed.
    EXPECT_EQ(Form->Synthesizer().PatchFile, Folder.filePath("bank.cvb"));
}

TEST_F(EditorBank, AnUnreadableBankReachesTheTopLevelWithNothingChanged) {
    StartConnected();
    Row<XParamSlider>("Tone").SetValue(20);
    // A folder with a bank's name can be picked but not read as a file, which makes the load fail
    // after the question has been answered.
    QDir(Folder.path()).mkdir("folder.cvb");
    Dialogs.SaveChoices = {TSaveAnswer::No};
    Dialogs.OpenAnswers = {Folder.filePath("folder.cvb")};
    QTest::mouseClick(Form->ActionButtons()[0], Qt::LeftButton);
    ASSERT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_EQ(Title(), "*bank.cvb");
    EXPECT_EQ(Form->Synthesizer().PatchFile, Folder.filePath("bank.cvb"));
    // The edited value is still there, so the failed load did not clear the bank before it read
    // the file.
    EXPECT_EQ(Form->Synthesizer().Patches[0].Tone(), 20);
}

TEST_F(EditorBank, ClosingAModifiedBanksWindowAsksOnceAndClosesAfterNoOrASave) {
    StartConnected();
    Form->show();
    Form->close();
    EXPECT_TRUE(Dialogs.Questions.isEmpty());

    Form->show();
    Row<XParamSlider>("Tone").SetValue(20);
    // No choice is queued, and the rig then answers No: the window closes although nothing was
    // saved.
    Form->close();
    EXPECT_EQ(Dialogs.Questions, QStringList{SaveQuestion});
    EXPECT_FALSE(Form->isVisible());

    // The edit survived the No, so closing the window again asks again, this time with a Yes that
    // leads to a save.
    Form->show();
    Dialogs.SaveChoices = {TSaveAnswer::Yes};
    Dialogs.SaveAnswers = {Folder.filePath("bank.cvb")};
    Form->close();
    EXPECT_EQ(Dialogs.SaveRequests.size(), 1u);
    EXPECT_FALSE(Form->isVisible());
    EXPECT_FALSE(Form->Modified());
}

// Cancel (which Escape and closing the prompt answer), and Yes that saves nothing, stop the
// action that asked: the window, the bank and its edits stay as they were.
TEST_F(EditorBank, AnActionWithoutASaveTheUserAskedForDoesNotGoAhead) {
    const struct {
        const char* Name;
        TSaveAnswer Answer;
        QString SaveAnswer; // the Save Bank dialog's answer after Yes; empty cancels it
    } answers[] = {
        {"Cancel", TSaveAnswer::Cancel, {}},
        {"Yes, then a cancelled dialog", TSaveAnswer::Yes, {}},
    };
    // Each of these would lose or replace the edits, so all three have to ask first and stop on
    // the same answers.
    const struct {
        const char* Name;
        std::function<void(TEditorForm&)> Run;
    } actions[] = {
        {"close", [](TEditorForm& form) { form.close(); }},
        {"load", [](TEditorForm& form) { form.Bank().LoadBankDialog(form.ActionButtons()[0]); }},
        {"import", [](TEditorForm& form) { form.Bank().ImportSysEx(); }},
    };
    // One start serves all six rounds, so a round that changed anything would also fail those
    // after it.
    StartConnected();
    Form->show();
    Row<XParamSlider>("Tone").SetValue(20);
    for (const auto& answer : answers) {
        for (const auto& action : actions) {
            SCOPED_TRACE(std::string(answer.Name) + ", " + action.Name);
            // Assigning replaces whatever the last round left in a queue, such as the save answer
            // that Cancel never reached.
            Dialogs.SaveChoices = {answer.Answer};
            Dialogs.SaveAnswers = {answer.SaveAnswer};
            Dialogs.OpenAnswers = {WriteBank("other.cvb")};
            Dialogs.Questions.clear();

            action.Run(*Form);

            EXPECT_EQ(Dialogs.Questions, QStringList{SaveQuestion});
            EXPECT_TRUE(Form->isVisible());
            EXPECT_TRUE(Form->Modified());
            EXPECT_EQ(Title(), "*bank.cvb");
            EXPECT_EQ(Form->CurrentPatch().Tone(), 20);
            // The queued file is still waiting, which shows that load and import stopped before
            // they asked for one.
            EXPECT_EQ(Dialogs.OpenAnswers.size(), 1u) << "no file dialog opened";
        }
    }
}

// Ctrl+S writes a bank with a file of its own there at once, and asks for a file only while
// the bank is untitled.
TEST_F(EditorBank, TheSaveKeySavesToTheBanksFileOrAsksForOne) {
    StartConnected();
    Form->show();
    // Qt gives a shortcut to the active window, so showing the form alone may not be enough for
    // the key to arrive.
    QApplication::setActiveWindow(Form.get());
    Row<XParamSlider>("Tone").SetValue(20);
    // The key goes to a slot rather than to the form, so it has to work while a child control has
    // the focus.
    QTest::keyClick(&Slot(0), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(Dialogs.SaveRequests.empty());
    EXPECT_FALSE(Form->Modified());
    EXPECT_EQ(Title(), "bank.cvb");
    XSynthesizer reread;
    reread.PatchFile = Folder.filePath("bank.cvb");
    reread.LoadBank();
    EXPECT_EQ(reread.Patches[0].Tone(), 20);

    // An empty path is what makes a bank untitled. There is nothing unsaved at this point, and the
    // key asks for a file all the same.
    Form->Synthesizer().PatchFile.clear();
    Form->SaveBankKey();
    EXPECT_EQ(Dialogs.SaveRequests.size(), 1u);
}

TEST_F(EditorBank, ASaveThatFailsWhileClosingKeepsTheWindowOpen) {
    StartConnected();
    Form->show();
    Row<XParamSlider>("Tone").SetValue(20);
    Dialogs.SaveChoices = {TSaveAnswer::Yes};
    Dialogs.SaveAnswers = {Folder.filePath("missing/saved.cvb")};
    Form->close();
    // The error is shown once, and the close is then given up, since going on would lose the edit.
    EXPECT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(Form->Modified());
}

// The marker follows Modified, not the title's first character.
TEST_F(EditorBank, ANameStartingWithAStarStillShowsTheMarker) {
    Start({"corvanel", WriteBank("*star.cvb")});
    EXPECT_EQ(Title(), "*star.cvb");
    Row<XParamSlider>("Tone").SetValue(20);
    // One star belongs to the name and one is the marker. Code that looked for a leading star
    // would think the bank was marked already.
    EXPECT_EQ(Title(), "**star.cvb");
    Dialogs.SaveAnswers = {Folder.filePath("*star.cvb")};
    Form->Bank().SaveBankDialog();
    EXPECT_EQ(Title(), "*star.cvb");
}

namespace {

// Twelve dumps of a bank whose B2 is recognisable.
QByteArray SysExBank() {
    XSynthesizer bank;
    // Four patches share a letter, so index 5 is the second of the second group, B2: 5 = 1 * 4 +
    // 1.
    bank.Patches[5].Registration() = 77;
    return ExportBank(bank);
}

} // namespace

// However a .syx file comes in as the bank, its dumps land in a fresh bank with no path behind
// them, so that Save Bank asks for a bank file and the dumps stay as they were.
TEST_F(EditorBank, ASysExFileGivenAsTheBankIsImportedAndKeepsNoPath) {
    enum class Route { CommandLine, StoredPath, LoadBank };
    for (Route route : {Route::CommandLine, Route::StoredPath, Route::LoadBank}) {
        SCOPED_TRACE(int(route));
        // The round before stored victim.cvb as the last bank, which a start without this would
        // find again.
        ClearStore();
        // The capital extension makes sure that the kind of file is told without regard to case.
        const QString dumps = Folder.filePath("victim.SYX");
        WriteFileBytes(dumps, SysExBank());
        if (route == Route::CommandLine)
            Start({"corvanel", dumps});
        if (route == Route::StoredPath) {
            Store("Synthesizer", "PatchFile", dumps);
            // Started without an argument, so the bank can come from the stored path alone.
            Start();
        }
        if (route == Route::LoadBank) {
            StartConnected();
            Dialogs.OpenAnswers = {dumps};
            QTest::mouseClick(Form->ActionButtons()[0], Qt::LeftButton);
        }
        EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join("\n").toStdString();
        EXPECT_EQ(Form->Synthesizer().Patches[5].Registration(), 77);
        EXPECT_EQ(Form->Synthesizer().Patches[5].Name, "B2");
        EXPECT_TRUE(Form->Synthesizer().PatchFile.isEmpty());
        // No bank file holds these patches yet, so the import counts as an unsaved change.
        EXPECT_TRUE(Form->Modified());
        // With no file name the title is the bare marker, and the accessible name puts the same
        // state into words.
        EXPECT_EQ(Title(), "*");
        EXPECT_EQ(Form->BankTitle()->accessibleName(), "untitled, modified");
        Dialogs.Questions.clear();
        // Cancel keeps the imported bank in place for the saves that follow.
        Dialogs.SaveChoices = {TSaveAnswer::Cancel};
        Form->Bank().LoadBankDialog(Form->ActionButtons()[0]);
        EXPECT_EQ(Dialogs.Questions, QStringList{"Do you want to save bank untitled?"});

        // Picking the dump file itself as the target is refused with a message, and its bytes are
        // compared further down to show that it was not overwritten.
        Dialogs.SaveAnswers = {dumps};
        QTest::mouseClick(Form->ActionButtons()[1], Qt::LeftButton);
        ASSERT_EQ(Dialogs.Messages.size(), 1);
        EXPECT_TRUE(Dialogs.Messages[0].contains("victim.SYX"));
        EXPECT_TRUE(Form->Modified());
        Dialogs.SaveAnswers = {Folder.filePath("victim.cvb")};
        QTest::mouseClick(Form->ActionButtons()[1], Qt::LeftButton);
        // Beside the file the bank came from, under its name.
        EXPECT_EQ(Dialogs.SaveRequests.front().FileName, Folder.filePath("victim.cvb"));
        EXPECT_EQ(Title(), "victim.cvb");
        EXPECT_EQ(ReadFileBytes(dumps), SysExBank());
        // The form is destroyed first, so that the stored path is the one it leaves behind for the
        // next run.
        Form.reset();
        EXPECT_EQ(Stored("Synthesizer", "PatchFile"), Folder.filePath("victim.cvb"));
        // The next round expects no message at its start and reads the first save request, so both
        // lists have to be empty again.
        Dialogs.Messages.clear();
        Dialogs.SaveRequests.clear();
    }
}

// A file with content that no bank reader could take is refused with its name; an empty one
// is the default bank.
TEST_F(EditorBank, LoadBankRefusesAFileThatIsNotABank) {
    // A section header the reader knows is enough to make a bank: "[ patch42 ]" passes in spite of
    // its spaces and a number beyond the twelve patches, while Patch00 inside a comment does not
    // count. The picture's length is given because its content has zero bytes, at which a plain
    // literal would end. For .syx, one framed message followed by text is refused.
    const struct {
        const char* Name;
        QByteArray Content;
        bool Refused;
    } cases[] = {
        {"picture.cvb", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), true},
        {"notes.cvb", "[Notes]\r\nKeep=1\r\n; Patch00\r\n", true},
        {"noise.syx", "\xF0\x01\x02\xF7 plain text", true},
        {"engine.cvb", "[engine]\r\n", false},
        {"patch.cvb", "[ patch42 ]\r\n", false},
        {"empty.cvb", "", false},
        {"empty.syx", "", false},
    };
    StartConnected();
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        Dialogs.Messages.clear();
        // A witness for both outcomes: a file that is taken brings the default name B2 back, and a
        // refused one leaves Cellos.
        Form->Synthesizer().Patches[5].Name = "Cellos";
        const QString path = Folder.filePath(each.Name);
        WriteFileBytes(path, each.Content);
        const QString before = Form->Synthesizer().PatchFile;
        Dialogs.OpenAnswers = {path};
        // Once a file has been taken and the bank marked, the next load first asks about saving.
        // No choice is queued, so the answer is No and the load goes on.
        QTest::mouseClick(Form->ActionButtons()[0], Qt::LeftButton);
        if (!each.Refused) {
            // A bank file without patches says so once and is marked, so that a save writes
            // them; an empty System Exclusive file holds no dump to miss.
            const bool told = QByteArray(each.Name).endsWith(".cvb");
            ASSERT_EQ(Dialogs.Messages.size(), told ? 1 : 0);
            if (told) {
                EXPECT_TRUE(Dialogs.Messages[0].contains("A1 to C4 (not in the file)"));
            }
            EXPECT_TRUE(Form->Modified());
            EXPECT_EQ(Form->Synthesizer().Patches[5].Name, "B2");
            continue;
        }
        ASSERT_EQ(Dialogs.Messages.size(), 1);
        EXPECT_TRUE(Dialogs.Messages[0].contains(path)) << Dialogs.Messages[0].toStdString();
        EXPECT_TRUE(Dialogs.Messages[0].contains("is not a bank file"));
        // A refusal keeps the path too, so a later save still goes to the bank that is really
        // loaded.
        EXPECT_EQ(Form->Synthesizer().PatchFile, before);
        EXPECT_EQ(Form->Synthesizer().Patches[5].Name, "Cellos");
        EXPECT_EQ(ReadFileBytes(path), each.Content);
    }
}

TEST_F(EditorBank, AStartBankThatIsRefusedLeavesTheDefaultBankUntitled) {
    const QString junk = Folder.filePath("junk.cvb");
    WriteFileBytes(junk, "not a bank\r\n");
    Start({"corvanel", junk});
    ASSERT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_TRUE(Dialogs.Messages[0].contains(junk));
    EXPECT_TRUE(Form->Synthesizer().PatchFile.isEmpty());
    // Empty rather than a lone star: unlike an import, the default bank has nothing unsaved.
    EXPECT_EQ(Title(), "");
    EXPECT_EQ(Form->Synthesizer().Patches[5].Name, "B2");
    Form.reset();
    // The refused path is not kept, so the next run does not stumble over the same file.
    EXPECT_EQ(Stored("Synthesizer", "PatchFile"), "");
    EXPECT_EQ(ReadFileBytes(junk), "not a bank\r\n");
}

// A path typed relative to the folder the program started in is found again from any other.
TEST_F(EditorBank, BankPathsAreMadeAbsolute) {
    const QString bank = WriteBank("bank.cvb");
    const QString other = WriteBank("other.cvb");
    // The current folder belongs to the whole process, so it is put back before the test ends or
    // other tests would run in this one's folder.
    const QString previous = QDir::currentPath();
    // Has to come before the start, because the relative names are resolved against the folder
    // current at that moment.
    QDir::setCurrent(Folder.path());
    Start({"corvanel", "bank.cvb"});
    EXPECT_EQ(Form->Synthesizer().PatchFile, bank);
    Dialogs.OpenAnswers = {"other.cvb"};
    QTest::mouseClick(Form->ActionButtons()[0], Qt::LeftButton);
    EXPECT_EQ(Form->Synthesizer().PatchFile, other);
    Dialogs.SaveAnswers = {"./saved.cvb"};
    QTest::mouseClick(Form->ActionButtons()[1], Qt::LeftButton);
    QDir::setCurrent(previous);
    // Read after leaving the folder, so a path that had stayed relative would show. The "./" is
    // gone as well.
    EXPECT_EQ(Form->Synthesizer().PatchFile, Folder.filePath("saved.cvb"));
    EXPECT_TRUE(QFileInfo(Form->Synthesizer().PatchFile).isAbsolute());
    // The path kept for the next run has to be absolute too, since that run may start in another
    // folder.
    Form.reset();
    EXPECT_TRUE(QFileInfo(Stored("Synthesizer", "PatchFile")).isAbsolute());
    EXPECT_TRUE(QFileInfo::exists(Stored("Synthesizer", "PatchFile")));
}
