#include "EditorTestRig.h"
#include "editor/model/ParameterTable.h"
#include "interface/controls/XButton.h"
#include "interface/controls/XLabel.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

using EditorStart = EditorRig;

TEST_F(EditorStart, AStoredOutputGetsProgramChangeZeroAndTheA1DumpAndNothingElse) {
    StartConnected();
    EXPECT_EQ(SentSinceLast(), (Messages{ProgramChange(0), EditBufferDump(0)}));
    EXPECT_TRUE(Dialogs.OpenRequests.empty());
    EXPECT_EQ(Title(), "bank.cvb");
    EXPECT_EQ(Form->Synthesizer->Patches[5].Name, "Cellos");
}

TEST_F(EditorStart, LaysOutTheStripAndTheColumnsAtTheDefaultScale) {
    StartConnected();
    EXPECT_EQ(Form->width(), 624);
    for (int Index = 0; Index < PatchCount; ++Index) {
        SCOPED_TRACE(Index);
        EXPECT_EQ(Slot(Index).geometry(), QRect(1 + 52 * Index, 2, 50, 17));
        EXPECT_EQ(Slot(Index).Caption, SlotName(Index));
        EXPECT_EQ(Slot(Index).Active, Index == 0);
    }
    // The switch stands in the right half of the "Strings" title's row.
    auto& Strings = dynamic_cast<XSection&>(*Form->Binders[0]);
    EXPECT_EQ(Strings.width(), 75);
    EXPECT_EQ(EnsembleSwitch().geometry().topLeft(), QPoint(4 + 151 - 75, 4));

    ASSERT_EQ(Form->ActionButtons.size(), 9u);
    const QStringList Captions = {"Load Bank",         "Save Bank",     "Receive Bank",
                                  "Send Bank",         "Receive Patch", "Send Patch",
                                  "Import Patch/Bank", "Export Bank",   "Export Patch"};
    for (int Index = 0; Index < 9; ++Index) {
        const XButton& Button = *Form->ActionButtons[Index];
        EXPECT_EQ(Button.Caption, Captions[Index]);
        EXPECT_EQ(Button.geometry(), QRect(3 * 155 + 4, 4 + 18 + 18 * Index, 151, 16));
        EXPECT_TRUE(Button.Active);
    }
    EXPECT_FALSE(Form->CreditLine->Caption.isEmpty());
    EXPECT_EQ(Form->height(),
              Form->PagePanel->height() + Form->CreditLine->geometry().bottom() + 1 + 3);
}

// Every row of the table becomes one registered row with the table's controller number, so an
// incoming control change reaches exactly the rows the table names.
TEST_F(EditorStart, BuildsOneRowPerTableEntryWithItsControllerNumber) {
    StartConnected();
    const auto Table = ParameterTable();
    ASSERT_EQ(Form->Binders.size(), Table.size());
    for (std::size_t Index = 0; Index < Table.size(); ++Index) {
        SCOPED_TRACE(Table[Index].Label);
        auto* Binder = dynamic_cast<IBinder*>(Form->Binders[Index]);
        EXPECT_EQ(Binder == nullptr, Table[Index].Kind == XRowKind::Section);
        if (!Binder)
            continue;
        const bool Text = Table[Index].Kind == XRowKind::Text;
        EXPECT_EQ(Binder->GetControllerNumber(), Text ? 0 : Table[Index].ControllerNumber);
    }
    // The bank title is the last row, kept in the base window's title slot.
    EXPECT_EQ(Form->Binders.back(), Form->TitleSection);
}

// A right-click reset goes to these values, which are not always the fresh patch's.
TEST_F(EditorStart, RowsResetToTheirOwnValues) {
    StartConnected();
    const struct {
        const char* Knob;
        float Reset;
    } Knobs[] = {{"Balance", 64}, {"SplitKey", 60}, {"Registration", 0}, {"SysEx Delay", 100}};
    for (const auto& Each : Knobs)
        EXPECT_EQ(Row<XParamSlider>(Each.Knob).ResetValue, Each.Reset) << Each.Knob;
    const struct {
        const char* List;
        std::int32_t Reset;
    } Lists[] = {{"Split", 0}, {"Ensemble", 1}, {"Envelope", 1}, {"MIDI Output", 0}};
    for (const auto& Each : Lists)
        EXPECT_EQ(Row<XParamCombo>(Each.List).ResetValue, Each.Reset) << Each.List;
}

