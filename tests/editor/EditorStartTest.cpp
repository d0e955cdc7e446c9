#include "EditorTestRig.h"
#include "interface/controls/XButton.h"
#include "interface/controls/XLabel.h"
#include "interface/services/LookSettings.h"
#include "midi/MidiSystemChoice.h"
#include "model/ParameterTable.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

using EditorStart = EditorRig;

TEST_F(EditorStart, AStoredOutputGetsProgramChangeZeroAndTheA1DumpAndNothingElse) {
    StartConnected();
    EXPECT_EQ(SentSinceLast(), (Messages{ProgramChange(0), EditBufferDump(0)}));
    EXPECT_TRUE(Dialogs.OpenRequests.empty());
    EXPECT_EQ(Title(), "bank.cvb");
    EXPECT_EQ(Form->Synthesizer().Patches[5].Name, "Cellos");
}

TEST_F(EditorStart, LaysOutTheStripAndTheColumnsAtTheDefaultScale) {
    StartConnected();
    EXPECT_EQ(Form->width(), 624);
    for (int index = 0; index < PatchCount; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(Slot(index).geometry(), QRect(1 + 52 * index, 2, 50, 17));
        EXPECT_EQ(Slot(index).Caption, SlotName(index));
        EXPECT_EQ(Slot(index).Active, index == 0);
    }
    // The switch stands in the right half of the "Strings" title's row.
    auto& strings = dynamic_cast<XSection&>(*Form->Binders()[0]);
    EXPECT_EQ(strings.width(), 75);
    EXPECT_EQ(EnsembleSwitch().geometry().topLeft(), QPoint(4 + 151 - 75, 4));

    ASSERT_EQ(Form->ActionButtons().size(), 9u);
    const QStringList captions = {"Load Bank",         "Save Bank",     "Receive Bank",
                                  "Send Bank",         "Receive Patch", "Send Patch",
                                  "Import Patch/Bank", "Export Bank",   "Export Patch"};
    for (int index = 0; index < 9; ++index) {
        const XButton& button = *Form->ActionButtons()[index];
        EXPECT_EQ(button.Caption, captions[index]);
        EXPECT_EQ(button.geometry(), QRect(3 * 155 + 4, 4 + 18 + 18 * index, 151, 16));
        EXPECT_TRUE(button.Active);
    }
    EXPECT_FALSE(Form->CreditLine()->Caption.isEmpty());
    EXPECT_EQ(Form->height(),
              Form->PagePanel()->height() + Form->CreditLine()->geometry().bottom() + 1 + 3);
}

// Every row of the table becomes one registered row with the table's controller number, so an
// incoming control change reaches exactly the rows the table names.
TEST_F(EditorStart, BuildsOneRowPerTableEntryWithItsControllerNumber) {
    StartConnected();
    const auto table = ParameterTable();
    ASSERT_EQ(Form->Binders().size(), table.size());
    for (std::size_t index = 0; index < table.size(); ++index) {
        SCOPED_TRACE(table[index].Label);
        auto* binder = dynamic_cast<IBinder*>(Form->Binders()[index]);
        EXPECT_EQ(binder == nullptr, table[index].Kind == XRowKind::Section);
        if (!binder)
            continue;
        const bool text = table[index].Kind == XRowKind::Text;
        EXPECT_EQ(binder->GetControllerNumber(), text ? 0 : table[index].ControllerNumber);
    }
    // The bank title is the last row, kept in the base window's title slot.
    EXPECT_EQ(Form->Binders().back(), Form->BankTitle());
}

// A right-click reset goes to these values, which are not always the fresh patch's.
TEST_F(EditorStart, RowsResetToTheirOwnValues) {
    StartConnected();
    const struct {
        const char* Knob;
        float Reset;
    } knobs[] = {{"Balance", 64}, {"SplitKey", 60}, {"Registration", 0}, {"SysEx Delay", 100}};
    for (const auto& each : knobs)
        EXPECT_EQ(Row<XParamSlider>(each.Knob).ResetValue, each.Reset) << each.Knob;
    const struct {
        const char* List;
        std::int32_t Reset;
    } lists[] = {{"Split", 0}, {"Ensemble", 1}, {"Envelope", 1}, {"MIDI Output", 0}};
    for (const auto& each : lists)
        EXPECT_EQ(Row<XParamCombo>(each.List).ResetValue, each.Reset) << each.List;
}

