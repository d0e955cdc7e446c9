/*
 * Turns the global LookSettings into a palette, a font and a style sheet and puts them on a
 * window. ApplyWindowLook drives the rest: palette and font go on the window itself, from where Qt
 * hands them down to its children, then menus and headers get a style sheet and input fields a
 * palette of their own. The settings are read at each call, so a changed look reaches a window
 * only when it is applied again.
 */
#include "interface/services/WindowLook.h"

#include "interface/services/LookSettings.h"

#include <QAbstractSpinBox>
#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QList>
#include <QMenu>
#include <QLineEdit>
#include <QPalette>
#include <QString>
#include <QWidget>

namespace {

// TColor holds red in its lowest byte and blue in the third: 0xFF8000 becomes red 0, green 128,
// blue 255. Bits above the third byte are ignored.
QColor Colour(TColor color) {
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

// Without a group argument, setColor writes the active, inactive and disabled groups together, so
// it also replaces a colour set earlier for just one of them.
void SetAllGroups(QPalette& palette, QPalette::ColorRole role, TColor color) {
    palette.setColor(role, Colour(color));
}

// Starts from the field's present palette so that only the typed text changes. The disabled group
// is left alone and keeps the FrameColor from LookPalette, which is why the window's palette has
// to be set first.
void GiveEditColor(QWidget& field) {
    QPalette palette = field.palette();
    palette.setColor(QPalette::Active, QPalette::Text, Colour(LookSettings.EditColor));
    palette.setColor(QPalette::Inactive, QPalette::Text, Colour(LookSettings.EditColor));
    field.setPalette(palette);
}

QString Css(TColor color) {
    return Colour(color).name();
}

// Qt's own style paints menus and header sections in shades of the palette's colours; the sheet
// gives them the look's colours exactly.
QString LookStyleSheet() {
    const QString ground = Css(LookSettings.WindowColor);
    const QString text = Css(LookSettings.FontColor);
    const QString frame = Css(LookSettings.FrameColor);
    // %1 is the ground, %2 the text and %3 the frame. A selected menu item uses %3 as ground and
    // %1 as text, the same pair LookPalette gives to Highlight and HighlightedText.
    return QStringLiteral("QMenu { background-color: %1; color: %2; border: 1px solid %3; }"
                          "QMenu::item { padding: 3px 20px 3px 12px; }"
                          "QMenu::item:selected { background-color: %3; color: %1; }"
                          "QMenu::item:disabled { color: %3; }"
                          "QMenu::separator { height: 1px; background-color: %3; margin: 3px 6px; }"
                          "QHeaderView::section { background-color: %1; color: %2;"
                          " border: 0px; border-right: 1px solid %3; border-bottom: 1px solid %3;"
                          " padding: 2px 4px; }"
                          "QToolTip { background-color: %1; color: %2; border: 1px solid %3; }")
        .arg(ground, text, frame);
}

// findChildren searches every level below the widget but leaves out the widget itself, so a menu
// or header passed in directly is added first.
QList<QWidget*> PartsWithOwnShades(QWidget& widget) {
    QList<QWidget*> parts;
    if (qobject_cast<QMenu*>(&widget) || qobject_cast<QHeaderView*>(&widget))
        parts << &widget;
    for (QMenu* menu : widget.findChildren<QMenu*>())
        parts << menu;
    for (QHeaderView* header : widget.findChildren<QHeaderView*>())
        parts << header;
    return parts;
}

} // namespace

QPalette LookPalette() {
    QPalette palette;
    for (QPalette::ColorRole ground : {QPalette::Window, QPalette::Base, QPalette::AlternateBase,
                                       QPalette::Button, QPalette::ToolTipBase})
        SetAllGroups(palette, ground, LookSettings.WindowColor);
    for (QPalette::ColorRole text :
         {QPalette::WindowText, QPalette::ButtonText, QPalette::ToolTipText, QPalette::BrightText})
        SetAllGroups(palette, text, LookSettings.FontColor);
    // Lists and tables draw their entries with this role; GiveEditColor overrides it for input
    // fields.
    SetAllGroups(palette, QPalette::Text, LookSettings.ValueColor);
    for (QPalette::ColorRole frame : {QPalette::Light, QPalette::Midlight, QPalette::Mid,
                                      QPalette::Dark, QPalette::Shadow, QPalette::PlaceholderText})
        SetAllGroups(palette, frame, LookSettings.FrameColor);
    SetAllGroups(palette, QPalette::Highlight, LookSettings.FrameColor);
    SetAllGroups(palette, QPalette::HighlightedText, LookSettings.WindowColor);
    SetAllGroups(palette, QPalette::Link, LookSettings.ValueColor);
    SetAllGroups(palette, QPalette::LinkVisited, LookSettings.ValueColor);
    // This has to come after the calls above, which write all groups and would overwrite the
    // disabled colours.
    for (QPalette::ColorRole text :
         {QPalette::WindowText, QPalette::ButtonText, QPalette::Text, QPalette::HighlightedText})
        palette.setColor(QPalette::Disabled, text, Colour(LookSettings.FrameColor));
    // Disabled selected text is in FrameColor, so it would vanish on the usual FrameColor
    // highlight.
    palette.setColor(QPalette::Disabled, QPalette::Highlight, Colour(LookSettings.WindowColor));
    return palette;
}

QFont LookWindowFont() {
    QFont font(LookSettings.FontName);
    // Qt rejects a point size of zero or less, so such a setting becomes 1.
    font.setPointSize(LookSettings.FontSize > 0 ? LookSettings.FontSize : 1);
    font.setBold(true);
    return font;
}

void ApplyWindowLook(QWidget& widget) {
    widget.setPalette(LookPalette());
    widget.setFont(LookWindowFont());
    widget.setAutoFillBackground(true);
    // A sheet on the whole window would take over the palette of everything in it.
    for (QWidget* part : PartsWithOwnShades(widget))
        part->setStyleSheet(LookStyleSheet());
    for (QLineEdit* field : widget.findChildren<QLineEdit*>())
        GiveEditColor(*field);
    for (QAbstractSpinBox* box : widget.findChildren<QAbstractSpinBox*>())
        GiveEditColor(*box);
}
