/*
 * Checks the size, position, texts and answers of the progress box and the error boxes on a fake
 * screen of fixed size. The progress box is returned to the caller and inspected directly. An
 * error box is modal, so ScriptedModal takes the place of its event loop and hands the dialog to
 * OnErrorBox, where a test measures it or runs exec itself. The script has to be alive before
 * ShowError or ShowErrorOffering is called.
 */
#include "msgbox/TMsgBox.h"

#include "support/FakeScreen.h"
#include "support/ScriptedModal.h"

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
    // QFontMetrics has no default constructor, so it starts from the default font until the
    // label's own metrics replace it.
    QFontMetrics Metrics{QFont()};
    bool FixedSize = false;
};

TErrorBoxSeen ShowErrorAndLook(const QString& text) {
    ScriptedModal script;
    TErrorBoxSeen seen;
    // Values are copied out here because the box belongs to ShowError and is not to be touched
    // after that call returns.
    script.OnErrorBox = [&](QDialog& dialog) {
        auto& box = static_cast<TMsgBox&>(dialog);
        seen.Size = box.size();
        seen.Position = box.pos();
        seen.ButtonGeometry = box.OkButton()->geometry();
        seen.LabelGeometry = box.Label()->geometry();
        seen.LabelText = box.Label()->text();
        seen.Metrics = box.Label()->fontMetrics();
        seen.FixedSize = box.minimumSize() == box.maximumSize();
        EXPECT_EQ(box.windowTitle(), "Error");
    };
    ShowError(text);
    // One entry proves that one box was opened, and it holds the caller's text without the line
    // break that the label puts in front.
    EXPECT_EQ(script.ErrorBoxes, QStringList({text}));
    return seen;
}

} // namespace

class MsgBoxTest : public ::testing::Test {
protected:
    InstalledFakeScreen Fake{QRect(0, 0, 1600, 1000), QRect(0, 0, 1600, 960)};
};

TEST_F(MsgBoxTest, ProgressBoxShowsItsTextInAFixedCentredBox) {
    auto box = ShowProgress("Receiving Bank");
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->isModal());
    EXPECT_EQ(box->windowTitle(), "Receiving Bank");
    EXPECT_EQ(box->Label()->text(), "  Receiving Bank ...  ");
    EXPECT_EQ(box->size(), QSize(256, 128));
    // Centred on the whole screen, not on the 960-pixel area: (1600 - 256) / 2 = 672 and (1000 -
    // 128) / 2 = 436, where 960 would give 416.
    EXPECT_EQ(box->pos(), QPoint(672, 436));
    EXPECT_EQ(box->minimumSize(), box->maximumSize());
    EXPECT_EQ(box->OkButton(), nullptr);
}

TEST_F(MsgBoxTest, ALongProgressTextWidensTheBoxToTextPlusFrame) {
    const QString text(60, QLatin1Char('W'));
    auto box = ShowProgress(text);
    // The width is that of the decorated text, blanks and dots included, plus 2 pixels.
    const int needed = box->Label()->fontMetrics().horizontalAdvance("  " + text + " ...  ") + 2;
    ASSERT_GT(needed, 256);
    EXPECT_EQ(box->size(), QSize(needed, 128));
    EXPECT_EQ(box->pos().x(), (1600 - needed) / 2);
}

// The label spans the 318-pixel client area, which is wider than 304, so even a short text
// gets a box of 318 + 16 pixels.
TEST_F(MsgBoxTest, AShortErrorGetsTheLabelWidthRuleWithTheButtonCentredNearTheBottom) {
    const TErrorBoxSeen seen = ShowErrorAndLook("Invalid Patch: A1");
    EXPECT_EQ(seen.LabelText, "\nInvalid Patch: A1");
    EXPECT_EQ(seen.Size, QSize(334, 128));
    EXPECT_EQ(seen.Position, QPoint(633, 436));
    // The button is 80 by 24 and ends 12 pixels above the bottom: (334 - 80) / 2 = 127 and 128 -
    // 24 - 12 = 92.
    EXPECT_EQ(seen.ButtonGeometry, QRect(127, 92, 80, 24));
    EXPECT_EQ(seen.LabelGeometry, QRect(0, 0, 332, 85)) << "top-aligned over the full width";
    EXPECT_TRUE(seen.FixedSize);
}

