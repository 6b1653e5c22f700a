#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace data {

// Field types of a client dataset. Int8..UInt32 are integers of 1/2/4/8 bytes; AnsiString is
// 8-bit text decoded with the server's code page; Date/Time/DateTime keep milliseconds.
enum class FieldType {
    Unknown,
    Int8, Int16, Int32, Int64, UInt8, UInt16, UInt32,
    Boolean,
    Double, Currency, Bcd,
    AnsiString, WideString,
    Date, Time, DateTime,
    Blob, Memo, WideMemo, Graphic, Bytes,
};

bool isIntegerType(FieldType t);
bool isRealType(FieldType t);     // Double, Currency, Bcd
bool isNumericType(FieldType t);  // integers and reals
bool isTextType(FieldType t);     // AnsiString, WideString, Memo, WideMemo
bool isBinaryType(FieldType t);   // Blob, Graphic, Bytes
bool isTemporalType(FieldType t); // Date, Time, DateTime

// Date and time values are kept as milliseconds: since 0001-01-01T00:00 (proleptic
// Gregorian) for Date and DateTime, since midnight for Time.
qint64 msecsFromDate(QDate d);
qint64 msecsFromDateTime(const QDateTime &dt);
qint64 msecsFromTime(QTime t);
QDate dateFromMsecs(qint64 ms);
QTime timeOfMsecs(qint64 ms);      // time of day of a Date/DateTime value
QDateTime dateTimeFromMsecs(qint64 ms); // naive date and time (kept as UTC, no zone conversion)

// The old platform's date value: days since 1899-12-30, the fraction is the time of day.
double tDateTimeFromMsecs(qint64 ms);
qint64 msecsFromTDateTime(double value);

} // namespace data