TEST_F(EditorStart, FirstStartAsksForABankBeforeTheWindowAndCancellingKeepsTheDefaults) {
    Store("MIDI", "Output", "Synth");
    Start();
    ASSERT_EQ(Dialogs.OpenRequests.size(), 1u);
    const TFileRequest& Asked = Dialogs.OpenRequests[0];
    EXPECT_EQ(Asked.Title, "Load Bank");
    EXPECT_EQ(Asked.DefaultExt, "cvb");
    EXPECT_TRUE(Asked.Filter.startsWith(
        "Corvanel Bank Files (*.cvb)|*.cvb|Quillvane Patch Files (*.qv)|*.qv|All Files"));
    EXPECT_TRUE(Asked.FileName.isEmpty());
    EXPECT_FALSE(Form->isVisible());
    EXPECT_TRUE(Title().isEmpty());
    EXPECT_EQ(Form->CurrentIndex, 0);
    EXPECT_EQ(Form->Synthesizer->Patches[5].Name, "B2");
    EXPECT_FALSE(Form->Modified());
    EXPECT_EQ(SentSinceLast(), (Messages{ProgramChange(0), EditBufferDump(0)}));
}

TEST_F(EditorStart, ADeviceThatCannotBeOpenedIsReportedAndLeftClosed) {
    Service->FailNext(InProcessMidiService::Operation::OpenOutput, "Synth is busy");
    StartConnected();
    EXPECT_EQ(Dialogs.Messages, QStringList{"Synth is busy"});
    EXPECT_FALSE(Service->IsOutputOpen(SynthDevice));
    EXPECT_TRUE(Service->IsInputOpen(SynthDevice));
    EXPECT_TRUE(Service->Sent(SynthDevice).empty());
    EXPECT_TRUE(Slot(0).Active);
}

TEST_F(EditorStart, ClickingTheBankTitleOpensTheLoadDialog) {
    StartConnected();
    const QString Other = WriteBank("other.cvb");
    Dialogs.OpenAnswers = {Other};
    SentSinceLast();
    QTest::mouseClick(Form->BankTitle, Qt::LeftButton);
    ASSERT_EQ(Dialogs.OpenRequests.size(), 1u);
    EXPECT_EQ(Dialogs.OpenRequests[0].FileName, Folder.filePath("bank.cvb"));
    EXPECT_EQ(Title(), "other.cvb");
    // A bank loaded by a click goes to the edit buffer at once.
    EXPECT_EQ(SentSinceLast(), Messages{EditBufferDump(0)});
}

namespace {

// Types Text character by character, as a keyboard layout with every one of them would.
void Type(QWidget& Target, const QString& Text) {
    for (QChar Character : Text) {
        QKeyEvent Press(QEvent::KeyPress, 0, Qt::NoModifier, QString(Character));
        QCoreApplication::sendEvent(&Target, &Press);
    }
}

} // namespace

// The name goes into the current patch without its surrounding blanks; what a bank file could
// not hold is refused at the keyboard.
TEST_F(EditorStart, ThePatchNameFieldStoresTrimmedLatin1Text) {
    StartConnected();
    QLineEdit& Field = Row<XParamEdit>("Patch Name").TextField();
    Field.clear();
    Type(Field, QString::fromUtf8(" Größe Ω"));
    EXPECT_EQ(Form->Synthesizer->Patches[0].Name, QString::fromUtf8("Größe"));
    EXPECT_EQ(Field.text(), QString::fromUtf8(" Größe "));
    EXPECT_TRUE(Form->Modified());
    SentSinceLast();
    QTest::mouseClick(&Slot(0), Qt::LeftButton);
    EXPECT_EQ(Field.text(), QString::fromUtf8("Größe"));
    EXPECT_EQ(SentSinceLast().back(), EditBufferDump(0));
}
