/*
 * Turns field values into the text the grids show. formatDisplay picks a path by field type.
 * Numbers go to FormatFloat when a display format is given, and are converted plainly otherwise.
 * Temporal values go to formatTemporal, and booleans and binary data get fixed words.
 * formatTemporal either translates a format written in the old platform's letters through
 * qtDateTimeFormat, or falls back to the locale's short date (widened by shortDateFormat) plus
 * HH:mm:ss. Besides one constant string, the functions keep no state.
 */
#include "displaytext.h"

#include "formatfloat.h"

namespace data {

QString formatGeneral(double value, const QLocale &locale)
{
    // The parameter is const, so a copy takes the option; with grouping off, 1234567.5 shows as
    // 1234567.5 with no thousands separators.
    QLocale l = locale;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(value, 'g', 15);
}

static QString shortDateFormat(const QLocale &locale)
{
    QString f = locale.dateFormat(QLocale::ShortFormat);
    QString out;
    // Walks the locale's short format run by run. One- or two-letter day and month runs become two
    // digits and every year run becomes four, so "d/M/yy" gives "dd/MM/yyyy". Longer runs, such as
    // day or month names, stay as they are.
    for (qsizetype i = 0; i < f.size();) {
        const QChar c = f[i];
        qsizetype j = i;
        while (j < f.size() && f[j] == c)
            ++j;
        const qsizetype run = j - i;
        if (c == QLatin1Char('d') && run <= 2)
            out += QStringLiteral("dd");
        else if (c == QLatin1Char('M') && run <= 2)
            out += QStringLiteral("MM");
        else if (c == QLatin1Char('y'))
            out += QStringLiteral("yyyy");
        else
            out += f.mid(i, run);
        i = j;
    }
    return out;
}

QString qtDateTimeFormat(const QString &format)
{
    QString out;
    bool afterHour = false;
    // Letters are compared case-insensitively in runs. afterHour is set by an hour run and cleared
    // only by the next m run, and it decides whether m means minutes or months, so "dd.mm.yyyy
    // hh:mm" gives "dd.MM.yyyy HH:mm".
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i].toLower();
        // Text in double or single quotes is re-emitted inside single quotes for Qt; an unclosed
        // quote takes the rest of the format.
        if (format[i] == QLatin1Char('"') || format[i] == QLatin1Char('\'')) {
            const qsizetype end = format.indexOf(format[i], i + 1);
            const QString lit = format.mid(i + 1, end < 0 ? -1 : end - i - 1);
            out += QLatin1Char('\'') + lit + QLatin1Char('\'');
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        qsizetype j = i;
        while (j < format.size() && format[j].toLower() == c)
            ++j;
        const qsizetype run = j - i;
        if (c == QLatin1Char('d')) {
            out += QString(run, QLatin1Char('d'));
        } else if (c == QLatin1Char('m')) {
            // "m" right after an hour means minutes, as in the old format language
            out += afterHour && run <= 2 ? QString(run, QLatin1Char('m')) : QString(run, QLatin1Char('M'));
            afterHour = false;
        } else if (c == QLatin1Char('y')) {
            out += run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        } else if (c == QLatin1Char('h')) {
            out += run >= 2 ? QStringLiteral("HH") : QStringLiteral("H");
            afterHour = true;
        } else if (c == QLatin1Char('n')) {
            out += run >= 2 ? QStringLiteral("mm") : QStringLiteral("m");
        } else if (c == QLatin1Char('s')) {
            out += run >= 2 ? QStringLiteral("ss") : QStringLiteral("s");
        } else if (c == QLatin1Char('z')) {
            out += run >= 3 ? QStringLiteral("zzz") : QStringLiteral("z");
        } else if (c.isLetter()) {
            out += QLatin1Char('\'') + format.mid(i, run) + QLatin1Char('\'');
        } else {
            out += format.mid(i, run);
        }
        i = j;
    }
    return out;
}

QString formatTemporal(FieldType type, const QVariant &value, const QString &displayFormat, const QLocale &locale)
{
    if (!value.isValid())
        return {};
    if (!displayFormat.isEmpty()) {
        const QString f = qtDateTimeFormat(displayFormat);
        if (type == FieldType::Date)
            return locale.toString(value.toDate(), f);
        if (type == FieldType::Time)
            return locale.toString(value.toTime(), f);
        return locale.toString(value.toDateTime(), f);
    }
    static const QString timeFormat = QStringLiteral("HH:mm:ss");
    switch (type) {
    case FieldType::Date:
        return locale.toString(value.toDate(), shortDateFormat(locale));
    case FieldType::Time:
        return locale.toString(value.toTime(), timeFormat);
    default: {
        const QDateTime dt = value.toDateTime();
        const QString date = locale.toString(dt.date(), shortDateFormat(locale));
        // The comparison includes milliseconds, so 00:00:00.001 still shows a time, which the
        // seconds-only format prints as 00:00:00.
        if (dt.time() == QTime(0, 0))
            return date;
        return date + QLatin1Char(' ') + locale.toString(dt.time(), timeFormat);
    }
    }
}

QString formatDisplay(FieldType type, const QVariant &value, const QString &displayFormat, const QLocale &locale)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (isIntegerType(type)) {
        // Integers without a format ignore the locale; with a format they go through FormatFloat
        // as a double.
        if (displayFormat.isEmpty())
            return QString::number(value.toLongLong());
        return FormatFloat(displayFormat, static_cast<double>(value.toLongLong()), locale);
    }
    if (isRealType(type)) {
        if (displayFormat.isEmpty())
            return formatGeneral(value.toDouble(), locale);
        return FormatFloat(displayFormat, value.toDouble(), locale);
    }
    if (isTemporalType(type))
        return formatTemporal(type, value, displayFormat, locale);
    switch (type) {
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Blob:
    case FieldType::Bytes:
        return QStringLiteral("(BLOB)");
    case FieldType::Graphic:
        return QStringLiteral("(GRAPHIC)");
    default:
        return value.toString();
    }
}

} // namespace data
