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
        map.Assign({.Channel = 0, .Number = 21, .Byte = Registration, .LastValue = 99});
        map.Assign({.Channel = 2, .Number = 22, .Byte = Octave, .Mode = XControllerMode::PickUp});
        form.OnLearning = [this](bool learning) { learningSeen.push_back(learning); };
        form.OnChanged = [this] { ++changes; };
        form.ShowMap();
    }

    QString Text(int row, int column) const { return form.Table().item(row, column)->text(); }

    ScriptedModal modal;
    XControllerMap map;
    TControllersForm form{nullptr, map};
    std::vector<bool> learningSeen;
    int changes = 0;
};

TEST_F(ControllersForm, ListsEveryMappingAndEditsIt) {
    ASSERT_EQ(form.Table().rowCount(), 2);
    EXPECT_EQ(Text(0, 0), QStringLiteral("21 on channel 1"));
    EXPECT_EQ(Text(0, 1), QStringLiteral("Registration"));
    EXPECT_EQ(Text(0, 2), QStringLiteral("absolute"));
    EXPECT_EQ(Text(0, 3), QStringLiteral("99"));
    EXPECT_EQ(Text(1, 2), QStringLiteral("pick-up"));
    EXPECT_EQ(Text(1, 3), QStringLiteral("none yet"));

    form.Table().selectRow(1);
    EXPECT_EQ(form.ModeChoice().currentText(), QStringLiteral("pick-up"));
    form.ModeChoice().setCurrentIndex(1);
    emit form.ModeChoice().activated(1);
    EXPECT_EQ(map.Mappings()[1].Mode, XControllerMode::RelativeOffset);

    form.RemoveSelected();
    ASSERT_EQ(map.Mappings().size(), 1u);
    EXPECT_EQ(map.Mappings()[0].Byte, Registration);

    modal.YesNoAnswers = {false, true};
    form.ClearMap();
    EXPECT_EQ(map.Mappings().size(), 1u);
    form.ClearMap();
    EXPECT_TRUE(map.Empty());
    EXPECT_EQ(form.Table().rowCount(), 0);
    EXPECT_EQ(changes, 3);
}

TEST_F(ControllersForm, EscapeEndsLearningAndThenClosesTheWindow) {
    form.show();
    QTest::mouseClick(&form.LearnButton(), Qt::LeftButton);
    form.ShowLearning(true, Registration);
    EXPECT_TRUE(form.Hint().text().contains(QStringLiteral("Learning for Registration")));
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    form.ShowLearning(false, -1);
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(learningSeen, (std::vector<bool>{true, false}));
}

TEST_F(ControllersForm, ALayoutTravelsThroughAFileAndABadFileChangesNothing) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("layout.txt"));
    modal.SaveAnswers = {path};
    form.ExportMap();
    const QString written = MapText(map);

    map.Clear();
    modal.OpenAnswers = {path};
    form.ImportMap();
    EXPECT_EQ(MapText(map), written);
    EXPECT_EQ(form.Table().rowCount(), 2);

    QFile bad(folder.filePath(QStringLiteral("bad.txt")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("1 21 Strings.Registration sideways\n");
    bad.close();
    modal.OpenAnswers = {bad.fileName()};
    EXPECT_THROW(form.ImportMap(), std::runtime_error);
    EXPECT_EQ(MapText(map), written);
}

} // namespace
