/*
 * Hands the data code the shared format settings: the decimal separator, and date-times written by
 * the KzFormat encoder.
 */
#include "data/format_bridge.h"

#include "expr/functions_format.h"

QChar CurrentDecimalSeparator()
{
    return FormatSettings().DecimalSeparator;
}

QString DateTimeText(const QDateTime &moment)
{
    const QDate date = moment.date();
    const QTime time = moment.time();
    // Only the date and time fields go on; the time zone of moment plays no part.
    return KzFormat::DateTimeToText(KzFormat::EncodeDateTime(date.year(), date.month(), date.day(),
                                                             time.hour(), time.minute(),
                                                             time.second(), time.msec()));
}
