// The number texts shared by files and fields, on any text. Each conversion either refuses the
// text or gives a number that its own text form reads back as.

#include "FuzzInput.h"
#include "util/NumberText.h"

#include <QLocale>
#include <cmath>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TFuzzInput Input(Data, Size);
    const QString Text = QString::fromUtf8(Input.Rest());

    std::int32_t Integer = 0;
    if (TryStrToInt(Text, Integer)) {
        FuzzCheck(StrToInt(Text) == Integer, "StrToInt agrees with TryStrToInt");
        std::int32_t Again = 0;
        FuzzCheck(TryStrToInt(QString::number(Integer), Again) && Again == Integer,
                  "a read integer reads back from its decimal text");
    }

    try {
        const std::int32_t Hex = HexTextToInt(Text);
        FuzzCheck(HexTextToInt(HexText(Hex)) == Hex, "a read hexadecimal number reads back");
    } catch (const std::runtime_error&) {
    }

    double Float = 0;
    if (TryStrToFloat(Text, Float) && std::isfinite(Float)) {
        double Again = 0;
        FuzzCheck(TryStrToFloat(QLocale::c().toString(Float, 'g', 17), Again) && Again == Float,
                  "a read floating-point number reads back from its text");
    }
    return 0;
}
