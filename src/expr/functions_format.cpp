/*
 * Converts between text and date-time values kept as doubles, where the whole part counts days
 * from 30 Dec 1899 and the fraction is the time of day, and formats numbers through masks. Every
 * conversion reads one shared TFormatSettings, which starts from the system locale and can be
 * swapped for a while with FormatSettingsScope. Date-time output decodes the double into parts
 * once, then walks the mask code by code; "c", "t" and five or more "d" expand the locale's own
 * formats, nested at most two levels deep. Number masks are split into positive, negative and zero
 * sections; each section is analysed for its placeholders and filled from digits rounded by
 * RoundDecimalText. RoundDecimalText tries the shortest-digits path first and falls back to Qt's
 * text.
 */
#include "expr/functions_format.h"

#include "expr/function_library.h"
#include "platform/number_text.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

// 24 × 60 × 60 × 1000 milliseconds.
constexpr qint64 kMsecPerDay = 86400000;

// Day zero of the double form: 1.0 is 31 Dec 1899 and -1.0 is 29 Dec 1899.
QDate BaseDate()
{
    return QDate(1899, 12, 30);
}

// Qt's locale patterns use "mm" for minutes and "AP" for the day half; the
// mask codes use "nn" and "AMPM" like the templates' own masks.
QString TimePatternFromQt(QString pattern)
{
    // Time-zone "t" codes and the blanks before them go first, so "h:mm:ss AP t" becomes "h:mm:ss
    // AP", then "h:nn:ss AP", then "h:nn:ss AMPM".
    pattern.remove(QRegularExpression(QStringLiteral("\\s*t+")));
    pattern.replace(QStringLiteral("mm"), QStringLiteral("nn"));
    pattern.replace(QRegularExpression(QStringLiteral("AP|ap|A|a")), QStringLiteral("AMPM"));
    return pattern.trimmed();
}

// Month codes are lower case in the masks, so "M/d/yy" becomes "m/d/yy"; a lone "m" there still
// reads as a month because no hour code comes before it.
QString DatePatternFromQt(const QString &pattern)
{
    QString out = pattern;
    out.replace(u'M', u'm');
    return out;
}

// Built during static initialisation; everything below reads and writes this one object.
TFormatSettings g_settings = TFormatSettings::FromSystemLocale();

} // namespace

TFormatSettings TFormatSettings::FromSystemLocale()
{
    TFormatSettings s;
    const QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C)
        return s; // keep the English names and the numeric month/day/year defaults
    for (int i = 1; i <= 12; ++i) {
        s.ShortMonthNames[i - 1] = locale.monthName(i, QLocale::ShortFormat);
        s.LongMonthNames[i - 1] = locale.monthName(i, QLocale::LongFormat);
    }
    for (int i = 0; i < 7; ++i) {
        // Index 0 is Sunday, which matches the dayOfWeek() % 7 lookup in AppendCode.
        const int qtDay = i == 0 ? 7 : i; // Qt counts Monday 1 .. Sunday 7
        s.ShortDayNames[i] = locale.dayName(qtDay, QLocale::ShortFormat);
        s.LongDayNames[i] = locale.dayName(qtDay, QLocale::LongFormat);
    }
    // Only the first character of each locale separator is kept; an empty group separator falls
    // back to a comma.
    s.DecimalSeparator = locale.decimalPoint().at(0);
    s.ThousandSeparator = locale.groupSeparator().isEmpty() ? u',' : locale.groupSeparator().at(0);
    s.ShortDateFormat = DatePatternFromQt(locale.dateFormat(QLocale::ShortFormat));
    s.LongTimeFormat = TimePatternFromQt(locale.timeFormat(QLocale::LongFormat));
    s.TimeAMString = locale.amText();
    s.TimePMString = locale.pmText();
    // The date separator is the first character that is not a d, m or y letter, so "dd.mm.yyyy"
    // gives "."; a format with no such character keeps the default.
    const QRegularExpression dateSep(QStringLiteral("[^dmyDMY]"));
    const auto dm = dateSep.match(s.ShortDateFormat);
    if (dm.hasMatch())
        s.DateSeparator = dm.captured(0).at(0);
    const QRegularExpression timeSep(QStringLiteral("[^hnsHNS]"));
    const auto tm = timeSep.match(s.LongTimeFormat);
    // Only the first non-code character is looked at; if it is a blank, as in "h nn", the default
    // separator stays and no later character is tried.
    if (tm.hasMatch() && !tm.captured(0).at(0).isSpace())
        s.TimeSeparator = tm.captured(0).at(0);
    return s;
}

// A mutable reference to the shared settings: a change made through it affects all later parsing
// and formatting.
TFormatSettings &FormatSettings()
{
    return g_settings;
}