TEST_F(EditorStart, FirstStartAsksForABankBeforeTheWindowAndCancellingKeepsTheDefaults) {
    Store("MIDI", "Output", "Synth");
    Start();
    ASSERT_EQ(Dialogs.OpenRequests.size(), 1u);
    const TFileRequest& asked = Dialogs.OpenRequests[0];
    EXPECT_EQ(asked.Title, "Load Bank");
    EXPECT_EQ(asked.DefaultExt, "cvb");
    EXPECT_TRUE(asked.Filter.startsWith(
        "Corvanel Bank Files (*.cvb)|*.cvb|Quillvane Patch Files (*.qv)|*.qv|All Files"));
    EXPECT_EQ(asked.FileName, QDir::homePath() + "/") << "the home folder, not the working one";
    EXPECT_FALSE(Form->isVisible());
    EXPECT_TRUE(Title().isEmpty());
    EXPECT_EQ(Form->CurrentIndex(), 0);
    EXPECT_EQ(Form->Synthesizer().Patches[5].Name, "B2");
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
    const QString other = WriteBank("other.cvb");
    Dialogs.OpenAnswers = {other};
    SentSinceLast();
    QTest::mouseClick(Form->BankTitle(), Qt::LeftButton);
    ASSERT_EQ(Dialogs.OpenRequests.size(), 1u);
    EXPECT_EQ(Dialogs.OpenRequests[0].FileName, Folder.filePath("bank.cvb"));
    EXPECT_EQ(Title(), "other.cvb");
    // A bank loaded by a click goes to the edit buffer at once.
    EXPECT_EQ(SentSinceLast(), Messages{EditBufferDump(0)});
}

namespace {

// Types Text character by character, as a keyboard layout with every one of them would.
void Type(QWidget& target, const QString& text) {
    for (QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QCoreApplication::sendEvent(&target, &press);
    }
}

} // namespace

// The name goes into the current patch without its surrounding blanks; what a bank file could
// not hold is refused at the keyboard.
TEST_F(EditorStart, ThePatchNameFieldStoresTrimmedLatin1Text) {
    StartConnected();
    QLineEdit& field = Row<XParamEdit>("Patch Name").TextField();
    field.clear();
    Type(field, QString::fromUtf8(" Größe Ω"));
    EXPECT_EQ(Form->Synthesizer().Patches[0].Name, QString::fromUtf8("Größe"));
    EXPECT_EQ(field.text(), QString::fromUtf8(" Größe "));
    EXPECT_TRUE(Form->Modified());
    SentSinceLast();
    QTest::mouseClick(&Slot(0), Qt::LeftButton);
    EXPECT_EQ(field.text(), QString::fromUtf8("Größe"));
    EXPECT_EQ(SentSinceLast().back(), EditBufferDump(0));
}

// The look file's window colour is for the controls; the page under them (the box of rows and
// the credit line) keeps the window's own colour, as the panels do.
TEST_F(EditorStart, TheLookFilesWindowColourReachesOnlyTheControls) {
    const TLookSettings savedLook = LookSettings;
    const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + "/Quillvane";
    QDir().mkpath(folder);
    QFile look(folder + "/Corvanel.ini");
    ASSERT_TRUE(look.open(QIODevice::WriteOnly));
    look.write("[Editor]\r\nWindowColor=$000080\r\n");
    look.close();
    StartConnected();
    look.remove();
    LookSettings = savedLook;

    const QImage image = Form->grab().toImage();
    const QColor window = Form->palette().color(QPalette::Window);
    EXPECT_EQ(window, QColor(32, 32, 32));
    const auto at = [&](const QWidget& widget, QPoint point) {
        return image.pixelColor(widget.mapTo(Form.get(), point));
    };
    EXPECT_EQ(at(*Form->PageBox(), QPoint(1, 1)), window) << "left of the first column";
    EXPECT_EQ(at(*Form->CreditLine(), QPoint(1, 1)), window) << "left of the credit text";
    EXPECT_EQ(at(Slot(1), QPoint(2, 2)), QColor(128, 0, 0)) << "inside an idle slot button";
}

// Without a MIDI system the editor says once why, and what starts one, and then works on files.
TEST_F(EditorStart, WithoutAMidiSystemSaysSoOnceAndStartsAllTheSame) {
    setenv("CORVANEL_MIDI_API", "pulse", 1);
    FormService = ChooseMidiService().Service;
    unsetenv("CORVANEL_MIDI_API");
    StartConnected();
    const QStringList shown = Dialogs.ErrorBoxes + Dialogs.Messages;
    ASSERT_EQ(shown.size(), 1) << shown.join("\n").toStdString();
    EXPECT_TRUE(shown[0].contains("alsa, jack and none"));
    EXPECT_EQ(Form->Synthesizer().Patches[5].Name, "Cellos");
}
