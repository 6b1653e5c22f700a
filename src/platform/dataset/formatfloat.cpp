/*
 * Implements the old platform's number format strings. FormatFloat splits the format into
 * positive, negative and zero sections and parses the chosen one into tokens and digit counts. It
 * then rounds the magnitude with RoundDecimal to that section's maximum decimals, and render lays
 * the digits into the placeholders with the locale's separators. The zero section is chosen only
 * after rounding. RoundTwoDecimalsViaText reuses FormatFloat and reads the text back.
 */
#include "formatfloat.h"

#include <cmath>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace data {

bool DecimalText::isZero() const
{
    for (QChar c : integerDigits)
        if (c != QLatin1Char('0'))
            return false;
    for (QChar c : fractionDigits)
        if (c != QLatin1Char('0'))
            return false;
    return true;
}

DecimalText RoundDecimal(double magnitude, int decimals)
{
    DecimalText out;
    magnitude = std::fabs(magnitude);
    if (decimals < 0)
        decimals = 0;
    // NaN, infinities and zero all give no integer digits and `decimals` zeros.
    if (!std::isfinite(magnitude) || magnitude == 0) {
        out.fractionDigits = QString(decimals, QLatin1Char('0'));
        return out;
    }
    // 15 significant digits: d.dddddddddddddde±x
    char buf[64];
    // Precision 14 in scientific form gives one digit before the point and 14 after; the loop
    // below collects those 15 digits into mant without the point.
    const auto res = std::to_chars(buf, buf + sizeof buf - 1, magnitude, std::chars_format::scientific, 14);
    *res.ptr = '\0';
    std::string mant;
    const char *p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            mant.push_back(*p);
    // Trace with 1.005 and 2 decimals: the text is 1.00500000000000e+00, so mant is
    // 100500000000000, exp10 0, pointPos 1 and keep 3. mant[3] is 5, so 100 becomes 101, and the
    // result is 1 and 01.
    const int exp10 = (*p == 'e') ? std::atoi(p + 1) : 0;
    // value = 0.mant × 10^(exp10 + 1); digits before the point: exp10 + 1
    int pointPos = exp10 + 1;
    int keep = pointPos + decimals; // significant digits kept
    std::string digits;
    // A negative keep means the value is below a tenth of the last kept place, so it rounds to
    // zero without looking at mant.
    if (keep < 0) {
        digits = "";
    } else {
        bool roundUp = keep < static_cast<int>(mant.size()) && mant[static_cast<size_t>(keep)] >= '5';
        digits = mant.substr(0, static_cast<size_t>(std::min<int>(keep, static_cast<int>(mant.size()))));
        while (static_cast<int>(digits.size()) < keep)
            digits.push_back('0');
        if (roundUp) {
            int i = static_cast<int>(digits.size()) - 1;
            for (; i >= 0; --i) {
                if (digits[static_cast<size_t>(i)] == '9') {
                    digits[static_cast<size_t>(i)] = '0';
                } else {
                    ++digits[static_cast<size_t>(i)];
                    break;
                }
            }
            // A carry past the first digit turns 999 into 000, as with 9.995 to 2 decimals; a
            // leading 1 and one more integer place then give 10 and 00.
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++pointPos;
            }
        }
    }
    // digits now holds pointPos integer digits followed by `decimals` fraction digits
    // (pointPos may be negative or zero for small values)
    std::string intPart, fracPart;
    if (pointPos > 0) {
        intPart = digits.substr(0, static_cast<size_t>(std::min<int>(pointPos, static_cast<int>(digits.size()))));
        fracPart = digits.size() > static_cast<size_t>(pointPos) ? digits.substr(static_cast<size_t>(pointPos)) : "";
    } else {
        // With no integer places, the digits get -pointPos leading zeros. For 0.006 to 2 decimals,
        // keep is 0: the empty digit string rounds up to 1 with pointPos -1, giving 01.
        fracPart = std::string(static_cast<size_t>(-pointPos), '0') + digits;
    }
    fracPart.resize(static_cast<size_t>(decimals), '0');
    size_t nz = intPart.find_first_not_of('0');
    // Leading zeros are dropped, so a value below 1 has empty integer digits.
    intPart = nz == std::string::npos ? std::string() : intPart.substr(nz);
    out.integerDigits = QString::fromLatin1(intPart.data(), static_cast<qsizetype>(intPart.size()));
    out.fractionDigits = QString::fromLatin1(fracPart.data(), static_cast<qsizetype>(fracPart.size()));
    return out;
}

