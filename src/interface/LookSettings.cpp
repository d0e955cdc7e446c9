/*
 * Fills the shared LookSettings from a settings file and derives the control sizes from its scale.
 * A key that is missing or unreadable leaves the present value standing, so the values held before
 * the call act as defaults. The readers look in whichever section File.Section names, which makes
 * the order of section changes and reads matter. The scale is corrected after reading and before
 * the sizes are computed, since ScaledSize uses it directly.
 */
#include "interface/LookSettings.h"

#include "editor/model/XSynthesizer.h"
#include "util/ExtendedProduct.h"
#include "util/NumberText.h"
#include "util/TPatchFile.h"

#include <cmath>
#include <limits>

TLookSettings LookSettings;

namespace {

// Each reader leaves Target alone when the key is missing or its value is of the wrong kind.
void ReadInteger(const TPatchFile& File, const char* Key, std::int32_t& Target) {
    QString Text;
    // Parsing goes into a local, so whatever a failed conversion leaves there never reaches
    // Target.
    std::int32_t Value = 0;
    if (File.ReadStringValue(QString::fromLatin1(Key), Text) && TryStrToInt(Text, Value))
        Target = Value;
}

void ReadBoolean(const TPatchFile& File, const char* Key, bool& Target) {
    // Starting from the present value lets a missing key pass through unchanged. Any number other
    // than 0 counts as true, so both 1 and -1 switch the flag on.
    std::int32_t Value = Target ? 1 : 0;
    ReadInteger(File, Key, Value);
    Target = Value != 0;
}

void ReadColor(const TPatchFile& File, const char* Key, TColor& Target) {
    // The colour travels through a signed 32-bit integer so that ReadInteger can be used; without
    // a readable key the same value is cast back.
    auto Value = static_cast<std::int32_t>(Target);
    ReadInteger(File, Key, Value);
    Target = static_cast<TColor>(Value);
}

// "nan", "inf" and values past the single-precision range do not convert to a usable float:
// a fine knob drag scaled by one would give infinite or NaN values.
void ReadFloat(const TPatchFile& File, const char* Key, float& Target) {
    QString Text;
    double Value = 0;
    if (!File.ReadStringValue(QString::fromLatin1(Key), Text) || !TryStrToFloat(Text, Value))
        return;
    if (std::isfinite(Value) && std::fabs(Value) <= std::numeric_limits<float>::max())
        Target = static_cast<float>(Value);
}

void ReadSynthesizerFlags(XSynthesizer& Synthesizer, TPatchFile& File) {
    // The caller has left the section at Engine, so it is switched here before the first read.
    File.Section = QStringLiteral("Editor");
    ReadBoolean(File, "Automation", Synthesizer.Automation);
    ReadBoolean(File, "EditAutomation", Synthesizer.EditAutomation);
    if (ExternalControlAllowed)
        ReadBoolean(File, "ExternalControl", Synthesizer.ExternalControl);
    else
        Synthesizer.ExternalControl = false;
    // This relies on ExternalControl having been settled just above. With external control off,
    // automatic focus is forced off too, whatever the file says.
    if (Synthesizer.ExternalControl)
        ReadBoolean(File, "ExternalAutoFocus", LookSettings.ExternalAutoFocus);
    else
        LookSettings.ExternalAutoFocus = false;
}

void ReadEditorSection(TPatchFile& File) {
    TLookSettings& Look = LookSettings;
    // Set again because ReadSynthesizerFlags is skipped when there is no synthesizer, and the
    // section would then still be Engine.
    File.Section = QStringLiteral("Editor");
    ReadBoolean(File, "BottomButtons", Look.BottomButtons);
    ReadBoolean(File, "ComboSort", Look.ComboSort);
    ReadBoolean(File, "FlatSliders", Look.FlatSliders);
    ReadInteger(File, "KnobSensitivity", Look.KnobSensitivity);
    ReadInteger(File, "ScrollSensitivity", Look.ScrollSensitivity);
    ReadBoolean(File, "LegacyParams", Look.LegacyParams);
    ReadBoolean(File, "LegacyTab", Look.LegacyTab);
    ReadBoolean(File, "LockRefresh", Look.LockRefresh);
    ReadFloat(File, "Microscope", Look.Microscope);
    ReadBoolean(File, "Randomizer", Look.Randomizer);
    ReadInteger(File, "Scale", Look.Scale);
    ReadBoolean(File, "Shortcuts", Look.Shortcuts);
    ReadBoolean(File, "TouchScreen", Look.TouchScreen);
    ReadColor(File, "EditColor", Look.EditColor);
    ReadColor(File, "FontColor", Look.FontColor);
    ReadColor(File, "FrameColor", Look.FrameColor);
    ReadColor(File, "KnobColor", Look.KnobColor);
    ReadColor(File, "OverflowColor", Look.OverflowColor);
    ReadColor(File, "SliderColor", Look.SliderColor);
    ReadColor(File, "SectionColor", Look.SectionColor);
    ReadColor(File, "HiddenColor", Look.HiddenColor);
    ReadColor(File, "ValueColor", Look.ValueColor);
    ReadColor(File, "WindowColor", Look.WindowColor);
    ReadColor(File, "AuxColor1", Look.AuxColor1);
    ReadColor(File, "AuxColor2", Look.AuxColor2);
    ReadColor(File, "AuxColor3", Look.AuxColor3);
    ReadColor(File, "AuxColor4", Look.AuxColor4);
}

// Zero and negative scales become 100, and 1 to 10 become 10, so 7 gives 10 while 11 and 250 stay
// as they are.
void CorrectScale() {
    if (LookSettings.Scale < 1)
        LookSettings.Scale = 100;
    else if (LookSettings.Scale <= 10)
        LookSettings.Scale = 10;
}

void ComputeDerivedSizes() {
    TLookSettings& Look = LookSettings;
    Look.FontSize = ScaledSize(9);
    Look.ButtonHeight = ScaledSize(16);
    Look.ComboHeight = ScaledSize(16);
    Look.SectionHeight = ScaledSize(16);
    Look.SliderHeight = ScaledSize(16);
    Look.EditWidth = ScaledSize(64);
    Look.LabelWidth = ScaledSize(87);
    Look.ColumnWidth = ScaledSize(151);
    // The parts come from the already scaled column and are rounded down: a ColumnWidth of 151
    // gives 75 and 37, so four quarters may fall a few pixels short of a column.
    Look.HalfColumnWidth = Look.ColumnWidth / 2;
    Look.QuarterColumnWidth = Look.ColumnWidth / 4;
}

} // namespace

std::int32_t ScaledSize(std::int32_t n) {
    // A scale has no upper bound, but a size past 32 bits saturates instead of wrapping.
    using Limits = std::numeric_limits<std::int32_t>;
    // The product is held in 64 bits so that the range checks see its real size before it is
    // narrowed.
    const std::int64_t Scaled = ExtendedProduct(LookSettings.Scale, 100, n);
    if (Scaled > Limits::max())
        return Limits::max();
    if (Scaled < Limits::min())
        return Limits::min();
    return static_cast<std::int32_t>(Scaled);
}

// Synthesizer may be null; its flags and ExternalAutoFocus are then left alone while the other
// settings are still read.
void ReadLookSettings(XSynthesizer* Synthesizer, TPatchFile& File) {
    File.Section = QStringLiteral("Engine");
    // This key belongs to Engine, so it is read before the calls below move the section on.
    ReadBoolean(File, "CPUOverload", LookSettings.CPUOverload);
    if (Synthesizer != nullptr)
        ReadSynthesizerFlags(*Synthesizer, File);
    ReadEditorSection(File);
    CorrectScale();
    ComputeDerivedSizes();
}
