/*
 * Turns numbers into text and text into numbers, and refuses text that is not a number. Reading is
 * layered: the two Try functions do the parsing and return false with the caller's variable
 * untouched, while StrToInt and StrToFloat wrap them and raise. HexTextToInt only rewrites its
 * text into "$" form and hands it to StrToInt, so one parser decides what an integer is.
 * UseDotDecimal alone touches shared state, the process-wide defaults of the C library and of
 * QLocale.
 */
#include "util/NumberText.h"

#include <QLocale>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

std::runtime_error ConversionError(const QString& text, const char* kind) {
    return std::runtime_error(QStringLiteral("'%1' is not a valid %2 value")
                                  .arg(text, QString::fromLatin1(kind))
                                  .toStdString());
}

int DigitValue(QChar character) {
    const char16_t code = character.unicode();
    if (code >= u'0' && code <= u'9')
        return code - u'0';
    if (code >= u'a' && code <= u'f')
        return code - u'a' + 10;
    if (code >= u'A' && code <= u'F')
        return code - u'A' + 10;
    // Larger than either base in use, so the caller's test against the base rejects the character.
    return 99;
}

// Hexadecimal digits may fill all 32 bits ("$FFFFFFFF" is -1); decimal ones stop at the range.
bool ParseDigits(QStringView digits, int base, std::int64_t& magnitude) {
    if (digits.isEmpty())
        return false;
    magnitude = 0;
    for (QChar character : digits) {
        const int digit = DigitValue(character);
        if (digit >= base)
            return false;
        // Cannot overflow: the magnitude is at most 0xFFFFFFFF before this step, and sixteen times
        // that still fits in 64 bits. Testing after each digit keeps it so for text of any length,
        // and leading zeros cost nothing.
        magnitude = magnitude * base + digit;
        if (magnitude > 0xFFFFFFFFLL)
            return false;
    }
    return true;
}

} // namespace

// Readers call this for every file, from any thread, while other threads use the locale:
// setting it again when it is set already would free the default locale under their feet.
void UseDotDecimal() {
    // A null locale only asks for the current name and changes nothing.
    if (std::strcmp(std::setlocale(LC_NUMERIC, nullptr), "C") != 0)
        std::setlocale(LC_NUMERIC, "C");
    const QLocale current;
    if (current.language() == QLocale::C && current.numberOptions() == QLocale::OmitGroupSeparator)
        return;
    QLocale format = QLocale::c();
    format.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(format);
}

// A number already as wide as asked is returned uncut; -5 at width 4 gives "00-5".
QString ZeroPad(int number, int width) {
    QString text = QString::number(number);
    if (text.size() < width)
        text.prepend(QString(width - text.size(), QLatin1Char('0')));
    return text;
}

QString HexText(std::int32_t number) {
    // Negated as unsigned, because the lowest integer has no positive counterpart: -2147483648
    // gives "-80000000", which HexTextToInt reads back to the same number.
    const std::uint32_t magnitude =
        number < 0 ? 0u - static_cast<std::uint32_t>(number) : static_cast<std::uint32_t>(number);
    QString text = QString::number(magnitude, 16).toUpper();
    return number < 0 ? QLatin1Char('-') + text : text;
}

std::int32_t HexTextToInt(const QString& text) {
    QString hex = text.trimmed();
    if (hex.isEmpty())
        return 0;
    // The "$" has to follow a minus sign, as StrToInt looks for the sign first: "-1F" becomes
    // "-$1F", which is -31.
    if (!hex.startsWith(QLatin1Char('$')) && !hex.startsWith(QLatin1String("-$"))) {
        if (hex.startsWith(QLatin1Char('-')))
            hex.insert(1, QLatin1Char('$'));
        else
            hex.prepend(QLatin1Char('$'));
    }
    // "12.7" has become "$12.7" by now and is cut to "$12", which is 18.
    const qsizetype point = hex.indexOf(QLatin1Char('.'));
    if (point >= 0)
        hex = hex.left(point).trimmed();
    // Nothing left before the point, as in ".5", counts as 0 just as empty text does; StrToInt
    // would raise for it.
    if (hex == QLatin1String("$") || hex == QLatin1String("-$"))
        return 0;
    return StrToInt(hex);
}

bool TryStrToInt(const QString& text, std::int32_t& value) {
    QStringView rest = QStringView(text).trimmed();
    const bool negative = rest.startsWith(QLatin1Char('-'));
    if (negative)
        rest = rest.mid(1);
    int base = 10;
    if (rest.startsWith(QLatin1Char('$'))) {
        base = 16;
        rest = rest.mid(1);
    } else if (rest.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        rest = rest.mid(2);
    }
    std::int64_t magnitude = 0;
    if (!ParseDigits(rest, base, magnitude))
        return false;
    // The negative side reaches one further: "-2147483648" passes and "2147483648" does not.
    // Hexadecimal skips this test because its digits are taken as a bit pattern.
    if (base == 10 && magnitude > (negative ? 0x80000000LL : 0x7FFFFFFFLL))
        return false;
    const auto bits = static_cast<std::uint32_t>(magnitude);
    // Unsigned arithmetic wraps instead of overflowing, so "-$FFFFFFFF" gives 1.
    value = static_cast<std::int32_t>(negative ? 0u - bits : bits);
    return true;
}

std::int32_t StrToInt(const QString& text) {
    std::int32_t value = 0;
    if (!TryStrToInt(text, value))
        throw ConversionError(text, "integer");
    return value;
}

bool TryStrToFloat(const QString& text, double& value) {
    const QByteArray latin = text.trimmed().toLatin1();
    if (latin.isEmpty() || latin.contains(' '))
        return false;
    const char* begin = latin.constData();
    const char* end = begin + latin.size();
    // from_chars takes no "+", so it is skipped here; a "-" after it would then read as a sign.
    if (*begin == '+' && ++begin != end && *begin == '-')
        return false;
    // from_chars also reads "nan" and "inf", which are no numbers to this program.
    double number = 0;
    // The whole text must be used up: "1.5x" and "1,5" stop early and are refused, and "1e999"
    // comes back as an out-of-range error.
    const auto [Stop, Error] = std::from_chars(begin, end, number, std::chars_format::general);
    if (Error != std::errc() || Stop != end || !std::isfinite(number))
        return false;
    value = number;
    return true;
}

double StrToFloat(const QString& text) {
    double value = 0;
    if (!TryStrToFloat(text, value))
        throw ConversionError(text, "floating point");
    return value;
}

QString TrimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Both loops stop where the bounds meet, so text of nothing but blanks gives an empty result.
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}
