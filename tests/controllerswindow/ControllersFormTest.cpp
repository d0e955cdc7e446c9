/*
 * Drives the controllers window against a real XControllerMap, with file and yes/no dialogs
 * answered from scripted lists. Edits go in through the form's widgets and methods, and results
 * are read back from the map, the table cells and the callbacks the fixture records. Form and Map
 * share state: the form changes the map directly, but a map filled or changed from outside shows
 * in the table after the form reloads it.
 */
#include "controllers/ControllerText.h"
#include "controllers/XControllerMap.h"
#include "controllerswindow/TControllersForm.h"
#include "support/ScriptedModal.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int Registration = 0;
constexpr int Octave = 1;

class ControllersForm : public ::testing::Test {
protected:
    ControllersForm() {
        // Channels count from 0 here and from 1 on screen, so Channel 0 reads "21 on channel 1".
        // No Mode is given, and the row shows "absolute".
        Map.Assign({.Channel = 0, .Number = 21, .Byte = Registration, .LastValue = 99});
        Map.Assign({.Channel = 2, .Number = 22, .Byte = Octave, .Mode = XControllerMode::PickUp});
        Form.OnLearning = [this](bool learning) { LearningSeen.push_back(learning); };
        Form.OnChanged = [this] { ++Changes; };
        // Form was built while Map was still empty, so the two rows have to be loaded here.
        Form.ShowMap();
    }

    QString Text(int row, int column) const { return Form.Table().item(row, column)->text(); }

    ScriptedModal Modal;
    XControllerMap Map;
    // Declared after Map because it is built with it; reverse destruction then ends the form
    // first.
    TControllersForm Form{nullptr, Map};
    std::vector<bool> LearningSeen;
    int Changes = 0;
};

TEST_F(ControllersForm, ListsEveryMappingAndEditsIt) {
    ASSERT_EQ(Form.Table().rowCount(), 2);
    EXPECT_EQ(Text(0, 0), QStringLiteral("21 on channel 1"));
    EXPECT_EQ(Text(0, 1), QStringLiteral("Registration"));
    EXPECT_EQ(Text(0, 2), QStringLiteral("absolute"));
    EXPECT_EQ(Text(0, 3), QStringLiteral("99"));
    EXPECT_EQ(Text(1, 2), QStringLiteral("pick-up"));
    EXPECT_EQ(Text(1, 3), QStringLiteral("none yet"));

    Form.Table().selectRow(1);
    EXPECT_EQ(Form.ModeChoice().currentText(), QStringLiteral("pick-up"));
    Form.ModeChoice().setCurrentIndex(1);
    // Setting the index from code does not emit activated in Qt, so the signal that a user's pick
    // would send is emitted by hand.
    emit Form.ModeChoice().activated(1);
    EXPECT_EQ(Map.Mappings()[1].Mode, XControllerMode::RelativeOffset);

    Form.RemoveSelected();
    ASSERT_EQ(Map.Mappings().size(), 1u);
    EXPECT_EQ(Map.Mappings()[0].Byte, Registration);

    // The answers are used in order: the first ClearMap is refused and keeps the mapping, the
    // second is confirmed.
    Modal.YesNoAnswers = {false, true};
    Form.ClearMap();
    EXPECT_EQ(Map.Mappings().size(), 1u);
    Form.ClearMap();
    EXPECT_TRUE(Map.Empty());
    EXPECT_EQ(Form.Table().rowCount(), 0);
    // One change each for the new mode, the removal and the confirmed clear; the refused clear
    // reports nothing.
    EXPECT_EQ(Changes, 3);
}

TEST_F(ControllersForm, EscapeEndsLearningAndThenClosesTheWindow) {
    Form.show();
    QTest::mouseClick(&Form.LearnButton(), Qt::LeftButton);
    // The test plays the form's owner: the form only reports a wish to learn through OnLearning
    // and is told the resulting state through ShowLearning.
    Form.ShowLearning(true, Registration);
    EXPECT_TRUE(Form.Hint().text().contains(QStringLiteral("Learning for Registration")));
    QTest::keyClick(&Form, Qt::Key_Escape);
    EXPECT_TRUE(Form.isVisible());
    Form.ShowLearning(false, -1);
    QTest::keyClick(&Form, Qt::Key_Escape);
    EXPECT_FALSE(Form.isVisible());
    EXPECT_EQ(LearningSeen, (std::vector<bool>{true, false}));
}

TEST_F(ControllersForm, ALayoutTravelsThroughAFileAndABadFileChangesNothing) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("layout.txt"));
    Modal.SaveAnswers = {path};
    Form.ExportMap();
    // Taken before the map is cleared, as the reference for both the good and the bad import.
    const QString written = MapText(Map);

    Map.Clear();
    Modal.OpenAnswers = {path};
    Form.ImportMap();
    EXPECT_EQ(MapText(Map), written);
    EXPECT_EQ(Form.Table().rowCount(), 2);

    QFile bad(folder.filePath(QStringLiteral("bad.txt")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("1 21 Strings.Registration sideways\n");
    // Closing flushes the buffered text, so that ImportMap can read it.
    bad.close();
    Modal.OpenAnswers = {bad.fileName()};
    EXPECT_THROW(Form.ImportMap(), std::runtime_error);
    EXPECT_EQ(MapText(Map), written);
}

} // namespace
