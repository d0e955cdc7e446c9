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

bool NumberCharacter(QChar character, bool isSigned) {
    return (character >= u'0' && character <= u'9') || (character >= u'a' && character <= u'f') ||
           (character >= u'A' && character <= u'F') || character == u'$' ||
           (isSigned && character == u'-');
}

bool OnlyNumberCharacters(const QString& text, bool isSigned) {
    return std::all_of(text.begin(), text.end(), [isSigned](QChar character) {
        return NumberCharacter(character, isSigned);
    });
}

// Parses what the field holds; true when it read as a number within the range.
void CheckParse(bool mustBeInRange) {
    float value = 0;
    try {
        value = Edit->ParseValue();
    } catch (const std::runtime_error&) {
        return;
    }
    if (!mustBeInRange)
        return;
    FuzzCheck(value >= Edit->Min && value <= Edit->Max, "a read number is inside Min..Max");
    FuzzCheck(std::nearbyint(value) == value, "a read number is whole");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*argc, *argv);
    Edit = new XEdit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const std::uint8_t flags = input.Byte();
    Edit->Hexadecimal = flags & 1;
    Edit->Min = static_cast<std::int16_t>(input.Word());
    Edit->Max = Edit->Min + input.Word();
    const bool isSigned = Edit->Min < 0;
    const QString typed = QString::fromLatin1(input.Bytes(input.Byte() % 32));
    const QString pasted = QString::fromLatin1(input.Rest());

    const QString kept = Edit->PasteFilter(pasted);
    FuzzCheck(OnlyNumberCharacters(kept, isSigned), "the paste filter keeps number characters");
    FuzzCheck(Edit->PasteFilter(kept) == kept, "the paste filter keeps what it kept before");

    Edit->setText(typed);
    CheckParse(false);

    Edit->setText(Edit->PasteFilter(typed));
    Edit->setCursorPosition(flags >> 1);
    QGuiApplication::clipboard()->setText(pasted);
    Edit->Paste();
    FuzzCheck(OnlyNumberCharacters(Edit->text(), isSigned), "a paste leaves number characters");
    CheckParse(true);
    return 0;
}
