#pragma once
// Calendar arithmetic for the one date representation of the library: milliseconds since
// 0001-01-01T00:00 (proleptic Gregorian) for dates and date-times, milliseconds since midnight
// for times.

#include <cstdint>

namespace dsnap {

constexpr std::int64_t kMsPerDay = 86400000;
// Days from 0001-01-01 to these epochs.
constexpr std::int64_t kUnixEpochDays = 719162;   // 1970-01-01
constexpr std::int64_t kTDateTimeEpochDays = 693593; // 1899-12-30

struct CivilDate {
    int year = 1;
    int month = 1;
    int day = 1;
};

// Days since 0001-01-01 (day 0); any year, no range check.
std::int64_t daysFromCivil(int year, int month, int day);
CivilDate civilFromDays(std::int64_t days);
bool isValidCivil(int year, int month, int day);

inline std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The platform's date value, TDateTime (days since 1899-12-30, fraction = time of day, also for negative values).
std::int64_t msecsFromTDateTime(double value);
double tDateTimeFromMsecs(std::int64_t msecs);

} // namespace dsnap
