// The number field's paste filter and ParseValue on any text. A paste leaves only characters a
// number can hold, and a number read from any text is whole and inside Min..Max, or the text
// raises the conversion error.

#include "FuzzInput.h"
#include "interface/controls/XEdit.h"

#include <QApplication>
#include <QClipboard>
#include <cmath>
#include <stdexcept>

namespace {

XEdit* Edit = nullptr;

bool NumberCharacter(QChar Character, bool Signed) {
    return (Character >= u'0' && Character <= u'9') || (Character >= u'a' && Character <= u'f') ||
           (Character >= u'A' && Character <= u'F') || Character == u'$' ||
           (Signed && Character == u'-');
}

bool OnlyNumberCharacters(const QString& Text, bool Signed) {
    return std::all_of(Text.begin(), Text.end(),
                       [Signed](QChar Character) { return NumberCharacter(Character, Signed); });
}

// Parses what the field holds; true when it read as a number within the range.
void CheckParse(bool MustBeInRange) {
    float Value = 0;
    try {
        Value = Edit->ParseValue();
    } catch (const std::runtime_error&) {
        return;
    }
    if (!MustBeInRange)
        return;
    FuzzCheck(Value >= Edit->Min && Value <= Edit->Max, "a read number is inside Min..Max");
    FuzzCheck(std::nearbyint(Value) == Value, "a read number is whole");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*Argc, *Argv);
    Edit = new XEdit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TFuzzInput Input(Data, Size);
    const std::uint8_t Flags = Input.Byte();
    Edit->Hexadecimal = Flags & 1;
    Edit->Min = static_cast<std::int16_t>(Input.Word());
    Edit->Max = Edit->Min + Input.Word();
    const bool Signed = Edit->Min < 0;
    const QString Typed = QString::fromLatin1(Input.Bytes(Input.Byte() % 32));
    const QString Pasted = QString::fromLatin1(Input.Rest());

    const QString Kept = Edit->PasteFilter(Pasted);
    FuzzCheck(OnlyNumberCharacters(Kept, Signed), "the paste filter keeps number characters");
    FuzzCheck(Edit->PasteFilter(Kept) == Kept, "the paste filter keeps what it kept before");

    Edit->setText(Typed);
    CheckParse(false);

    Edit->setText(Edit->PasteFilter(Typed));
    Edit->setCursorPosition(Flags >> 1);
    QGuiApplication::clipboard()->setText(Pasted);
    Edit->Paste();
    FuzzCheck(OnlyNumberCharacters(Edit->text(), Signed), "a paste leaves number characters");
    CheckParse(true);
    return 0;
}
