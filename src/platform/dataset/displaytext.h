#pragma once
// Display texts of field values as the grids show them.

#include "fieldtype.h"

#include <QLocale>
#include <QVariant>

namespace data {

// The text of a value with an optional display format (number formats for numbers, the old
// platform's date format letters for dates); a null value shows as empty text.
QString formatDisplay(FieldType type, const QVariant &value, const QString &displayFormat, const QLocale &locale);
// A floating-point value in general form: up to 15 significant digits, no grouping.
QString formatGeneral(double value, const QLocale &locale);
// Dates with the locale's short date (two-digit day and month, four-digit year), times as
// HH:mm:ss; a date-time at midnight shows the date only.
QString formatTemporal(FieldType type, const QVariant &value, const QString &displayFormat, const QLocale &locale);
// Turns date format letters of the old platform (dd.mm.yyyy hh:nn:ss) into a Qt format.
QString qtDateTimeFormat(const QString &format);

} // namespace data