// Copies the current settings and installs the given ones; the destructor puts the copy back, so
// nested scopes unwind in reverse order.
FormatSettingsScope::FormatSettingsScope(const TFormatSettings &settings) : m_saved(g_settings)
{
    g_settings = settings;
}

FormatSettingsScope::~FormatSettingsScope()
{
    g_settings = m_saved;
}

namespace KzFormat {
namespace {

struct DateTimeParts
{
    QDate date;
    int hour = 0, minute = 0, second = 0, msec = 0;
};

// Days are truncated toward zero, and the size of the fraction is rounded to whole milliseconds.
// For -1.25 that gives day -1 (29 Dec 1899) at 06:00. When rounding reaches a full day, as with
// 0.9999999999, the day is carried away from zero.
DateTimeParts Decode(double dateTime)
{
    double days = std::trunc(dateTime);
    qint64 msec = std::llround(std::fabs(dateTime - days) * kMsecPerDay);
    if (msec >= kMsecPerDay) {
        msec -= kMsecPerDay;
        days += dateTime < 0 ? -1 : 1;
    }
    DateTimeParts p;
    p.date = BaseDate().addDays(static_cast<qint64>(days));
    p.hour = static_cast<int>(msec / 3600000);
    p.minute = static_cast<int>(msec / 60000 % 60);
    p.second = static_cast<int>(msec / 1000 % 60);
    p.msec = static_cast<int>(msec % 1000);
    return p;
}

// True when the time of day is non-zero after rounding to milliseconds.
bool HasTime(double dateTime)
{
    const DateTimeParts p = Decode(dateTime);
    return p.hour || p.minute || p.second || p.msec;
}

// The order of day, month and year in the short date format, e.g. "mdy".
QString DateOrder()
{
    // Takes the first d, m and y in any case, so "dd/MM/yyyy" gives "dmy"; a format that lacks one
    // of them, such as "yyyy", falls back to "mdy".
    QString order;
    for (QChar c : FormatSettings().ShortDateFormat) {
        const QChar l = c.toLower();
        if ((l == u'd' || l == u'm' || l == u'y') && !order.contains(l))
            order += l;
    }
    return order.size() == 3 ? order : QStringLiteral("mdy");
}

// Years written with more than two digits are kept as written, so "0024" stays year 24. With 2024
// as the current year, 74 becomes 2074 and 75 becomes 1975.
int ExpandYear(int year, int digits)
{
    if (digits > 2)
        return year;
    // Two-digit years fall within fifty years of today.
    const int current = QDate::currentDate().year();
    int full = current / 100 * 100 + year;
    if (full > current + 50)
        full -= 100;
    else if (full <= current - 50)
        full += 100;
    return full;
}

// Runs of digits separated by single separator characters, as in "5/3/2024"
// or "14:07:09"; false when anything else stands between them.
bool SplitNumbers(QStringView text, const QString &separators, int maxGroups, int maxDigits,
                  QList<QStringView> &groups)
{
    groups.clear();
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype start = i;
        while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128)
            ++i;
        // Fails on an empty group (as in "5//3"), a group that is too long, or one group too many;
        // a single group such as "12" succeeds.
        if (i == start || i - start > maxDigits || groups.size() == maxGroups)
            return false;
        groups << text.mid(start, i - start);
        if (i == text.size())
            break;
        // A separator may not end the text, so "5/3/" fails.
        if (!separators.contains(text[i]) || i + 1 == text.size())
            return false;
        ++i;
    }
    return !groups.isEmpty();
}

