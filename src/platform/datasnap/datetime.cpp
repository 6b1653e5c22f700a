/*
 * Converts between civil dates and day numbers in the proleptic Gregorian calendar and checks
 * civil dates. It also converts the old platform's day-count doubles to milliseconds and back,
 * throwing ProtocolError on values outside its range.
 */
#include "platform/datasnap/datetime.h"

#include "platform/datasnap/error.h"

#include <cmath>

namespace dsnap {

std::int64_t daysFromCivil(int year, int month, int day)
{
    // Howard Hinnant's algorithm, shifted so that 0001-01-01 is day 0.
    std::int64_t y = std::int64_t(year) - (month <= 2 ? 1 : 0);
    // Years are counted from March so the leap day falls last; era is the 400-year cycle, rounded
    // down for negative years.
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    // mp numbers March as 0 and February as 11, and doy is the day's offset from 1 March.
    const std::int64_t mp = (month + 9) % 12;
    const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + kUnixEpochDays;
}

CivilDate civilFromDays(std::int64_t days)
{
    const std::int64_t z = days - kUnixEpochDays + 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return {int(y), int(m), int(d)};
}

bool isValidCivil(int year, int month, int day)
{
    if (month < 1 || month > 12 || day < 1)
        return false;
    static const int len[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian leap rule: 2000 is leap and 1900 is not. C++ remainder keeps negative years
    // working, since -4 % 4 is 0.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= len[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::int64_t msecsFromTDateTime(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6)
        throw ProtocolError("date value out of range");
    const double whole = std::trunc(value);
    // The fraction is taken as an absolute value and added after the whole days, so -1.25 gives
    // day -1 plus 06:00, matching tDateTimeFromMsecs.
    const double frac = std::fabs(value - whole);
    const auto ms = std::int64_t(std::llround(frac * double(kMsPerDay)));
    return (std::int64_t(whole) + kTDateTimeEpochDays) * kMsPerDay + ms;
}

double tDateTimeFromMsecs(std::int64_t msecs)
{
    // floorDiv keeps ms within one day's range even for negative counts.
    const std::int64_t days = floorDiv(msecs, kMsPerDay);
    const std::int64_t ms = msecs - days * kMsPerDay;
    const std::int64_t d = days - kTDateTimeEpochDays;
    const double frac = double(ms) / double(kMsPerDay);
    // Before the epoch the fraction still counts forward from midnight: -1.25 is 1899-12-29 06:00.
    return d >= 0 ? double(d) + frac : double(d) - frac;
}

} // namespace dsnap