namespace {

struct Token {
    enum Kind { IntDigit, FracDigit, Point, Literal } kind;
    QChar placeholder; // '0' or '#'
    QString text;      // literal text
};

// Counts gathered by parseSection. intPlaceholders is the number of integer 0 and # tokens and
// minIntDigits the integer digits always shown; minDecimals and maxDecimals are the fraction
// digits always and at most shown.
struct Section {
    std::vector<Token> tokens;
    bool grouping = false;
    int intPlaceholders = 0;
    int minIntDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
};

// Splits at ';' outside quotes.
QStringList splitSections(const QString &format)
{
    QStringList sections;
    QString current;
    QChar quote;
    // A quote character opens a literal that runs to the same character, so a ';' inside it stays
    // part of the section.
    for (QChar c : format) {
        if (!quote.isNull()) {
            current.append(c);
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            current.append(c);
        } else if (c == QLatin1Char(';')) {
            sections.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    sections.append(current);
    return sections;
}

Section parseSection(const QString &text)
{
    Section s;
    bool afterPoint = false;
    int firstZero = -1;
    int lastFracZero = -1;
    int fracCount = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = text.indexOf(c, i + 1);
            const QString lit = text.mid(i + 1, end < 0 ? -1 : end - i - 1);
            s.tokens.push_back({Token::Literal, {}, lit});
            i = end < 0 ? text.size() : end;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (afterPoint) {
                s.tokens.push_back({Token::FracDigit, c, {}});
                if (c == QLatin1Char('0'))
                    lastFracZero = fracCount;
                ++fracCount;
            } else {
                if (c == QLatin1Char('0') && firstZero < 0)
                    firstZero = s.intPlaceholders;
                s.tokens.push_back({Token::IntDigit, c, {}});
                ++s.intPlaceholders;
            }
        } else if (c == QLatin1Char('.') && !afterPoint) {
            afterPoint = true;
            s.tokens.push_back({Token::Point, {}, {}});
        } else if (c == QLatin1Char(',')) {
            if (!afterPoint)
                s.grouping = true;
        } else {
            s.tokens.push_back({Token::Literal, {}, QString(c)});
        }
    }
    // minIntDigits counts placeholders from the first 0 to the point, so "#,##0" gives 1.
    // minDecimals reaches the last 0 after the point, so ".0#0#" gives 3 with maxDecimals 4.
    s.minIntDigits = firstZero < 0 ? 0 : s.intPlaceholders - firstZero;
    s.maxDecimals = fracCount;
    s.minDecimals = lastFracZero + 1;
    return s;
}

QString render(const Section &s, const DecimalText &d, const QLocale &locale)
{
    QString intDigits = d.integerDigits;
    while (intDigits.size() < s.minIntDigits)
        intDigits.prepend(QLatin1Char('0'));
    QString frac = d.fractionDigits;
    // Trailing zeros beyond minDecimals are chopped, so 2.50 under "0.0#" shows 2.5.
    while (frac.size() > s.minDecimals && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);

    const QString group = locale.groupSeparator();
    const QString point = locale.decimalPoint();
    const qsizetype n = intDigits.size();
    const qsizetype p = s.intPlaceholders;
    QString out;
    auto emitDigit = [&](qsizetype index) {
        out.append(intDigits[index]);
        const qsizetype fromRight = n - 1 - index;
        if (s.grouping && fromRight > 0 && fromRight % 3 == 0)
            out.append(group);
    };
    qsizetype intSeen = 0;
    qsizetype fracSeen = 0;
    for (const Token &t : s.tokens) {
        switch (t.kind) {
        case Token::IntDigit: {
            // the first placeholder takes every digit that has no placeholder of its own
            const qsizetype k = intSeen++;
            // For 1234567 under "#,##0", n is 7 and p is 4: the first placeholder writes 123 and
            // then 4, and the others write 5, 6 and 7, with separators every three digits from the
            // right. With fewer digits than placeholders, index goes negative and # slots stay
            // empty.
            if (k == 0)
                for (qsizetype i = 0; i < n - p; ++i)
                    emitDigit(i);
            const qsizetype index = n - p + k;
            if (index >= 0)
                emitDigit(index);
            break;
        }
        case Token::Point:
            if (!frac.isEmpty())
                out.append(point);
            break;
        case Token::FracDigit:
            if (fracSeen < frac.size())
                out.append(frac[fracSeen]);
            ++fracSeen;
            break;
        case Token::Literal:
            out.append(t.text);
            break;
        }
    }
    // These digits are prepended without grouping, so ".00" with 12.5 gives 12.50 in the locale's
    // separator.
    if (p == 0) // a format without integer placeholders still shows the integer digits
        out.prepend(intDigits);
    return out;
}

} // namespace

QString FormatFloat(const QString &format, double value, const QLocale &locale)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    const QStringList sections = splitSections(format);
    if (format.isEmpty())
        return locale.toString(value, 'g', 15);

    Section pos = parseSection(sections[0]);
    // Minus zero counts as positive.
    const bool negative = std::signbit(value) && value != 0;
    const bool hasNegSection = sections.size() >= 2 && !sections[1].isEmpty();
    const Section sec = (negative && hasNegSection) ? parseSection(sections[1]) : pos;
    const DecimalText d = RoundDecimal(value, sec.maxDecimals);

    // The zero test uses the chosen section's decimals. With "0.00;(0.00);'zero'", -0.001 rounds
    // to zero and shows zero; without a zero section it shows 0.00 with no minus sign.
    if (d.isZero()) {
        if (sections.size() >= 3 && !sections[2].isEmpty()) {
            const Section zero = parseSection(sections[2]);
            return render(zero, RoundDecimal(0, zero.maxDecimals), locale);
        }
        return render(pos, RoundDecimal(0, pos.maxDecimals), locale);
    }
    QString text = render(sec, d, locale);
    // A negative section is rendered from the magnitude, so any sign marks must be its own
    // literals.
    if (negative && !hasNegSection)
        text.prepend(locale.negativeSign());
    return text;
}

double RoundTwoDecimalsViaText(double value, const QLocale &locale)
{
    // With no 0 among the integer placeholders, 0.125 becomes .13. The locale's group separator,
    // decimal point and minus sign are then replaced by the plain forms that from_chars reads.
    QString text = FormatFloat(QStringLiteral("#,###,##.00"), value, locale);
    text.remove(locale.groupSeparator());
    text.replace(locale.decimalPoint(), QStringLiteral("."));
    text.replace(locale.negativeSign(), QStringLiteral("-"));
    const QByteArray ascii = text.toLatin1();
    double result = 0;
    const char *begin = ascii.constData();
    // If parsing fails, result keeps 0.
    std::from_chars(begin, begin + ascii.size(), result);
    return result;
}

} // namespace data