std::optional<QDate> ParseDate(QStringView text)
{
    const TFormatSettings &fs = FormatSettings();
    // The usual separators are always accepted, together with the locale's own.
    QString separators = QStringLiteral("/-.");
    if (!separators.contains(fs.DateSeparator))
        separators += fs.DateSeparator;
    QList<QStringView> groups;
    if (!SplitNumbers(text, separators, 3, 4, groups) || groups.size() < 2)
        return std::nullopt;
    // Four leading digits mean the year-first form the record sets print.
    QString order = groups[0].size() == 4 ? QStringLiteral("ymd") : DateOrder();
    int values[3] = {groups[0].toInt(), groups[1].toInt(), 0};
    int yearDigits = 4;
    // With two groups the year is the current year and the remaining letters keep their order:
    // with "dmy", "5/3" is 5 March of this year.
    if (groups.size() == 2) {
        order.remove(u'y');
        values[2] = QDate::currentDate().year();
        order += u'y';
    } else {
        values[2] = groups[2].toInt();
        // The year's digit count comes from the group in the year position, so with "mdy" the text
        // "5/3/24" is expanded to 3 May 2024.
        yearDigits = static_cast<int>(groups[order.indexOf(u'y')].size());
    }
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        if (order[i] == u'd')
            day = values[i];
        else if (order[i] == u'm')
            month = values[i];
        else
            year = values[i];
    }
    const QDate date(ExpandYear(year, yearDigits), month, day);
    // Out-of-range parts such as month 13 or 31 April make the QDate invalid, which rejects the
    // text.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<qint64> ParseTime(QStringView text)
{
    const TFormatSettings &fs = FormatSettings();
    // The day half may follow the clock, with or without a blank.
    qsizetype clockEnd = 0;
    // The clock runs up to the first letter or blank, so both "2:05pm" and "2:05 pm" split into
    // "2:05" and "pm".
    while (clockEnd < text.size() && !text[clockEnd].isLetter() && !text[clockEnd].isSpace())
        ++clockEnd;
    const QStringView clock = text.left(clockEnd);
    const QStringView half = text.mid(clockEnd).trimmed();
    QStringView fraction;
    QStringView hms = clock;
    const qsizetype dot = clock.indexOf(u'.');
    // One to three fraction digits after a dot are allowed, and only when seconds are present:
    // ".5" means 500 ms.
    if (dot >= 0) {
        hms = clock.left(dot);
        fraction = clock.mid(dot + 1);
        if (fraction.isEmpty() || fraction.size() > 3 ||
            !std::all_of(fraction.begin(), fraction.end(), [](QChar c) { return c.isDigit(); }))
            return std::nullopt;
    }
    QList<QStringView> groups;
    if (!SplitNumbers(hms, QString(fs.TimeSeparator) + u':', 3, 2, groups))
        return std::nullopt;
    if (!fraction.isEmpty() && groups.size() < 3)
        return std::nullopt;
    int hour = groups[0].toInt();
    const int minute = groups.size() > 1 ? groups[1].toInt() : 0;
    const int second = groups.size() > 2 ? groups[2].toInt() : 0;
    const int msec = fraction.isEmpty() ? 0 : fraction.toString().leftJustified(3, u'0').toInt();
    if (!half.isEmpty()) {
        // The locale's own words and plain AM/PM are both accepted, in any case, and only with
        // hours 1 to 12.
        const bool am = half.compare(fs.TimeAMString, Qt::CaseInsensitive) == 0 ||
                        half.compare(u"AM", Qt::CaseInsensitive) == 0;
        const bool pm = half.compare(fs.TimePMString, Qt::CaseInsensitive) == 0 ||
                        half.compare(u"PM", Qt::CaseInsensitive) == 0;
        if ((!am && !pm) || hour < 1 || hour > 12)
            return std::nullopt;
        // 12 AM gives 0, 12 PM gives 12, 3 PM gives 15. A bare hour followed by a day half, such
        // as "3 PM", is accepted.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    if (groups.size() == 1 && half.isEmpty())
        return std::nullopt; // a bare number is not a time
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    // Milliseconds since midnight, e.g. 14:30 gives 52,200,000.
    return ((hour * 60LL + minute) * 60 + second) * 1000 + msec;
}

double FromParts(const QDate &date, qint64 msec)
{
    // Before the base date the fraction is subtracted, which mirrors Decode: 29 Dec 1899 06:00
    // gives -1 - 0.25 = -1.25.
    const double days = static_cast<double>(BaseDate().daysTo(date));
    const double frac = static_cast<double>(msec) / kMsecPerDay;
    return days < 0 ? days - frac : days + frac;
}

QString Pad(int value, int width)
{
    // Values wider than the width are not cut, so Pad(2024, 2) gives "2024".
    return QString::number(value).rightJustified(width, u'0');
}

bool UsesDayHalf(const QString &mask, qsizetype from)
{
    // Only the part of the mask from the hour code onward is searched, so a day half written
    // before the hour does not switch it to 12 hours.
    const QString rest = mask.mid(from).toLower();
    return rest.contains(QStringLiteral("am/pm")) || rest.contains(QStringLiteral("a/p")) ||
           rest.contains(QStringLiteral("ampm"));
}

bool HasNonZeroDigit(const QString &digits)
{
    return std::any_of(digits.begin(), digits.end(),
                       [](QChar c) { return c >= u'1' && c <= u'9'; });
}

qsizetype RunLength(const QString &mask, qsizetype i)
{
    const QChar c = mask[i].toLower();
    // Counts repeats of the same letter in any case: "dDmm" gives 2 at position 0.
    qsizetype n = 1;
    while (i + n < mask.size() && mask[i + n].toLower() == c)
        ++n;
    return n;
}

void AppendDateTimeMask(QString &out, const QString &mask, const DateTimeParts &p, double value,
                        int depth);

// One code of a date-time mask at position i; returns the characters it used.
qsizetype AppendCode(QString &out, const QString &mask, qsizetype i, const DateTimeParts &p,
                     double value, bool &afterHour, int depth)
{
    const TFormatSettings &fs = FormatSettings();
    const QChar c = mask[i];
    const QChar l = c.toLower();
    const qsizetype run = RunLength(mask, i);
    // Hours 0 and 12 both show as 12 on the 12-hour clock.
    const int hour12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
    if (c == u'"' || c == u'\'') {
        // Quoted text is copied without its quotes; an unclosed quote runs to the end of the mask.
        const qsizetype end = mask.indexOf(c, i + 1);
        const qsizetype stop = end < 0 ? mask.size() : end;
        out += mask.mid(i + 1, stop - i - 1);
        return stop - i + (end < 0 ? 0 : 1);
    }
    if (l == u'a') {
        const QString rest = mask.mid(i);
        if (rest.startsWith(QStringLiteral("am/pm"), Qt::CaseInsensitive)) {
            const QString t = p.hour < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            // An upper-case first letter upper-cases the whole result, so "AM/PM" gives "PM" and
            // "am/pm" gives "pm"; "ampm" uses the locale's words as they are.
            out += rest.at(0).isUpper() ? t.toUpper() : t;
            return 5;
        }
        if (rest.startsWith(QStringLiteral("a/p"), Qt::CaseInsensitive)) {
            const QString t = p.hour < 12 ? QStringLiteral("a") : QStringLiteral("p");
            out += rest.at(0).isUpper() ? t.toUpper() : t;
            return 3;
        }
        if (rest.startsWith(QStringLiteral("ampm"), Qt::CaseInsensitive)) {
            out += p.hour < 12 ? fs.TimeAMString : fs.TimePMString;
            return 4;
        }
        out += c;
        return 1;
    }
    // The depth limit stops endless recursion when a locale format itself holds "c". At depth 2,
    // "c" falls through and is copied as a literal.
    if (l == u'c' && depth < 2) {
        AppendDateTimeMask(out, fs.ShortDateFormat, p, value, depth + 1);
        if (HasTime(value)) {
            out += u' ';
            AppendDateTimeMask(out, fs.LongTimeFormat, p, value, depth + 1);
        }
        return 1;
    }
    if (l == u'd') {
        const int dow = p.date.dayOfWeek() % 7; // Sunday 0
        // Runs of one or two give the day number, three the short day name, four the long name,
        // and five or six the short date format. At most six letters are used, so a seventh "d"
        // starts a new run.
        if (run == 1 || run == 2)
            out += Pad(p.date.day(), static_cast<int>(run));
        else if (run == 3)
            out += fs.ShortDayNames.value(dow);
        else if (run == 4)
            out += fs.LongDayNames.value(dow);
        else if (depth < 2)
            AppendDateTimeMask(out, fs.ShortDateFormat, p, value, depth + 1);
        return std::min<qsizetype>(run, 6);
    }
    if (l == u'm') {
        // After an hour, "m" or "mm" means minutes, but "mmm" and "mmmm" always give month names.
        // Runs longer than four are split.
        const qsizetype used = std::min<qsizetype>(run, 4);
        if (afterHour && used <= 2)
            out += Pad(p.minute, static_cast<int>(used));
        else if (used <= 2)
            out += Pad(p.date.month(), static_cast<int>(used));
        else
            out += (used == 3 ? fs.ShortMonthNames : fs.LongMonthNames).value(p.date.month() - 1);
        return used;
    }
    if (l == u'y') {
        // One or two letters give two digits; three or more give four, e.g. 2024 shows as "24" or
        // "2024".
        if (run <= 2)
            out += Pad(p.date.year() % 100, 2);
        else
            out += Pad(p.date.year(), 4);
        return std::min<qsizetype>(run, 4);
    }
    if (l == u'h') {
        const int h = UsesDayHalf(mask, i) ? hour12 : p.hour;
        out += Pad(h, run >= 2 ? 2 : 1);
        return std::min<qsizetype>(run, 2);
    }
    if (l == u'n') {
        out += Pad(p.minute, run >= 2 ? 2 : 1);
        return std::min<qsizetype>(run, 2);
    }
    if (l == u's') {
        out += Pad(p.second, run >= 2 ? 2 : 1);
        return std::min<qsizetype>(run, 2);
    }
    if (l == u'z') {
        // Below three letters, milliseconds are printed without padding.
        out += Pad(p.msec, run >= 3 ? 3 : 1);
        return std::min<qsizetype>(run, 3);
    }
    if (l == u't' && depth < 2) {
        AppendDateTimeMask(out, fs.LongTimeFormat, p, value, depth + 1);
        return std::min<qsizetype>(run, 2);
    }
    // "/" and ":" print the settings' separators, so "dd/mm" gives "05.03" when the date separator
    // is ".".
    if (c == u'/')
        out += fs.DateSeparator;
    else if (c == u':')
        out += fs.TimeSeparator;
    else
        out += c;
    return 1;
}

void AppendDateTimeMask(QString &out, const QString &mask, const DateTimeParts &p, double value,
                        int depth)
{
    // "m" right after an hour code means minutes; literals in between do not count.
    bool afterHour = false;
    for (qsizetype i = 0; i < mask.size();) {
        const QChar l = mask[i].toLower();
        const bool isCode = QStringLiteral("cdmyhnszt").contains(l);
        // AppendCode gets a copy of the flag, so it cannot change it. Only code letters reset it,
        // which makes "h:m" and "h\"x\"m" minutes but "h d m" a month.
        bool hourSeen = afterHour;
        i += AppendCode(out, mask, i, p, value, hourSeen, depth);
        if (isCode)
            afterHour = l == u'h';
    }
}

// ---- number masks ----

QStringList SplitSections(const QString &mask)
{
    // Splits at semicolons outside quotes and keeps the quote characters inside each section, so
    // "0.00;(0.00);\"nil\"" gives three sections and "" gives one empty section.
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

struct SectionShape
{
    int intZeros = 0;   // "0" placeholders before the point (minimum integer digits)
    int intDigits = 0;  // all placeholders before the point
    int fracZeros = 0;  // "0" after the point (minimum decimals)
    int fracDigits = 0; // all placeholders after the point (maximum decimals)
    bool thousands = false;
    bool scientific = false;
    bool exponentSign = false; // E+ prints "+" for positive exponents
    int exponentDigits = 0;
};

// "#0#.0#" gives intDigits 3 and intZeros 2, because every placeholder from the first 0 onward
// counts; fracDigits 2 and fracZeros 1, the position of the last 0. Once an exponent is found, the
// rest of the mask outside quotes is skipped.
SectionShape Analyse(const QString &section)
{
    SectionShape s;
    bool afterPoint = false;
    bool seenZero = false;
    QChar quote;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (s.scientific) {
            continue;
        } else if (c == u'0' || c == u'#') {
            if (afterPoint) {
                ++s.fracDigits;
                if (c == u'0')
                    s.fracZeros = s.fracDigits;
            } else {
                ++s.intDigits;
                if (c == u'0')
                    seenZero = true;
                if (seenZero)
                    ++s.intZeros;
            }
        } else if (c == u'.') {
            afterPoint = true;
        } else if (c == u',') {
            s.thousands = !afterPoint;
        } else if ((c == u'E' || c == u'e') && i + 1 < section.size() &&
                   (section[i + 1] == u'+' || section[i + 1] == u'-')) {
            s.scientific = true;
            s.exponentSign = section[i + 1] == u'+';
            // "0.00E+00" gives a shown "+" and two exponent digits.
            for (qsizetype j = i + 2; j < section.size() && section[j] == u'0'; ++j)
                ++s.exponentDigits;
        }
    }
    return s;
}

QString GroupThousands(const QString &digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Inserts a separator before each group of three counted from the right: "1234567" gives
        // "1,234,567".
        if (i > 0 && (n - i) % 3 == 0)
            out += FormatSettings().ThousandSeparator;
        out += digits[i];
    }
    return out;
}

