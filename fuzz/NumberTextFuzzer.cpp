// The number texts shared by files and fields, on any text. Each conversion either refuses the
// text or gives a number that its own text form reads back as.

#include "FuzzInput.h"
#include "util/NumberText.h"

#include <QLocale>
#include <cmath>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const QString text = QString::fromUtf8(input.Rest());

    std::int32_t integer = 0;
    if (TryStrToInt(text, integer)) {
        FuzzCheck(StrToInt(text) == integer, "StrToInt agrees with TryStrToInt");
        std::int32_t again = 0;
        FuzzCheck(TryStrToInt(QString::number(integer), again) && again == integer,
                  "a read integer reads back from its decimal text");
    }

    try {
        const std::int32_t hex = HexTextToInt(text);
        FuzzCheck(HexTextToInt(HexText(hex)) == hex, "a read hexadecimal number reads back");
    } catch (const std::runtime_error&) {
    }

    double floating = 0;
    if (TryStrToFloat(text, floating) && std::isfinite(floating)) {
        double again = 0;
        FuzzCheck(TryStrToFloat(QLocale::c().toString(floating, 'g', 17), again) &&
                      again == floating,
                  "a read floating-point number reads back from its text");
    }
    return 0;
}
