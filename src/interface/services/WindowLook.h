#pragma once

class QFont;
class QPalette;
class QWidget;

// The look file's colours and font for the program's own windows beyond the main one: a
// top-level window, a menu, a table and what they hold. Background WindowColor; text FontColor,
// the entries of lists and tables ValueColor, typed text EditColor; frames, disabled text and
// the selection's ground FrameColor, with the selected text in WindowColor; the face FontName at
// FontSize points, bold as the buttons are; menus,
// header sections and tool tips take the colours exactly, with a frame in FrameColor. Message boxes and file dialogs keep the system's
// look and are not given it.

// The palette described above.
QPalette LookPalette();
// FontName at FontSize points, bold.
QFont LookWindowFont();
// Gives Widget and everything it holds (now and later) the palette and the font; the text
// fields and number boxes it holds now also get EditColor for their typed text, its menus and
// header sections the exact colours. Run it once the
// window's children are made.
void ApplyWindowLook(QWidget& widget);
