#include "EditorTestRig.h"

#include <QDir>
#include <QFile>
#include <QTest>

using EditorBank = EditorRig;

namespace {

const QString SaveQuestion = "Do you want to save bank bank.cvb?";

} // namespace

TEST_F(EditorBank, TheTitleMarksEditsUntilASaveIsConfirmed) {
    StartConnected();
    EXPECT_EQ(Title(), "bank.cvb");
    Row<XParamSlider>("Tone").SetValue(20);
    EXPECT_EQ(Title(), "*bank.cvb");

    QTest::mouseClick(Form->ActionButtons[1], Qt::LeftButton);
    ASSERT_EQ(Dialogs.SaveRequests.size(), 1u);
    EXPECT_EQ(Dialogs.SaveRequests[0].Title, "Save Bank");
    EXPECT_EQ(Dialogs.SaveRequests[0].DefaultExt, "cvb");
    EXPECT_EQ(Dialogs.SaveRequests[0].FileName, Folder.filePath("bank.cvb"));
    EXPECT_TRUE(Dialogs.SaveRequests[0].Filter.startsWith("Corvanel Bank Files (*.cvb)|*.cvb|"));
    EXPECT_EQ(Title(), "*bank.cvb");
    EXPECT_TRUE(Form->Modified());

    const QString saved = Folder.filePath("saved.cvb");
    Dialogs.SaveAnswers = {saved};
    Form->SaveBankDialog();
    EXPECT_EQ(Title(), "saved.cvb");
    EXPECT_FALSE(Form->Modified());
    EXPECT_EQ(Form->Synthesizer->PatchFile, saved);
    XSynthesizer reread;
    reread.PatchFile = saved;
    reread.LoadBank();
    EXPECT_EQ(reread.Patches[0].Tone, 20);
}

// After No the changes stay in memory: the next bank's title comes without "*", but the first
// edit brings it back and closing asks again.
TEST_F(EditorBank, AnsweringNoKeepsTheBankModified) {
    StartConnected();
    const QString other = WriteBank("other.cvb");
    Row<XParamSlider>("Tone").SetValue(20);
    Dialogs.YesNoAnswers = {false};
    Dialogs.OpenAnswers = {other};
    QTest::mouseClick(Form->ActionButtons[0], Qt::LeftButton);
    EXPECT_EQ(Dialogs.Questions, QStringList{SaveQuestion});
    EXPECT_EQ(Title(), "other.cvb");
    EXPECT_TRUE(Form->Modified());
    Row<XParamSlider>("Tone").SetValue(21);
    EXPECT_EQ(Title(), "*other.cvb");
}

TEST_F(EditorBank, YesSavesBeforeTheNextBankIsLoaded) {
    StartConnected();
    const QString other = WriteBank("other.cvb");
    Row<XParamSlider>("Tone").SetValue(20);
    Dialogs.YesNoAnswers = {true};
    Dialogs.SaveAnswers = {Folder.filePath("bank.cvb")};
    Dialogs.OpenAnswers = {other};
    Form->LoadBankDialog(Form->ActionButtons[0]);
    EXPECT_FALSE(Form->Modified());
    EXPECT_EQ(Title(), "other.cvb");
    XSynthesizer reread;
    reread.PatchFile = Folder.filePath("bank.cvb");
    reread.LoadBank();
    EXPECT_EQ(reread.Patches[0].Tone, 20);
}

TEST_F(EditorBank, AFailedSaveShowsItsErrorAndKeepsTheBankModifiedUnderItsOldName) {
    StartConnected();
    Row<XParamSlider>("Tone").SetValue(20);
    Dialogs.SaveAnswers = {Folder.filePath("missing/saved.cvb")};
    QTest::mouseClick(Form->ActionButtons[1], Qt::LeftButton);
    ASSERT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_TRUE(Dialogs.Messages[0].contains("saved.cvb"));
    EXPECT_TRUE(Form->Modified());
    EXPECT_EQ(Title(), "*bank.cvb");
    EXPECT_EQ(Form->Synthesizer->PatchFile, Folder.filePath("bank.cvb"));
}

TEST_F(EditorBank, AnUnreadableBankReachesTheTopLevelWithNothingChanged) {
    StartConnected();
    Row<XParamSlider>("Tone").SetValue(20);
    QDir(Folder.path()).mkdir("folder.cvb");
    Dialogs.YesNoAnswers = {false};
    Dialogs.OpenAnswers = {Folder.filePath("folder.cvb")};
    QTest::mouseClick(Form->ActionButtons[0], Qt::LeftButton);
    ASSERT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_EQ(Title(), "*bank.cvb");
    EXPECT_EQ(Form->Synthesizer->PatchFile, Folder.filePath("bank.cvb"));
    EXPECT_EQ(Form->Synthesizer->Patches[0].Tone, 20);
}

TEST_F(EditorBank, ClosingAModifiedBanksWindowAsksOnceAndClosesWhateverTheAnswer) {
    StartConnected();
    Form->show();
    Form->close();
    EXPECT_TRUE(Dialogs.Questions.isEmpty());

    Form->show();
    Row<XParamSlider>("Tone").SetValue(20);
    Form->close();
    EXPECT_EQ(Dialogs.Questions, QStringList{SaveQuestion});
    EXPECT_FALSE(Form->isVisible());

    Form->show();
    Dialogs.YesNoAnswers = {true};
    Form->close();
    EXPECT_EQ(Dialogs.SaveRequests.size(), 1u);
    EXPECT_FALSE(Form->isVisible());
}

TEST_F(EditorBank, ASaveThatFailsWhileClosingKeepsTheWindowOpen) {
    StartConnected();
    Form->show();
    Row<XParamSlider>("Tone").SetValue(20);
    Dialogs.YesNoAnswers = {true};
    Dialogs.SaveAnswers = {Folder.filePath("missing/saved.cvb")};
    Form->close();
    EXPECT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(Form->Modified());
}
