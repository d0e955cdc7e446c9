/*
 * Loads the look settings from a file into the global LookSettings and derives the control sizes
 * from them. Each reader works over the current value, so a missing or unusable key keeps what was
 * there. The order matters: the section is chosen before its keys are read, and Scale is corrected
 * before the sizes are computed. ScaledSize uses the global Scale, so its result before loading
 * follows the built-in one.
 */
#include "interface/services/LookSettings.h"

#include "util/ExtendedProduct.h"
#include "util/NumberText.h"
#include "util/TPatchFile.h"

#include <cmath>
#include <limits>

TLookSettings LookSettings;

namespace {

// Each reader leaves Target alone when the key is missing or its value is of the wrong kind.
void ReadInteger(const TPatchFile& file, const char* key, std::int32_t& target) {
    // The number is parsed into a local, so a failed conversion cannot disturb target.
    QString text;
    std::int32_t value = 0;
    if (file.ReadStringValue(QString::fromLatin1(key), text) && TryStrToInt(text, value))
        target = value;
}

void ReadBoolean(const TPatchFile& file, const char* key, bool& target) {
    // Starting from the current value keeps it when ReadInteger changes nothing. Any nonzero
    // number counts as true, so 2 and -1 both do.
    std::int32_t value = target ? 1 : 0;
    ReadInteger(file, key, value);
    target = value != 0;
}

void ReadColor(const TPatchFile& file, const char* key, TColor& target) {
    // The casts to signed and back keep all 32 bits: a value of -1 becomes 0xFFFFFFFF.
    auto value = static_cast<std::int32_t>(target);
    ReadInteger(file, key, value);
    target = static_cast<TColor>(value);
}

// "nan", "inf" and values past the single-precision range do not convert to a usable float:
// a fine knob drag scaled by one would give infinite or NaN values.
void ReadFloat(const TPatchFile& file, const char* key, float& target) {
    QString text;
    double value = 0;
    if (!file.ReadStringValue(QString::fromLatin1(key), text) || !TryStrToFloat(text, value))
        return;
    // The range is checked on the double, because converting one beyond the float range is
    // undefined behavior.
    if (std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max())
        target = static_cast<float>(value);
}

void ReadModelFlags(TModelFlags& flags, TPatchFile& file) {
    file.Section = QStringLiteral("Editor");
    ReadBoolean(file, "Automation", flags.Automation);
    ReadBoolean(file, "EditAutomation", flags.EditAutomation);
    // While the constant is false, the flag is cleared whatever the file says, and
    // ExternalAutoFocus, which starts as true, is switched off with it below.
    if (ExternalControlAllowed)
        ReadBoolean(file, "ExternalControl", flags.ExternalControl);
    else
        flags.ExternalControl = false;
    if (flags.ExternalControl)
        ReadBoolean(file, "ExternalAutoFocus", LookSettings.ExternalAutoFocus);
    else
        LookSettings.ExternalAutoFocus = false;
}

void ReadEditorSection(TPatchFile& file) {
    TLookSettings& look = LookSettings;
    file.Section = QStringLiteral("Editor");
    ReadBoolean(file, "BottomButtons", look.BottomButtons);
    ReadBoolean(file, "ComboSort", look.ComboSort);
    ReadBoolean(file, "FlatSliders", look.FlatSliders);
    ReadInteger(file, "KnobSensitivity", look.KnobSensitivity);
    ReadInteger(file, "ScrollSensitivity", look.ScrollSensitivity);
    ReadBoolean(file, "LegacyTab", look.LegacyTab);
    ReadFloat(file, "Microscope", look.Microscope);
    ReadInteger(file, "Scale", look.Scale);
    ReadBoolean(file, "Shortcuts", look.Shortcuts);
    ReadBoolean(file, "TouchScreen", look.TouchScreen);
    ReadColor(file, "EditColor", look.EditColor);
    ReadColor(file, "FontColor", look.FontColor);
    ReadColor(file, "FrameColor", look.FrameColor);
    ReadColor(file, "KnobColor", look.KnobColor);
    ReadColor(file, "OverflowColor", look.OverflowColor);
    ReadColor(file, "SliderColor", look.SliderColor);
    ReadColor(file, "SectionColor", look.SectionColor);
    ReadColor(file, "HiddenColor", look.HiddenColor);
    ReadColor(file, "ValueColor", look.ValueColor);
    ReadColor(file, "WindowColor", look.WindowColor);
    ReadColor(file, "AuxColor1", look.AuxColor1);
    ReadColor(file, "AuxColor2", look.AuxColor2);
    ReadColor(file, "AuxColor3", look.AuxColor3);
    ReadColor(file, "AuxColor4", look.AuxColor4);
}

void CorrectScale() {
    // Afterwards Scale is at least 10: 0 or -5 becomes 100, 3 becomes 10, and 11 or more stays as
    // read.
    if (LookSettings.Scale < 1)
        LookSettings.Scale = 100;
    else if (LookSettings.Scale <= 10)
        LookSettings.Scale = 10;
}

void ComputeDerivedSizes() {
    TLookSettings& look = LookSettings;
    look.FontSize = ScaledSize(9);
    look.ButtonHeight = ScaledSize(16);
    look.ComboHeight = ScaledSize(16);
    look.SectionHeight = ScaledSize(16);
    look.SliderHeight = ScaledSize(16);
    look.EditWidth = ScaledSize(64);
    look.LabelWidth = ScaledSize(87);
    look.ColumnWidth = ScaledSize(151);
    // Integer division truncates: a column of 151 gives a half of 75 and a quarter of 37, so two
    // halves come out one short. Both fields are 0 until this has run.
    look.HalfColumnWidth = look.ColumnWidth / 2;
    look.QuarterColumnWidth = look.ColumnWidth / 4;
}

} // namespace

std::int32_t ScaledSize(std::int32_t n) {
    // A scale has no upper bound, but a size past 32 bits saturates instead of wrapping.
    using Limits = std::numeric_limits<std::int32_t>;
    // The result is held in 64 bits so that it can be clamped before the narrowing cast. Scale
    // 2000000000 with n 151 gives 3020000000, which is returned as 2147483647.
    const std::int64_t scaled = ExtendedProduct(LookSettings.Scale, 100, n);
    if (scaled > Limits::max())
        return Limits::max();
    if (scaled < Limits::min())
        return Limits::min();
    return static_cast<std::int32_t>(scaled);
}

void ReadLookSettings(TPatchFile& file, TModelFlags* flags) {
    file.Section = QStringLiteral("Engine");
    // Without flags the model's switches are not read, and ExternalAutoFocus keeps its value.
    if (flags != nullptr)
        ReadModelFlags(*flags, file);
    ReadEditorSection(file);
    CorrectScale();
    ComputeDerivedSizes();
}