TEST_F(MsgBoxTest, ALongErrorWidensTheBoxPastItsText) {
    const QString text(80, QLatin1Char('W'));
    const TErrorBoxSeen seen = ShowErrorAndLook(text);
    const int textWidth = seen.Metrics.horizontalAdvance(text);
    // Guards the premise: a text narrower than this would not exercise the rule for long texts.
    ASSERT_GT(textWidth, 304);
    EXPECT_EQ(seen.Size.width(), textWidth + 2 + 16);
    EXPECT_EQ(seen.ButtonGeometry.left(), (seen.Size.width() - 80) / 2);
}

TEST_F(MsgBoxTest, EachLineBreakAddsALineToTheHeightRule) {
    struct Case {
        QString Text;
        int Lines;
    };
    // Lines counts the empty first line of the label too, so three lines of text make 4. A "\r\n"
    // is one break, which makes the second text 8 + 1 = 9. With a font 14 pixels high they need 4
    // * 16 + 42 = 106 and 9 * 16 + 42 = 186 pixels, and the first is raised to 128.
    const Case cases[] = {
        {"first\rsecond\rthird", 4},
        {"a\r\nb\nc\rd\re\rf\rg\rh", 9},
    };
    for (const Case& each : cases) {
        const TErrorBoxSeen seen = ShowErrorAndLook(each.Text);
        const int needed = each.Lines * (seen.Metrics.height() + 2) + 2 + 40;
        EXPECT_EQ(seen.Size.height(), std::max(128, needed)) << each.Lines;
        EXPECT_EQ(seen.ButtonGeometry.top(), seen.Size.height() - 24 - 12);
        EXPECT_EQ(seen.LabelText.count('\n'), each.Lines - 1);
    }
    // Makes sure that the larger case really exceeds the minimum, since the comparison with max
    // above would also hold if neither did.
    EXPECT_GT(ShowErrorAndLook(cases[1].Text).Size.height(), 128);
}

TEST_F(MsgBoxTest, EnterAndEscapeCloseTheErrorBox) {
    for (const Qt::Key Key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        ScriptedModal script;
        std::optional<int> result;
        bool closedByKey = true;
        script.OnErrorBox = [&](QDialog& box) {
            // Queued before exec, because exec does not return until the box is closed; the key
            // arrives once its event loop runs.
            QTimer::singleShot(0, &box, [&box, Key] {
                QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &box;
                QTest::keyClick(target, Key);
            });
            // Keeps a box that ignores the key from blocking the test.
            QTimer::singleShot(0, &box, [&box, &closedByKey] {
                // A box that the key has closed is left alone, so its own result is kept. The -1
                // marks a box that had to be closed from here.
                if (!box.isVisible())
                    return;
                closedByKey = false;
                box.done(-1);
            });
            result = box.exec();
        };
        ShowError("Invalid Checksum: B2");
        EXPECT_TRUE(closedByKey) << Key;
        ASSERT_TRUE(result.has_value());
        EXPECT_NE(*result, -1) << Key;
    }
}

TEST_F(MsgBoxTest, AnOfferedSecondButtonAnswersWhetherItClosedTheBox) {
    struct Case {
        const char* Pressed;
        bool Expected;
    } cases[] = {{"OfferButton", true}, {"OK", false}, {nullptr, false}};
    for (const Case& each : cases) {
        ScriptedModal script;
        QRect okGeometry;
        QRect offerGeometry;
        script.OnErrorBox = [&](QDialog& box) {
            auto* offer = box.findChild<QPushButton*>("OfferButton");
            ASSERT_NE(offer, nullptr);
            EXPECT_EQ(offer->text(), "Check Connection");
            QPushButton* ok = static_cast<TMsgBox&>(box).OkButton();
            offerGeometry = offer->geometry();
            okGeometry = ok->geometry();
            // Returning without exec stands for a box that was never shown, which has to answer
            // false like OK does.
            if (each.Pressed == nullptr)
                return;
            QPushButton* pressed = QString(each.Pressed) == "OK" ? ok : offer;
            QTimer::singleShot(0, pressed, [pressed] { pressed->click(); });
            box.exec();
        };
        EXPECT_EQ(ShowErrorOffering("Invalid Patch: A1", "Check Connection"), each.Expected)
            << (each.Pressed ? each.Pressed : "not shown");
        EXPECT_LT(okGeometry.right(), offerGeometry.left()) << "the offer stands right of OK";
    }
}
