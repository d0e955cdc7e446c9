#include "util/NumberText.h"

#include <QLocale>
#include <charconv>
#include <clocale>
#include <stdexcept>

namespace {

std::runtime_error ConversionError(const QString& Text, const char* Kind) {
    return std::runtime_error(QStringLiteral("'%1' is not a valid %2 value")
                                  .arg(Text, QString::fromLatin1(Kind))
                                  .toStdString());
}

int DigitValue(QChar Character) {
    const char16_t Code = Character.unicode();
    if (Code >= u'0' && Code <= u'9')
        return Code - u'0';
    if (Code >= u'a' && Code <= u'f')
        return Code - u'a' + 10;
    if (Code >= u'A' && Code <= u'F')
        return Code - u'A' + 10;
    return 99;
}

// Hexadecimal digits may fill all 32 bits ("$FFFFFFFF" is -1); decimal ones stop at the range.
bool ParseDigits(QStringView Digits, int Base, std::int64_t& Magnitude) {
    if (Digits.isEmpty())
        return false;
    Magnitude = 0;
    for (QChar Character : Digits) {
        const int Digit = DigitValue(Character);
        if (Digit >= Base)
            return false;
        Magnitude = Magnitude * Base + Digit;
        if (Magnitude > 0xFFFFFFFFLL)
            return false;
    }
    return true;
}

} // namespace

void UseDotDecimal() {
    std::setlocale(LC_NUMERIC, "C");
    QLocale Format = QLocale::c();
    Format.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(Format);
}

QString ZeroPad(int Number, int Width) {
    QString Text = QString::number(Number);
    if (Text.size() < Width)
        Text.prepend(QString(Width - Text.size(), QLatin1Char('0')));
    return Text;
}

QString HexText(std::int32_t Number) {
    const std::uint32_t Magnitude =
        Number < 0 ? 0u - static_cast<std::uint32_t>(Number) : static_cast<std::uint32_t>(Number);
    QString Text = QString::number(Magnitude, 16).toUpper();
    return Number < 0 ? QLatin1Char('-') + Text : Text;
}

std::int32_t HexTextToInt(const QString& Text) {
    QString Hex = Text.trimmed();
    if (Hex.isEmpty())
        return 0;
    if (!Hex.startsWith(QLatin1Char('$')) && !Hex.startsWith(QLatin1String("-$"))) {
        if (Hex.startsWith(QLatin1Char('-')))
            Hex.insert(1, QLatin1Char('$'));
        else
            Hex.prepend(QLatin1Char('$'));
    }
    const qsizetype Point = Hex.indexOf(QLatin1Char('.'));
    if (Point >= 0)
        Hex = Hex.left(Point).trimmed();
    if (Hex == QLatin1String("$") || Hex == QLatin1String("-$"))
        return 0;
    return StrToInt(Hex);
}

bool TryStrToInt(const QString& Text, std::int32_t& Value) {
    QStringView Rest = QStringView(Text).trimmed();
    const bool Negative = Rest.startsWith(QLatin1Char('-'));
    if (Negative)
        Rest = Rest.mid(1);
    int Base = 10;
    if (Rest.startsWith(QLatin1Char('$'))) {
        Base = 16;
        Rest = Rest.mid(1);
    } else if (Rest.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        Base = 16;
        Rest = Rest.mid(2);
    }
    std::int64_t Magnitude = 0;
    if (!ParseDigits(Rest, Base, Magnitude))
        return false;
    if (Base == 10 && Magnitude > (Negative ? 0x80000000LL : 0x7FFFFFFFLL))
        return false;
    const auto Bits = static_cast<std::uint32_t>(Magnitude);
    Value = static_cast<std::int32_t>(Negative ? 0u - Bits : Bits);
    return true;
}

std::int32_t StrToInt(const QString& Text) {
    std::int32_t Value = 0;
    if (!TryStrToInt(Text, Value))
        throw ConversionError(Text, "integer");
    return Value;
}

bool TryStrToFloat(const QString& Text, double& Value) {
    const QByteArray Latin = Text.trimmed().toLatin1();
    if (Latin.isEmpty() || Latin.contains(' '))
        return false;
    const char* Begin = Latin.constData();
    const char* End = Begin + Latin.size();
    // from_chars takes no "+", so it is skipped here; a "-" after it would then read as a sign.
    if (*Begin == '+' && ++Begin != End && *Begin == '-')
        return false;
    const auto [Stop, Error] = std::from_chars(Begin, End, Value, std::chars_format::general);
    return Error == std::errc() && Stop == End;
}

double StrToFloat(const QString& Text) {
    double Value = 0;
    if (!TryStrToFloat(Text, Value))
        throw ConversionError(Text, "floating point");
    return Value;
}

QString TrimBlanks(const QString& Text) {
    qsizetype Begin = 0;
    qsizetype End = Text.size();
    while (Begin < End && Text[Begin].unicode() <= 32)
        ++Begin;
    while (End > Begin && Text[End - 1].unicode() <= 32)
        --End;
    return Text.mid(Begin, End - Begin);
}