QString FormatSection(const QString &section, double absValue, bool withMinus)
{
    const SectionShape shape = Analyse(section);
    int exponent = 0;
    double mantissa = absValue;
    if (shape.scientific && absValue != 0) {
        // The exponent leaves intDigits digits before the point: with "0.00E+00", 12345 gives
        // exponent 4 and mantissa 1.2345.
        exponent = static_cast<int>(std::floor(std::log10(absValue))) - (shape.intDigits - 1);
        mantissa = absValue / std::pow(10.0, exponent);
        const DecimalDigits probe = RoundDecimalText(mantissa, shape.fracDigits);
        // When rounding adds a digit, as 9.999 with two decimals rounding to "10.00", the exponent
        // goes up by one and the result becomes "1.00E+01".
        if (probe.whole.size() > std::max(shape.intDigits, 1)) {
            ++exponent;
            mantissa = absValue / std::pow(10.0, exponent);
        }
    }
    DecimalDigits d = RoundDecimalText(mantissa, shape.fracDigits);
    QString whole = d.whole;
    // Leading zeros are dropped and then restored up to intZeros, so 0.5 prints as ".5" under
    // "#.##" and as "0.50" under "0.00".
    while (whole.startsWith(u'0'))
        whole.remove(0, 1);
    if (whole.size() < shape.intZeros)
        whole = whole.rightJustified(shape.intZeros, u'0');
    QString fraction = d.fraction;
    // Trailing zeros are dropped down to the required "0" count, giving 2.5 as "2.5" under "0.0#".
    while (fraction.size() > shape.fracZeros && fraction.endsWith(u'0'))
        fraction.chop(1);

    // Digits before the point fill the placeholders from the right; extra
    // leading digits go where the first placeholder stands.
    QStringList intSlots;
    {
        qsizetype pos = whole.size();
        for (int k = 0; k < shape.intDigits; ++k) {
            // Digits fill the slots from the right one per placeholder, and the leftmost slot
            // takes the rest: 12345 under "#0" gives the slots "1234" and "5".
            const qsizetype take = (k == shape.intDigits - 1) ? pos : std::min<qsizetype>(1, pos);
            intSlots.prepend(whole.mid(pos - take, take));
            pos -= take;
        }
        if (shape.intDigits == 0 && !whole.isEmpty())
            intSlots << whole;
    }
    if (shape.thousands) {
        // The grouped digits go into the first slot and the others are left empty, so "#,##0"
        // prints 1234567 as "1,234,567".
        const QString grouped = GroupThousands(intSlots.join(QString()));
        intSlots = QStringList(grouped);
        for (int k = 1; k < shape.intDigits; ++k)
            intSlots << QString();
    }

    QString out;
    if (withMinus)
        out += u'-';
    int intIndex = 0, fracIndex = 0;
    bool afterPoint = false, pointDone = false;
    QChar quote;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            if (!afterPoint) {
                if (shape.intDigits == 0)
                    continue;
                out += intSlots.value(intIndex++);
            } else if (fracIndex < fraction.size()) {
                out += fraction[fracIndex++];
            }
        } else if (c == u'.') {
            // With no integer placeholders, the whole digits appear at the point: ".00" prints
            // 12.5 as "12.50".
            if (shape.intDigits == 0 && !pointDone)
                out += whole == QStringLiteral("0") ? QString() : whole;
            afterPoint = true;
            // The separator appears only if fraction digits remain, so "0.##" prints 3 as "3".
            if (!pointDone && !fraction.isEmpty())
                out += FormatSettings().DecimalSeparator;
            pointDone = true;
        } else if (c == u',') {
            continue;
        } else if ((c == u'E' || c == u'e') && shape.scientific && i + 1 < section.size() &&
                   (section[i + 1] == u'+' || section[i + 1] == u'-')) {
            out += c;
            // "E-" shows only negative signs and "E+" shows both. The digits are padded to the
            // count of zeros, and the sign and zeros of the mask are skipped.
            if (exponent < 0)
                out += u'-';
            else if (shape.exponentSign)
                out += u'+';
            out += QString::number(std::abs(exponent)).rightJustified(shape.exponentDigits, u'0');
            i += 1 + shape.exponentDigits;
        } else {
            out += c;
        }
    }
    return out;
}

