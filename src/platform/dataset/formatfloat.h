#pragma once
// Number formatting with the classic format-string language of the old platform
// ("#,###,##0.00", ",0.00 TL;-,0.00 TL", ...), using the separators of a locale.

#include <QLocale>
#include <QString>

namespace data {

// Formats value with a format string:
//   sections  "positive;negative;zero" (a missing or empty negative section means the
//             positive one with a leading minus; zero is tested after rounding)
//   0         digit, always shown          #   digit, shown when significant
//   .         decimal separator (first one) ,   grouping of thousands (anywhere before the point)
//   "..." '...' literal text; any other character is copied as it is.
// Rounding: the value is first written with 15 significant digits, then rounded to the
// number of decimals of the format with halves away from zero (1.005 → 1.01).
QString FormatFloat(const QString &format, double value, const QLocale &locale = QLocale());

// Rounds to two decimals through the text "#,###,##.00" as the old platform did:
// 0.125 → 0.13, 1.005 → 1.01, 2.675 → 2.68, -0.125 → -0.13.
double RoundTwoDecimalsViaText(double value, const QLocale &locale = QLocale());

// The decimal digits of |value| with 15 significant digits, rounded half away from zero to
// `decimals` places: returns integer digits (without leading zeros) and exactly `decimals`
// fraction digits.
struct DecimalText {
    QString integerDigits;
    QString fractionDigits;
    bool isZero() const;
};
DecimalText RoundDecimal(double magnitude, int decimals);

} // namespace data
