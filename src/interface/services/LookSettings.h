#pragma once

#include <QString>
#include <cstdint>

class TPatchFile;

// Colours are 0x00BBGGRR: red in the low byte.
using TColor = std::uint32_t;

// Colours, sizes and behaviour switches of every control. Built-in values at process start, read
// once from the look-and-feel file while the editor window is built, and read-only afterwards.
// Only the window thread touches them.
struct TLookSettings {
    bool ExternalAutoFocus = true;
    bool BottomButtons = false;
    bool ComboSort = false;
    bool FlatSliders = false;
    std::int32_t KnobSensitivity = 500;
    std::int32_t ScrollSensitivity = 10;
    bool LegacyTab = false;
    float Microscope = 0.01f;
    std::int32_t Scale = 100;
    bool Shortcuts = false;
    bool TouchScreen = false;

    TColor EditColor = 0x22D6F6;
    TColor FontColor = 0x12EA40;
    TColor FrameColor = 0x909090;
    TColor KnobColor = 0xC02080;
    TColor OverflowColor = 0x0000FF;
    TColor SliderColor = 0xFF4040;
    TColor SectionColor = 0x12EA40;
    TColor HiddenColor = 0x22D6F6;
    TColor ValueColor = 0x22D6F6;
    TColor WindowColor = 0x202020;
    TColor AuxColor1 = 0;
    TColor AuxColor2 = 0;
    TColor AuxColor3 = 0;
    TColor AuxColor4 = 0;

    QString FontName = QStringLiteral("Arial");
    std::int32_t FontSize = 9;
    std::int32_t ButtonHeight = 16;
    std::int32_t ComboHeight = 16;
    std::int32_t SectionHeight = 16;
    std::int32_t SliderHeight = 16;
    std::int32_t EditWidth = 64;
    std::int32_t LabelWidth = 87;
    std::int32_t ColumnWidth = 151;
    std::int32_t HalfColumnWidth = 0;
    std::int32_t QuarterColumnWidth = 0;
};

extern TLookSettings LookSettings;

// Gates the "ExternalControl" key; set nowhere in this program.
inline constexpr bool ExternalControlAllowed = false;

// n scaled by Scale percent, truncated toward zero. The quotient and the product are rounded
// in a 64-bit mantissa, so a decimal whole number can come out one lower (Scale 53 gives 52
// for 100), which the layouts have always had. Computed in integers, the same on every CPU.
std::int32_t ScaledSize(std::int32_t n);

// The three switches of the "Editor" section that belong to the edited model, not to the look.
struct TModelFlags {
    bool Automation = false;
    bool EditAutomation = false;
    bool ExternalControl = false;
};

// Reads the file's "Engine" and "Editor" sections into LookSettings and, when flags is given,
// into the model's three flags (a missing key leaves a flag as it was); then corrects Scale and
// computes the derived sizes.
void ReadLookSettings(TPatchFile& file, TModelFlags* flags);