bool IsZeroAfterRounding(const QString &section, double absValue)
{
    // Tells whether the value shows as zero under the section's decimals: 0.004 does under "0.00".
    // Scientific sections count only an exact zero.
    const SectionShape shape = Analyse(section);
    if (shape.scientific)
        return absValue == 0;
    const DecimalDigits d = RoundDecimalText(absValue, shape.fracDigits);
    return !HasNonZeroDigit(d.whole) && !HasNonZeroDigit(d.fraction);
}

// Rounding on the digits below works on a stack buffer: the whole part of
// the largest double has 309 digits.
constexpr size_t MaxFixedLength = 400;
// Whole digits (at most 309), 30 decimals and a carry digit stay well within the 400-character
// buffer.
constexpr int MaxFastDecimals = 30;

bool HasNonZeroDigit(const char *digits, size_t length)
{
    return std::any_of(digits, digits + length, [](char c) { return c >= '1' && c <= '9'; });
}

// The shortest digits that read back as the (finite, non-negative) number,
// laid out without an exponent as whole digits then the given number of
// decimals, rounded half up on those digits: what RoundDecimalText gives,
// without the text detour. Writes the whole part's length and the total
// length; false for numbers it leaves to that path.
bool RoundShortestDigits(double nonNegative, int decimals, char *out, size_t &wholeLength,
                         size_t &length)
{
    ShortestDigits shortest;
    // Negative zero and numbers that FindShortestDigits declines go to the Qt path.
    if (std::signbit(nonNegative) || !FindShortestDigits(nonNegative, shortest))
        return false;
    const char *digits = shortest.Digits;
    const int count = shortest.Count;
    const int exponent = shortest.Exponent;
    // The first digit stands for 10^exponent: point is the count of digits
    // before the decimal point, fixed text as it would print.
    const int point = exponent + 1;
    size_t n = 0;
    // For 0.00123 the exponent is -3 and the point -2, so the whole part is "0" and the fraction
    // starts with two zeros.
    if (point <= 0) {
        out[n++] = '0';
    } else {
        for (int i = 0; i < point; ++i)
            out[n++] = i < count ? digits[i] : '0';
    }
    wholeLength = n;
    // The fraction's digits: leading zeros, then the digits after the point.
    const auto fractionDigit = [&](int k) -> char { // k-th digit after the point, 0-based
        const int index = point + k;
        return index < 0 ? '0' : (index < count ? digits[index] : '\0');
    };
    const int fractionLength = std::max(0, count - std::max(point, 0)) + std::max(0, -point);
    for (int k = 0; k < decimals; ++k)
        out[n++] = k < fractionLength ? fractionDigit(k) : '0';
    // Half up on the first dropped digit: 0.125 has digits "125" and point 0, so two decimals give
    // "0" and "13".
    const bool roundUp = fractionLength > decimals && fractionDigit(decimals) >= '5';
    if (roundUp) {
        size_t i = n;
        while (i > 0 && out[i - 1] == '9')
            out[--i] = '0';
        // A carry through every digit, as 999.995 to two decimals, shifts the text right and adds
        // a leading 1 to the whole part, giving "1000" and "00".
        if (i == 0) {
            std::memmove(out + 1, out, n);
            out[0] = '1';
            ++n;
            ++wholeLength;
        } else {
            ++out[i - 1];
        }
    }
    length = n;
    return true;
}

} // namespace

double EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    // No range check is made here. 1 Jan 1900 at 12:00 gives 2.5.
    return FromParts(QDate(year, month, day), ((hour * 60LL + minute) * 60 + second) * 1000 + msec);
}

double DateTimeNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Uses the local clock.
    return FromParts(now.date(), now.time().msecsSinceStartOfDay());
}

std::optional<double> TextToDateTime(const QString &text)
{
    const QStringView t = QStringView(text).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // The first blank-free word is tried as a date. If it parses, the rest must be a time or the
    // whole text fails; otherwise the whole text, blanks included, is tried as a time.
    qsizetype blank = 0;
    while (blank < t.size() && !t[blank].isSpace())
        ++blank;
    if (const auto date = ParseDate(t.left(blank))) {
        if (blank == t.size())
            return FromParts(*date, 0);
        if (const auto time = ParseTime(t.mid(blank).trimmed()))
            return FromParts(*date, *time);
        return std::nullopt;
    }
    if (const auto time = ParseTime(t))
        return static_cast<double>(*time) / kMsecPerDay;
    return std::nullopt;
}

QString DateToText(double dateTime)
{
    return FormatDateTimeMask(FormatSettings().ShortDateFormat, dateTime);
}

QString TimeToText(double dateTime)
{
    return FormatDateTimeMask(FormatSettings().LongTimeFormat, dateTime);
}

