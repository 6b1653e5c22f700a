/*
 * Sorts field types into groups and converts date and time values between QDate, QTime, QDateTime,
 * a millisecond count and the old platform's day-count doubles. Every conversion splits counts
 * into whole days of kMsPerDay with floorDiv, so values before year 1 still give a day and a
 * non-negative time of day.
 */
#include "fieldtype.h"

#include <cmath>

namespace data {

namespace {
constexpr qint64 kMsPerDay = 86400000;
constexpr qint64 kJulianDayOfYear1 = 1721426; // QDate(1, 1, 1).toJulianDay()
constexpr qint64 kDaysYear1To1899_12_30 = 693593;

// Division rounding toward minus infinity: floorDiv(-1, kMsPerDay) is -1, where plain division
// gives 0.
qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
} // namespace

bool isIntegerType(FieldType t)
{
    switch (t) {
    case FieldType::Int8: case FieldType::Int16: case FieldType::Int32: case FieldType::Int64:
    case FieldType::UInt8: case FieldType::UInt16: case FieldType::UInt32:
        return true;
    default:
        return false;
    }
}

bool isRealType(FieldType t) { return t == FieldType::Double || t == FieldType::Currency || t == FieldType::Bcd; }
bool isNumericType(FieldType t) { return isIntegerType(t) || isRealType(t); }
bool isTextType(FieldType t)
{
    return t == FieldType::AnsiString || t == FieldType::WideString || t == FieldType::Memo || t == FieldType::WideMemo;
}
bool isBinaryType(FieldType t) { return t == FieldType::Blob || t == FieldType::Graphic || t == FieldType::Bytes; }
bool isTemporalType(FieldType t) { return t == FieldType::Date || t == FieldType::Time || t == FieldType::DateTime; }

qint64 msecsFromDate(QDate d) { return (d.toJulianDay() - kJulianDayOfYear1) * kMsPerDay; }

qint64 msecsFromDateTime(const QDateTime &dt) { return msecsFromDate(dt.date()) + msecsFromTime(dt.time()); }

// An invalid time counts as midnight, adding nothing to a date.
qint64 msecsFromTime(QTime t) { return t.isValid() ? t.msecsSinceStartOfDay() : 0; }

QDate dateFromMsecs(qint64 ms) { return QDate::fromJulianDay(kJulianDayOfYear1 + floorDiv(ms, kMsPerDay)); }

QTime timeOfMsecs(qint64 ms)
{
    // The remainder lies in 0..kMsPerDay-1, so -1 ms gives 23:59:59.999 of the previous day.
    const qint64 r = ms - floorDiv(ms, kMsPerDay) * kMsPerDay;
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(r));
}

QDateTime dateTimeFromMsecs(qint64 ms) { return QDateTime(dateFromMsecs(ms), timeOfMsecs(ms), Qt::UTC); }

double tDateTimeFromMsecs(qint64 ms)
{
    // Trace: 06:00 on the day before 1899-12-30 gives d = -1 and frac 0.25, returned as -1.25.
    const qint64 days = floorDiv(ms, kMsPerDay);
    const double frac = static_cast<double>(ms - days * kMsPerDay) / kMsPerDay;
    const double d = static_cast<double>(days - kDaysYear1To1899_12_30);
    // before 1899-12-30 the fraction counts away from zero, as the old platform keeps it
    return d >= 0 ? d + frac : d - frac;
}

qint64 msecsFromTDateTime(double value)
{
    // Non-finite values map to 0, which is 0001-01-01 00:00.
    if (!std::isfinite(value))
        return 0;
    const double whole = std::trunc(value);
    const double frac = std::fabs(value - whole);
    const qint64 days = static_cast<qint64>(whole) + kDaysYear1To1899_12_30;
    return days * kMsPerDay + static_cast<qint64>(std::llround(frac * kMsPerDay));
}

} // namespace data
