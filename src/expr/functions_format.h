#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Locale formats of dates, times and numbers as the expression functions,
// the aggregates and the object masks print and read them. Date-times are
// day counts since 30 December 1899 with the time as the fraction, the form
// the templates' date arithmetic (DATETIMEDIFF, ADDDATETIME) is written for.
struct TFormatSettings
{
    QChar DecimalSeparator = u'.';
    QChar ThousandSeparator = u',';
    QChar DateSeparator = u'/';
    QChar TimeSeparator = u':';
    // Mask codes as FormatDateTimeMask reads them: d m y h n s z, "/" and ":"
    // for the separators above, AMPM, am/pm, a/p.
    QString ShortDateFormat = QStringLiteral("M/d/yyyy");
    QString LongTimeFormat = QStringLiteral("h:nn:ss AMPM");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    QStringList ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    QStringList LongMonthNames = {"January",   "February", "March",    "April",
                                  "May",       "June",     "July",     "August",
                                  "September", "October",  "November", "December"};
    QStringList ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    QStringList LongDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                "Thursday", "Friday", "Saturday"};

    // The settings of the user's locale.
    static TFormatSettings FromSystemLocale();
};

// The process-wide settings, taken from the user's locale on first use.
// Tests replace them through FormatSettingsScope.
TFormatSettings &FormatSettings();

class FormatSettingsScope
{
public:
    explicit FormatSettingsScope(const TFormatSettings &settings);
    ~FormatSettingsScope();
    FormatSettingsScope(const FormatSettingsScope &) = delete;
    FormatSettingsScope &operator=(const FormatSettingsScope &) = delete;

private:
    TFormatSettings m_saved;
};

namespace KzFormat {

// Days since 30 December 1899, the time of day as the fraction.
double EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                      int msec = 0);
double DateTimeNow();

// Reads a date, a time or both in the locale's short date and long time
// formats; the separators may be the locale's or "/", "-", "." for dates.
std::optional<double> TextToDateTime(const QString &text);

// The locale's date, time and date-time texts; the date-time text leaves
// out a midnight time, and a date-time of day 0 prints only its time.
QString DateToText(double dateTime);
QString TimeToText(double dateTime);
QString DateTimeToText(double dateTime);

// Date-time masks: d dd ddd dddd ddddd dddddd, m mm mmm mmmm (minutes right
// after an hour), yy yyyy, h hh, n nn, s ss, z zzz, t tt, c, am/pm a/p ampm,
// "/" ":" for the locale separators, quoted literals.
QString FormatDateTimeMask(const QString &mask, double dateTime);

// Number masks: sections "positive;negative;zero", "0" and "#" digits, "."
// decimal point, "," thousands, E+ E- e+ e- exponents, quoted literals.
QString FormatFloatMask(const QString &mask, double value);

// The fixed two-decimal form, with the locale's decimal separator.
QString FixedTwoDecimals(double value);
// FixedTwoDecimals of the number a plain decimal text reads as, when that
// is not a whole number, taken from the text's own digits; nothing for texts
// of any other form.
std::optional<QString> FixedTwoDecimalsOfText(QStringView text);
// FixedTwoDecimalsOfText of the number's text as a record set gives it
// (DoubleText), written straight from the number.
std::optional<QString> FixedTwoDecimalsOfNumber(double number);

// Number reading with the locale's decimal separator (the evaluator's
// ParseNumber reads the "." form).
std::optional<double> LocaleTextToFloat(const QString &text);

// Rounds a non-negative value on its shortest decimal text to the given
// decimals, halves away from zero; returns the digits without a point.
struct DecimalDigits
{
    QString whole;
    QString fraction;
};
DecimalDigits RoundDecimalText(double nonNegative, int decimals);
// The same on the text Qt prints for the number: what RoundDecimalText falls
// back to for the numbers its digit path leaves out, and its reference.
DecimalDigits RoundQtDecimalText(double nonNegative, int decimals);

} // namespace KzFormat