QString DateTimeToText(double dateTime)
{
    // "c" prints the short date, followed by the long time when the time of day is not zero.
    return FormatDateTimeMask(QStringLiteral("c"), dateTime);
}

QString FormatDateTimeMask(const QString &mask, double dateTime)
{
    // Texts beyond three million days either side of the base date, and values that are not
    // finite, print as empty.
    if (!std::isfinite(dateTime) || std::fabs(dateTime) > 3.0e6)
        return {};
    QString out;
    AppendDateTimeMask(out, mask, Decode(dateTime), dateTime, 0);
    return out;
}

QString FormatFloatMask(const QString &mask, double value)
{
    if (!std::isfinite(value))
        return expr::FormatNumber(value);
    const QStringList sections = SplitSections(mask);
    const double absValue = std::fabs(value);
    QString section = sections.value(0);
    bool withMinus = value < 0;
    // A non-empty negative section replaces the minus, because that section writes its own sign
    // text.
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        section = sections[1];
        withMinus = false;
    }
    // The zero section is chosen when the value rounds to zero in the section already picked, so
    // -0.001 under "0.00;(0.00);nil" gives "nil".
    if (sections.size() > 2 && !sections[2].isEmpty() && IsZeroAfterRounding(section, absValue))
        return FormatSection(sections[2], 0, false);
    // A value that rounds to zero drops its minus: -0.001 under "0.00" gives "0.00", not "-0.00".
    if (withMinus && IsZeroAfterRounding(section, absValue))
        withMinus = false;
    return FormatSection(section, absValue, withMinus);
}

QString FixedTwoDecimals(double value)
{
    const QChar separator = FormatSettings().DecimalSeparator;
    std::array<char, MaxFixedLength> text;
    size_t wholeLength = 0;
    size_t length = 0;
    if (!RoundShortestDigits(std::fabs(value), 2, text.data(), wholeLength, length)) {
        const DecimalDigits d = RoundQtDecimalText(std::fabs(value), 2);
        QString out = d.whole + separator + d.fraction;
        // A minus appears only when some non-zero digit shows, so -0.001 gives "0.00".
        if (value < 0 && HasNonZeroDigit(out))
            out.prepend(u'-');
        return out;
    }
    // The separator test matches the fallback branch, which checks the joined text including the
    // separator.
    const bool minus = value < 0 && (HasNonZeroDigit(text.data(), length) ||
                                     (separator >= u'1' && separator <= u'9'));
    QString out(qsizetype(length) + 1 + (minus ? 1 : 0), Qt::Uninitialized);
    QChar *to = out.data();
    if (minus)
        *to++ = u'-';
    for (size_t i = 0; i < length; ++i) {
        if (i == wholeLength)
            *to++ = separator;
        *to++ = QLatin1Char(text[i]);
    }
    return out;
}

