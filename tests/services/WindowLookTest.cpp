/*
 * Applies the look to real widgets and checks the outcome in rendered pixels, fonts and palettes.
 * The fixture first puts distinctive colours and a font into the global LookSettings, because
 * ApplyWindowLook takes its values from there, and puts the old settings back afterwards. Colours
 * pass through one conversion before they are compared with pixels.
 */
#include "interface/services/LookSettings.h"
#include "interface/services/WindowLook.h"

#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// TColor keeps red in the lowest byte, so 0x302010 becomes red 0x10, green 0x20 and blue 0x30.
QColor Colour(TColor color) {
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

// A look whose colours all differ from the built-in ones and from each other, so that a pixel
// tells which setting painted it.
class WindowLookTest : public ::testing::Test {
protected:
    void SetUp() override {
        Saved = LookSettings;
        LookSettings.WindowColor = 0x302010;
        LookSettings.FontColor = 0x40C0E0;
        LookSettings.ValueColor = 0x10E0F0;
        LookSettings.EditColor = 0xF0A010;
        LookSettings.FrameColor = 0x808000;
        LookSettings.FontName = QStringLiteral("DejaVu Sans");
        LookSettings.FontSize = 11;
    }
    void TearDown() override { LookSettings = Saved; }

    TLookSettings Saved;
};

// Only exact matches count, so the blended edges of smoothed text are left out. The tests draw
// wide or heavy characters to get some pixels of the pure colour.
int CountPixels(const QImage& image, QColor colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour ? 1 : 0;
    return count;
}

} // namespace

TEST_F(WindowLookTest, AWindowWithATableAndAFieldWearsTheLookFilesColoursAndFont) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(QStringLiteral("8888"), &window);
    auto* table = new QTableWidget(3, 2, &window);
    table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("WWWW WWWW")));
    layout->addWidget(field);
    layout->addWidget(table);
    window.resize(300, 200);
    ApplyWindowLook(window);

    EXPECT_EQ(table->font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(table->font().pointSize(), 11);
    EXPECT_TRUE(field->font().bold());
    // Grabbing renders the window without showing it. The pixel at x = 2 lies in the layout's left
    // margin, where only the window's own ground is drawn.
    const QImage shot = window.grab().toImage();
    EXPECT_EQ(shot.pixelColor(2, shot.height() / 2), Colour(LookSettings.WindowColor));
    const QImage cells = table->viewport()->grab().toImage();
    // The bottom right corner is far from the only entry, at row 0 and column 0, so no text can
    // cover it.
    EXPECT_EQ(cells.pixelColor(cells.width() - 2, cells.height() - 2),
              Colour(LookSettings.WindowColor));
    EXPECT_GT(CountPixels(cells, Colour(LookSettings.ValueColor)), 0) << "entries in ValueColor";
    EXPECT_GT(CountPixels(field->grab().toImage(), Colour(LookSettings.EditColor)), 0)
        << "typed text in EditColor";
    EXPECT_EQ(table->palette().color(QPalette::Highlight), Colour(LookSettings.FrameColor));
    const QImage header = table->horizontalHeader()->grab().toImage();
    EXPECT_EQ(header.pixelColor(2, header.height() / 2), Colour(LookSettings.WindowColor));
}

TEST_F(WindowLookTest, AMenuHasTheLooksGroundAndTextAndAFieldMadeLaterInheritsTheGround) {
    QMenu menu;
    menu.addAction(QStringLiteral("MMMM MMMM"));
    ApplyWindowLook(menu);
    menu.adjustSize();
    const QImage shot = menu.grab().toImage();
    // The ground must fill more than half of the menu, which a mere border in that colour would
    // not.
    EXPECT_GT(CountPixels(shot, Colour(LookSettings.WindowColor)), shot.width() * shot.height() / 2);
    EXPECT_GT(CountPixels(shot, Colour(LookSettings.FontColor)), 0);

    QWidget window;
    ApplyWindowLook(window);
    // The table is created after the look was applied, so its Base colour has to come from the
    // parent window.
    auto* later = new QTableWidget(1, 1, &window);
    EXPECT_EQ(later->palette().color(QPalette::Base), Colour(LookSettings.WindowColor));
}
