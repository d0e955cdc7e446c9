#include "msgbox/TMsgBox.h"

#include "interface/FakeScreen.h"
#include "interface/ScriptedModal.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The error box as ShowError hands it to the modal seam, measured there.
struct TErrorBoxSeen {
    QSize Size;
    QPoint Position;
    QRect ButtonGeometry;
    QRect LabelGeometry;
    QString LabelText;
    QFontMetrics Metrics{QFont()};
    bool FixedSize = false;
};

TErrorBoxSeen ShowErrorAndLook(const QString& Text) {
    ScriptedModal Script;
    TErrorBoxSeen Seen;
    Script.OnErrorBox = [&](QDialog& Dialog) {
        auto& Box = static_cast<TMsgBox&>(Dialog);
        Seen.Size = Box.size();
        Seen.Position = Box.pos();
        Seen.ButtonGeometry = Box.Button->geometry();
        Seen.LabelGeometry = Box.Label->geometry();
        Seen.LabelText = Box.Label->text();
        Seen.Metrics = Box.Label->fontMetrics();
        Seen.FixedSize = Box.minimumSize() == Box.maximumSize();
        EXPECT_EQ(Box.windowTitle(), "Error");
    };
    ShowError(Text);
    EXPECT_EQ(Script.ErrorBoxes, QStringList({Text}));
    return Seen;
}

} // namespace

class MsgBoxTest : public ::testing::Test {
protected:
    InstalledFakeScreen Fake{QRect(0, 0, 1600, 1000), QRect(0, 0, 1600, 960)};
};

TEST_F(MsgBoxTest, ProgressBoxShowsItsTextInAFixedCentredBox) {
    auto Box = ShowProgress("Receiving Bank");
    EXPECT_TRUE(Box->isVisible());
    EXPECT_FALSE(Box->isModal());
    EXPECT_EQ(Box->windowTitle(), "Executing");
    EXPECT_EQ(Box->Label->text(), "  Receiving Bank ...  ");
    EXPECT_EQ(Box->size(), QSize(256, 128));
    EXPECT_EQ(Box->pos(), QPoint(672, 436));
    EXPECT_EQ(Box->minimumSize(), Box->maximumSize());
    EXPECT_EQ(Box->Button, nullptr);
}

TEST_F(MsgBoxTest, ALongProgressTextWidensTheBoxToTextPlusFrame) {
    const QString Text(60, QLatin1Char('W'));
    auto Box = ShowProgress(Text);
    const int Needed = Box->Label->fontMetrics().horizontalAdvance("  " + Text + " ...  ") + 2;
    ASSERT_GT(Needed, 256);
    EXPECT_EQ(Box->size(), QSize(Needed, 128));
    EXPECT_EQ(Box->pos().x(), (1600 - Needed) / 2);
}

// The label spans the 318-pixel client area, which is wider than 304, so even a short text
// gets a box of 318 + 16 pixels.
TEST_F(MsgBoxTest, AShortErrorGetsTheLabelWidthRuleWithTheButtonCentredNearTheBottom) {
    const TErrorBoxSeen Seen = ShowErrorAndLook("Invalid Patch: A1");
    EXPECT_EQ(Seen.LabelText, "\nInvalid Patch: A1");
    EXPECT_EQ(Seen.Size, QSize(334, 128));
    EXPECT_EQ(Seen.Position, QPoint(633, 436));
    EXPECT_EQ(Seen.ButtonGeometry, QRect(127, 92, 80, 24));
    EXPECT_EQ(Seen.LabelGeometry, QRect(0, 0, 332, 85)) << "top-aligned over the full width";
    EXPECT_TRUE(Seen.FixedSize);
}

TEST_F(MsgBoxTest, ALongErrorWidensTheBoxPastItsText) {
    const QString Text(80, QLatin1Char('W'));
    const TErrorBoxSeen Seen = ShowErrorAndLook(Text);
    const int TextWidth = Seen.Metrics.horizontalAdvance(Text);
    ASSERT_GT(TextWidth, 304);
    EXPECT_EQ(Seen.Size.width(), TextWidth + 2 + 16);
    EXPECT_EQ(Seen.ButtonGeometry.left(), (Seen.Size.width() - 80) / 2);
}

TEST_F(MsgBoxTest, EachLineBreakAddsALineToTheHeightRule) {
    struct Case {
        QString Text;
        int Lines;
    };
    const Case Cases[] = {
        {"first\rsecond\rthird", 4},
        {"a\r\nb\nc\rd\re\rf\rg\rh", 9},
    };
    for (const Case& Each : Cases) {
        const TErrorBoxSeen Seen = ShowErrorAndLook(Each.Text);
        const int Needed = Each.Lines * (Seen.Metrics.height() + 2) + 2 + 40;
        EXPECT_EQ(Seen.Size.height(), std::max(128, Needed)) << Each.Lines;
        EXPECT_EQ(Seen.ButtonGeometry.top(), Seen.Size.height() - 24 - 12);
        EXPECT_EQ(Seen.LabelText.count('\n'), Each.Lines - 1);
    }
    EXPECT_GT(ShowErrorAndLook(Cases[1].Text).Size.height(), 128);
}

TEST_F(MsgBoxTest, EnterAndEscapeCloseTheErrorBox) {
    for (const Qt::Key Key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        ScriptedModal Script;
        std::optional<int> Result;
        bool ClosedByKey = true;
        Script.OnErrorBox = [&](QDialog& Box) {
            QTimer::singleShot(0, &Box, [&Box, Key] {
                QWidget* Target = QApplication::focusWidget() ? QApplication::focusWidget() : &Box;
                QTest::keyClick(Target, Key);
            });
            // Keeps a box that ignores the key from blocking the test.
            QTimer::singleShot(0, &Box, [&Box, &ClosedByKey] {
                if (!Box.isVisible())
                    return;
                ClosedByKey = false;
                Box.done(-1);
            });
            Result = Box.exec();
        };
        ShowError("Invalid Checksum: B2");
        EXPECT_TRUE(ClosedByKey) << Key;
        ASSERT_TRUE(Result.has_value());
        EXPECT_NE(*Result, -1) << Key;
    }
}
