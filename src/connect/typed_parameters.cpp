/*
 * Converts the text values of query parameters into QVariants of their declared field types before
 * binding. TypedParameterValue dispatches on DataType to readers for integers, reals, booleans and
 * dates or times. Each reader returns an empty optional on failure, which Unreadable turns into an
 * FscError. Dates and times try fixed ISO patterns first, then the program's locale reading, whose
 * day count FromDayCount turns into a moment; for the SQLite target the result is formatted back
 * into ISO text. CheckParameterValues runs the same conversion over every parameter only so that
 * it throws early.
 */
#include "connect/typed_parameters.h"

#include "expr/function_library.h"
#include "expr/functions_format.h"
#include "platform/errors.h"

#include <QDateTime>
#include <cmath>
#include <optional>

namespace {

constexpr qint64 MsecPerDay = 86400000;

// Used only in the error message. The default case covers ftDateTime, ftTimeStamp and any other
// type that reaches Unreadable.
QString TypeName(TFieldType type)
{
    switch (type) {
    case ftSmallint:
        return QStringLiteral("SmallInt");
    case ftInteger:
    case ftLargeint:
    case ftAutoInc:
        return QStringLiteral("Integer");
    case ftWord:
        return QStringLiteral("Word");
    case ftBoolean:
        return QStringLiteral("Boolean");
    case ftFloat:
    case ftBCD:
    case ftFMTBcd:
        return QStringLiteral("Float");
    case ftCurrency:
        return QStringLiteral("Currency");
    case ftDate:
        return QStringLiteral("Date");
    case ftTime:
        return QStringLiteral("Time");
    default:
        return QStringLiteral("DateTime");
    }
}

[[noreturn]] void Unreadable(const RecordSetParam &param, const QString &text)
{
    throw FscError(QStringLiteral("The value \"%1\" of the query parameter %2 is not a valid %3.")
                       .arg(text, param.Name, TypeName(param.DataType)));
}

std::optional<qlonglong> ReadInteger(const QString &text)
{
    bool ok = false;
    // Digits with an optional sign only: "1.0" and "1 000" fail and become an error, not a
    // truncated value.
    const qlonglong value = text.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<double> ReadFloat(const QString &text)
{
    // The locale reading comes first so a decimal comma such as "1,5" works; expr::ParseNumber is
    // the fallback for the "." form.
    if (const auto local = KzFormat::LocaleTextToFloat(text))
        return local;
    return expr::ParseNumber(text);
}

std::optional<bool> ReadBoolean(const QString &text)
{
    // Only exact words are accepted, in any case: "YES" gives true, "0" gives false, and "y" or
    // "on" are unreadable.
    for (const char *word : {"true", "1", "yes"})
        if (text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
    for (const char *word : {"false", "0", "no"})
        if (text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return false;
    return std::nullopt;
}

QDateTime FromDayCount(double days)
{
    // The floor keeps the fraction of the day non-negative: 2.25 gives 6:00 on the second day
    // after the base date, and -0.5 gives 12:00 on the day before it.
    const double whole = std::floor(days);
    const qint64 msec = std::llround((days - whole) * MsecPerDay);
    const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(whole));
    return QDateTime(date, QTime(0, 0)).addMSecs(msec);
}

// The ISO forms first: they read alike in every locale.
std::optional<QDateTime> ReadDateTime(const QString &text)
{
    // A format must match the whole text, so the forms with and without seconds and with a space
    // or 'T' are listed one by one, date-only first.
    for (const char *format : {"yyyy-MM-dd", "yyyy-MM-dd HH:mm", "yyyy-MM-dd HH:mm:ss",
                               "yyyy-MM-ddTHH:mm", "yyyy-MM-ddTHH:mm:ss"}) {
        const QDateTime moment = QDateTime::fromString(text, QLatin1String(format));
        if (moment.isValid())
            return moment;
    }
    // Texts in the program's short date format fall through to the locale reader, which yields a
    // day count.
    if (const auto days = KzFormat::TextToDateTime(text))
        return FromDayCount(*days);
    return std::nullopt;
}

std::optional<QTime> ReadTime(const QString &text)
{
    // The "H:" forms accept a one-digit hour such as "9:05", which "HH" does not.
    for (const char *format : {"HH:mm", "HH:mm:ss", "H:mm", "H:mm:ss"}) {
        const QTime time = QTime::fromString(text, QLatin1String(format));
        if (time.isValid())
            return time;
    }
    // Only results below one day count as a pure time; a reading that carries a date part is
    // rejected for a time parameter.
    if (const auto days = KzFormat::TextToDateTime(text); days && *days >= 0 && *days < 1)
        return FromDayCount(*days).time();
    return std::nullopt;
}

QVariant DateTimeValue(const RecordSetParam &param, const QString &text, ParameterTarget target)
{
    const bool sqlite = target == ParameterTarget::SQLite;
    if (param.DataType == ftTime) {
        const auto time = ReadTime(text);
        if (!time)
            Unreadable(param, text);
        // For SQLite a time is bound as "HH:mm:ss" text; for other targets as a QTime.
        return sqlite ? QVariant(time->toString(QStringLiteral("HH:mm:ss"))) : QVariant(*time);
    }
    const auto moment = ReadDateTime(text);
    if (!moment)
        Unreadable(param, text);
    // A date parameter keeps only the date part of whatever moment was read.
    if (param.DataType == ftDate)
        return sqlite ? QVariant(moment->date().toString(QStringLiteral("yyyy-MM-dd")))
                      : QVariant(moment->date());
    // ftDateTime and ftTimeStamp both end here, as a full moment or its ISO-like text.
    return sqlite ? QVariant(moment->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                  : QVariant(*moment);
}

} // namespace

QVariant TypedParameterValue(const RecordSetParam &param, ParameterTarget target)
{
    // Null is checked before any parsing, so a null parameter never throws.
    if (param.IsNull())
        return QVariant();
    // Parsing uses the trimmed text, while the default case below binds the original, untrimmed
    // text.
    const QString text = param.AsString().trimmed();
    switch (param.DataType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftAutoInc: {
        const auto value = ReadInteger(text);
        if (!value)
            Unreadable(param, text);
        return QVariant(*value);
    }
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: {
        const auto value = ReadFloat(text);
        if (!value)
            Unreadable(param, text);
        return QVariant(*value);
    }
    case ftBoolean: {
        const auto value = ReadBoolean(text);
        if (!value)
            Unreadable(param, text);
        return QVariant(*value);
    }
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        return DateTimeValue(param, text, target);
    default:
        return QVariant(param.AsString());
    }
}

void CheckParameterValues(RecordSet &recordSet)
{
    // The converted values are discarded; the first unreadable parameter, in index order, throws.
    for (int i = 0; i < recordSet.ParamCount(); ++i)
        TypedParameterValue(recordSet.Param(i), ParameterTarget::Typed);
}
