#pragma once

#include <QString>
#include <cstdint>

// Number texts never follow the user's locale: "." is the decimal point and digits are not grouped.

// Pins the process-wide number format to "." and no grouping. Safe to call at any time from the
// window thread; later conversions of the C library and of QLocale follow it.
void UseDotDecimal();

// Decimal text of Number, with "0" put in front (before a minus sign too) up to Width characters.
QString ZeroPad(int number, int width);

// Magnitude as upper-case hexadecimal without leading zeros, "-" in front when negative.
QString HexText(std::int32_t number);

// Reads Text as hexadecimal ("10" gives 16); whatever follows a "." is dropped.
// Raises std::runtime_error "'Text' is not a valid integer value" for other text.
std::int32_t HexTextToInt(const QString& text);

// The integer conversion shared by files and edits: optional surrounding blanks, an optional
// leading "-", then decimal digits, or hexadecimal digits after "$", "0x" or "0X".
// Returns false for anything else, including values outside 32 bits.
bool TryStrToInt(const QString& text, std::int32_t& value);

// As TryStrToInt, raising "'Text' is not a valid integer value" on failure.
std::int32_t StrToInt(const QString& text);

// Decimal floating-point text with "." as the decimal point, optional exponent, surrounding
// blanks allowed. Returns false for anything else, "nan", "inf" and numbers beyond a double
// among them.
bool TryStrToFloat(const QString& text, double& value);

// As TryStrToFloat, raising "'Text' is not a valid floating point value" on failure.
double StrToFloat(const QString& text);

// Removes leading and trailing characters with codes up to 32 (blanks and control characters).
QString TrimBlanks(const QString& text);