// Up to fifteen digits are the shortest digits of the double they read as,
// so for "-"?, a whole part without leading zeros, "." and one or two
// decimals that are not all zero, rounding to two decimals only pads: the
// digits are copied instead of read, found again and rounded.
std::optional<QString> FixedTwoDecimalsOfText(QStringView text)
{
    const qsizetype size = text.size();
    const qsizetype first = size > 0 && text[0] == u'-' ? 1 : 0;
    // The point must be the second- or third-last character, that is, one or two decimals.
    const qsizetype point = size > 2 && text[size - 2] == u'.'   ? size - 2
                            : size > 3 && text[size - 3] == u'.' ? size - 3
                                                                 : -1;
    // Fifteen digits, the point, and perhaps the minus.
    if (point <= first || size - first > 16 || (point - first > 1 && text[first] == u'0'))
        return std::nullopt;
    bool nonZeroDecimal = false;
    for (qsizetype i = first; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (i == point)
            continue;
        if (c < u'0' || c > u'9')
            return std::nullopt;
        nonZeroDecimal |= i > point && c != u'0';
    }
    // All-zero decimals such as "3.00" are left to the rounding path; "-12.5" gives "-12,50" when
    // the separator is a comma.
    if (!nonZeroDecimal)
        return std::nullopt;
    const bool oneDecimal = point == size - 2;
    QString out(size + (oneDecimal ? 1 : 0), Qt::Uninitialized);
    char16_t *to = reinterpret_cast<char16_t *>(out.data());
    std::copy(text.utf16(), text.utf16() + size, to);
    to[point] = FormatSettings().DecimalSeparator.unicode();
    if (oneDecimal)
        to[size] = u'0';
    return out;
}

std::optional<QString> FixedTwoDecimalsOfNumber(double number)
{
    return TwoDecimalText(number, FormatSettings().DecimalSeparator.unicode());
}

std::optional<double> LocaleTextToFloat(const QString &text)
{
    const QChar sep = FormatSettings().DecimalSeparator;
    if (sep == u'.')
        return expr::ParseNumber(text);
    // With another separator, text that contains a point is refused instead of being read the
    // English way; "1,5" becomes "1.5".
    if (text.contains(u'.'))
        return std::nullopt;
    QString t = text;
    t.replace(sep, u'.');
    return expr::ParseNumber(t);
}

DecimalDigits RoundDecimalText(double nonNegative, int decimals)
{
    std::array<char, MaxFixedLength> digits;
    size_t wholeLength = 0;
    size_t length = 0;
    // The fast path handles 0 to 30 decimals; other counts, and numbers it declines, use Qt's
    // shortest text.
    if (decimals >= 0 && decimals <= MaxFastDecimals &&
        RoundShortestDigits(nonNegative, decimals, digits.data(), wholeLength, length))
        return {QString::fromLatin1(digits.data(), qsizetype(wholeLength)),
                QString::fromLatin1(digits.data() + wholeLength, qsizetype(length - wholeLength))};
    return RoundQtDecimalText(nonNegative, decimals);
}

DecimalDigits RoundQtDecimalText(double nonNegative, int decimals)
{
    // Qt prints the shortest digits without an exponent.
    const QString text = QString::number(nonNegative, 'f', QLocale::FloatingPointShortest);
    const qsizetype point = text.indexOf(u'.');
    QString whole = point < 0 ? text : text.left(point);
    QString fraction = point < 0 ? QString() : text.mid(point + 1);
    bool roundUp = false;
    if (fraction.size() > decimals) {
        // Only the first dropped digit decides the rounding: "2.675" to two decimals gives "2" and
        // "68".
        roundUp = fraction[decimals] >= u'5';
        fraction.truncate(decimals);
    }
    fraction = fraction.leftJustified(decimals, u'0');
    if (roundUp) {
        QString digits = whole + fraction;
        qsizetype i = digits.size() - 1;
        for (; i >= 0 && digits[i] == u'9'; --i)
            digits[i] = u'0';
        // A carry through all digits adds a leading 1: 9.995 gives "10" and "00".
        if (i < 0)
            digits.prepend(u'1');
        else
            digits[i] = QChar(digits[i].unicode() + 1);
        whole = digits.left(digits.size() - decimals);
        fraction = digits.right(decimals);
    }
    return {whole, fraction};
}

} // namespace KzFormat
