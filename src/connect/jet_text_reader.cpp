/*
 * Reads a text file in a folder as a table. Connection properties (HDR, FMT, CharacterSet) give
 * defaults and a schema.ini section for the file overrides them. ReadTable finds the file, checks
 * its size limits and hands the bytes to Parse, which decodes them (a byte order mark wins over
 * the configured code page), cuts them into records with DelimitedScanner or fixed widths, takes
 * the header row and builds one field per column. Types come from schema.ini or else from
 * ValueConverter::Guess over the first MaxScanRows data rows; ValueConverter then turns each value
 * into its field's type, unreadable values becoming null.
 */
#include "connect/jet_text_reader.h"

#include "platform/ado_filter.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/input_limits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <optional>

namespace {

// The most columns a text table has; further values of a line are dropped.
constexpr int MaxColumns = 255;

// Trimmed and case-insensitive; "-1" counts as true as well as "1", and any other text, empty
// included, is false.
bool IsTrue(const QString &value)
{
    const QString v = value.trimmed().toLower();
    return v == QLatin1String("true") || v == QLatin1String("yes") || v == QLatin1String("1") ||
           v == QLatin1String("-1") || v == QLatin1String("on");
}

// "Delimited(;)", "TabDelimited", "CSVDelimited", "FixedLength".
void ApplyLayout(const QString &value, TextFormat &format)
{
    // "Delimited(;)" is accepted only as exactly 12 characters, the ten of "Delimited(", one
    // delimiter and ")", so v[10] is ";". Plain "Delimited" means commas like CSVDelimited, and an
    // unknown value leaves the format as it was.
    const QString v = value.trimmed();
    if (v.compare(QLatin1String("TabDelimited"), Qt::CaseInsensitive) == 0) {
        format.Layout = TextLayout::TabDelimited;
        format.Delimiter = u'\t';
    } else if (v.compare(QLatin1String("FixedLength"), Qt::CaseInsensitive) == 0) {
        format.Layout = TextLayout::FixedLength;
    } else if (v.startsWith(QLatin1String("Delimited("), Qt::CaseInsensitive) && v.endsWith(u')') &&
               v.size() == 12) {
        format.Layout = TextLayout::Delimited;
        format.Delimiter = v[10];
    } else if (v.compare(QLatin1String("CSVDelimited"), Qt::CaseInsensitive) == 0 ||
               v.compare(QLatin1String("Delimited"), Qt::CaseInsensitive) == 0) {
        format.Layout = TextLayout::CsvDelimited;
        format.Delimiter = u',';
    }
}

TFieldType SchemaType(const QString &word)
{
    struct Entry
    {
        const char *name;
        TFieldType type;
    };
    // Looked up case-insensitively; a word not listed gives ftUnknown, which ParseColumnSpec turns
    // into text.
    static const Entry types[] = {
        {"bit", ftBoolean},      {"byte", ftSmallint},     {"short", ftSmallint},
        {"integer", ftSmallint}, {"long", ftInteger},      {"currency", ftCurrency},
        {"single", ftFloat},     {"double", ftFloat},      {"float", ftFloat},
        {"decimal", ftFloat},    {"datetime", ftDateTime}, {"date", ftDateTime},
        {"text", ftString},      {"char", ftString},       {"memo", ftMemo},
        {"longchar", ftMemo},
    };
    for (const Entry &e : types)
        if (word.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0)
            return e.type;
    return ftUnknown;
}

// "Name Type [Width n]" with the name in double quotes when it has blanks.
std::optional<TextColumnSpec> ParseColumnSpec(const QString &value)
{
    // "Order Date" DateTime gives the name Order Date and ftDateTime; Amount Long Width 10 gives
    // Amount, ftInteger and width 10. An unclosed quote or an empty name rejects the entry.
    QString rest = value.trimmed();
    TextColumnSpec column;
    if (rest.startsWith(u'"')) {
        const qsizetype close = rest.indexOf(u'"', 1);
        if (close < 0)
            return std::nullopt;
        column.Name = rest.mid(1, close - 1);
        rest = rest.mid(close + 1);
    } else {
        column.Name = rest.section(u' ', 0, 0, QString::SectionSkipEmpty);
        rest = rest.section(u' ', 1, -1, QString::SectionSkipEmpty);
    }
    const QStringList words = rest.split(u' ', Qt::SkipEmptyParts);
    if (column.Name.isEmpty())
        return std::nullopt;
    column.Type = words.isEmpty() ? ftString : SchemaType(words[0]);
    if (column.Type == ftUnknown)
        column.Type = ftString;
    // Width is looked for after the type word and needs a word after it; the number is clamped to
    // 0..65535 and a non-number gives 0.
    for (qsizetype i = 1; i + 1 < words.size(); ++i)
        if (words[i].compare(QLatin1String("Width"), Qt::CaseInsensitive) == 0)
            column.Width = std::clamp(words[i + 1].toInt(), 0, 65535);
    return column;
}

// The OEM code page that goes with an ANSI one.
QString OemCodePage()
{
    // Matched by the end of the ANSI name, so a name ending in 1251 gives 866; a page not listed
    // gives 850.
    const QString ansi = LegacyCodePage().toLower();
    struct Pair
    {
        const char *ansi;
        const char *oem;
    };
    static const Pair pairs[] = {
        {"1250", "852"}, {"1251", "866"}, {"1253", "737"}, {"1254", "857"},
        {"1255", "862"}, {"1256", "720"}, {"1257", "775"},
    };
    for (const Pair &p : pairs)
        if (ansi.endsWith(QLatin1String(p.ansi)))
            return QString::fromLatin1(p.oem);
    return QStringLiteral("850");
}

QString DecoderName(const QString &codePage)
{
    const QString cp = codePage.trimmed();
    // An empty setting means the ANSI legacy code page; "Unicode" and 1200 both mean UTF-16LE; any
    // other name must be known to NormalizeCodePageName or the read fails.
    if (cp.isEmpty() || cp.compare(QLatin1String("ANSI"), Qt::CaseInsensitive) == 0)
        return LegacyCodePage();
    if (cp.compare(QLatin1String("OEM"), Qt::CaseInsensitive) == 0)
        return NormalizeCodePageName(OemCodePage());
    if (cp.compare(QLatin1String("Unicode"), Qt::CaseInsensitive) == 0 ||
        cp == QLatin1String("1200"))
        return QStringLiteral("UTF-16LE");
    const QString name = NormalizeCodePageName(cp);
    if (name.isEmpty())
        throw RecordSetError(QStringLiteral("Unknown character set of a text table: ") + cp);
    return name;
}

QString DecodeFile(const QByteArray &bytes, const QString &codePage)
{
    // A byte order mark decides the encoding whatever the code page setting says, and its bytes
    // are skipped before decoding.
    const ByteOrderMark mark = DetectByteOrderMark(bytes);
    QString name;
    switch (mark.encoding) {
    case TextEncoding::Utf8:
        name = QStringLiteral("UTF-8");
        break;
    case TextEncoding::Utf16LE:
        name = QStringLiteral("UTF-16LE");
        break;
    case TextEncoding::Utf16BE:
        name = QStringLiteral("UTF-16BE");
        break;
    default:
        name = DecoderName(codePage);
        // Text written here is UTF-8 without a mark; an ANSI file is rarely valid UTF-8.
        if (name == LegacyCodePage() && IsValidUtf8(bytes))
            name = QStringLiteral("UTF-8");
        break;
    }
    // A name NormalizeCodePageName accepted may still be unknown to QStringDecoder, which is
    // checked here.
    QStringDecoder decoder(name.toLatin1().constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        throw RecordSetError(QStringLiteral("Unknown character set of a text table: ") + name);
    return decoder.decode(QByteArrayView(bytes).sliced(mark.length));
}

using Record = std::vector<std::optional<QString>>; // nullopt: no value

// Cuts delimited text into records; quoted values may hold delimiters,
// doubled quotes and line breaks.
class DelimitedScanner
{
public:
    // Keeps a reference to the text, which must outlive the scanner.
    DelimitedScanner(const QString &text, QChar delimiter, QChar quote)
        : m_text(text), m_delimiter(delimiter), m_quote(quote)
    {
    }

    bool AtEnd() const { return m_pos >= m_text.size(); }

    // Reads values until one ends a line; values past MaxColumns are still consumed, so the next
    // record starts on the next line, but are dropped.
    Record Next()
    {
        Record record;
        for (;;) {
            const auto [value, endOfLine] = NextValue();
            if (static_cast<int>(record.size()) < MaxColumns)
                record.push_back(value);
            if (endOfLine)
                return record;
        }
    }

private:
    // Returns the value and whether it ended the line. Leading blanks are skipped unless the blank
    // is itself the delimiter.
    std::pair<std::optional<QString>, bool> NextValue()
    {
        const qsizetype size = m_text.size();
        while (m_pos < size && m_text[m_pos] == u' ' && m_delimiter != u' ')
            ++m_pos;
        QString value;
        bool quoted = false;
        // Inside quotes, delimiters and line breaks belong to the value and a doubled quote stands
        // for one; the loop ends at a lone quote or the end of the text.
        if (!m_quote.isNull() && m_pos < size && m_text[m_pos] == m_quote) {
            quoted = true;
            ++m_pos;
            while (m_pos < size) {
                const QChar c = m_text[m_pos++];
                if (c != m_quote) {
                    value += c;
                } else if (m_pos < size && m_text[m_pos] == m_quote) {
                    value += c;
                    ++m_pos;
                } else {
                    break;
                }
            }
        }
        // After a closing quote, anything up to the delimiter or line end is passed over and not
        // kept, so "ab"x, gives ab; an unquoted value is the trimmed run itself.
        const qsizetype start = m_pos;
        while (m_pos < size && m_text[m_pos] != m_delimiter && m_text[m_pos] != u'\n' &&
               m_text[m_pos] != u'\r')
            ++m_pos;
        if (!quoted)
            value = m_text.mid(start, m_pos - start).trimmed();
        bool endOfLine = true;
        if (m_pos < size && m_text[m_pos] == m_delimiter) {
            ++m_pos;
            endOfLine = false;
        } else {
            SkipLineEnd();
        }
        // An empty value, quoted or not, is nullopt; a record of a single nullopt is a blank line,
        // which SplitRecords drops.
        if (value.isEmpty())
            return {std::nullopt, endOfLine};
        return {value, endOfLine};
    }

    // Takes \r\n, a lone \r or a lone \n as one line end.
    void SkipLineEnd()
    {
        if (m_pos < m_text.size() && m_text[m_pos] == u'\r')
            ++m_pos;
        if (m_pos < m_text.size() && m_text[m_pos] == u'\n')
            ++m_pos;
    }

    const QString &m_text;
    QChar m_delimiter;
    QChar m_quote;
    qsizetype m_pos = 0;
};

bool IsBlankLine(const QString &line)
{
    return line.trimmed().isEmpty();
}

std::vector<Record> SplitRecords(const QString &text, const TextFormat &format)
{
    std::vector<Record> records;
    // Fixed-length lines are cut by the schema's widths in order: with widths 3 and 5, "abc12345"
    // gives "abc" and "12345". A short line gives nulls for missing columns, characters past the
    // last width are ignored, and blank lines are skipped.
    if (format.Layout == TextLayout::FixedLength) {
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
        for (const QString &line : text.split(lineBreak)) {
            if (IsBlankLine(line))
                continue;
            Record record;
            qsizetype at = 0;
            for (const TextColumnSpec &column : format.Columns) {
                const QString value = line.mid(at, column.Width).trimmed();
                at += column.Width;
                record.push_back(value.isEmpty() ? std::nullopt : std::optional<QString>(value));
            }
            records.push_back(std::move(record));
        }
        return records;
    }
    // TabDelimited always splits on tabs; other layouts use the format's delimiter, and a null
    // TextDelimiter turns quote handling off.
    const QChar delimiter =
        format.Layout == TextLayout::TabDelimited ? QChar(u'\t') : format.Delimiter;
    DelimitedScanner scanner(text, delimiter, format.TextDelimiter);
    while (!scanner.AtEnd()) {
        Record record = scanner.Next();
        const bool blank = record.size() == 1 && !record.front().has_value();
        if (!blank)
            records.push_back(std::move(record));
    }
    return records;
}

// A date format of numbers and separators only ("dd.mm.yyyy hh:nn"), read
// without QDateTime's general parser, which costs most of a large file's
// reading. Time parts missing at the end of a value count as zero.
class NumericDateFormat
{
public:
    // Letters are taken in runs of one letter, ignoring case: d, dd, m, mm, n, nn, h, hh, s, ss,
    // yy and yyyy. Any other run, such as mmm or the letters of AM/PM, marks the format invalid so
    // the caller falls back to other parsers; each non-letter becomes a literal that must match
    // exactly.
    explicit NumericDateFormat(const QString &jetFormat)
    {
        bool afterHour = false;
        for (qsizetype i = 0; i < jetFormat.size();) {
            const QChar c = jetFormat[i].toLower();
            qsizetype run = 1;
            while (i + run < jetFormat.size() && jetFormat[i + run].toLower() == c)
                ++run;
            i += run;
            if (!c.isLetter()) {
                for (qsizetype k = 0; k < run; ++k)
                    m_parts.push_back({Part::Literal, c});
                continue;
            }
            // m right after an hour part means minutes, as in "h:m"; literals between do not reset
            // that, since they skip this code.
            Part part;
            if (c == u'd' && run <= 2)
                part = Part::Day;
            else if (c == u'm' && run <= 2)
                part = afterHour ? Part::Minute : Part::Month;
            else if (c == u'n' && run <= 2)
                part = Part::Minute;
            else if (c == u'y' && (run == 2 || run == 4))
                part = run == 2 ? Part::Year2 : Part::Year4;
            else if (c == u'h' && run <= 2)
                part = Part::Hour;
            else if (c == u's' && run <= 2)
                part = Part::Second;
            else {
                m_valid = false;
                return;
            }
            afterHour = part == Part::Hour;
            m_parts.push_back({part, QChar()});
        }
        m_valid = !m_parts.empty();
    }

    bool Valid() const { return m_valid; }

    // Each numeric part takes one or two digits, yyyy exactly four, so "5.1.2024" reads with
    // d.m.yyyy; yy below 30 is 20xx and from 30 on 19xx, so 05 gives 2005 and 75 gives 1975.
    std::optional<QDateTime> Read(const QString &text) const
    {
        int values[7] = {0, 0, 0, 0, 0, 0, 0}; // day month year hour minute second
        bool seen[7] = {};
        qsizetype at = 0;
        const qsizetype end = text.size();
        for (size_t p = 0; p < m_parts.size(); ++p) {
            const auto &[part, literal] = m_parts[p];
            // Once the text is used up, a remaining tail of a literal and time parts is skipped:
            // "2024-1-5" read with "yyyy-m-d h:n:s" stops at the blank and gives midnight.
            if (at == end && OnlyTimeLeft(p))
                break;
            if (part == Part::Literal) {
                if (at == end || text[at] != literal)
                    return std::nullopt;
                ++at;
                continue;
            }
            const int most = part == Part::Year4 ? 4 : 2;
            int digits = 0;
            int value = 0;
            while (at < end && digits < most && text[at].isDigit()) {
                value = value * 10 + text[at].digitValue();
                ++at;
                ++digits;
            }
            if (digits == 0 || (part == Part::Year4 && digits != 4))
                return std::nullopt;
            if (part == Part::Year2)
                value += value < 30 ? 2000 : 1900;
            const int slot = SlotOf(part);
            values[slot] = value;
            seen[slot] = true;
        }
        // Left-over characters reject the value, so "2024-1-5x" is no date.
        if (at != end)
            return std::nullopt;
        // Without a year the value is a time on 1899-12-30; a missing month or day counts as 1,
        // and QDate and QTime reject impossible values such as 31.02.
        const QDate date = seen[2]
                               ? QDate(values[2], seen[1] ? values[1] : 1, seen[0] ? values[0] : 1)
                               : QDate(1899, 12, 30);
        const QTime time(values[3], values[4], values[5]);
        if (!date.isValid() || !time.isValid())
            return std::nullopt;
        return QDateTime(date, time);
    }

private:
    enum class Part
    {
        Day,
        Month,
        Year2,
        Year4,
        Hour,
        Minute,
        Second,
        Literal
    };

    static int SlotOf(Part part)
    {
        switch (part) {
        case Part::Day:
            return 0;
        case Part::Month:
            return 1;
        case Part::Year2:
        case Part::Year4:
            return 2;
        case Part::Hour:
            return 3;
        case Part::Minute:
            return 4;
        default:
            return 5;
        }
    }

    // True only when from points at a literal after at least one earlier part and nothing but
    // literals and time parts follow, so text ending inside the date parts never counts as
    // complete.
    bool OnlyTimeLeft(size_t from) const
    {
        for (size_t p = from; p < m_parts.size(); ++p) {
            const Part part = m_parts[p].first;
            if (part != Part::Literal && part != Part::Hour && part != Part::Minute &&
                part != Part::Second)
                return false;
        }
        return from > 0 && m_parts[from].first == Part::Literal;
    }

    std::vector<std::pair<Part, QChar>> m_parts;
    bool m_valid = true;
};

// Dates of unknown layout: the numeric forms first, then the forms with
// AM/PM or fractions of a second.
std::optional<QDateTime> GuessDateTime(const QString &text)
{
    // Tried in order and the first match wins: "1/5/2024" reads only as m/d/yyyy, 5 January, and
    // "1.5.2024" only as d.m.yyyy, 1 May.
    static const NumericDateFormat formats[] = {
        NumericDateFormat(QStringLiteral("yyyy-m-d h:n:s")),
        NumericDateFormat(QStringLiteral("d.m.yyyy h:n:s")),
        NumericDateFormat(QStringLiteral("m/d/yyyy h:n:s")),
        NumericDateFormat(QStringLiteral("yyyy/m/d h:n:s")),
    };
    const QString trimmed = text.trimmed();
    // A value not starting with a digit is no date here, and only values with a colon go on to
    // ParseFilterDateTime.
    if (trimmed.isEmpty() || !trimmed[0].isDigit())
        return std::nullopt;
    for (const NumericDateFormat &format : formats)
        if (auto moment = format.Read(trimmed))
            return moment;
    if (!trimmed.contains(u':'))
        return std::nullopt;
    return ParseFilterDateTime(trimmed);
}

class ValueConverter
{
public:
    // Both date readers come from the schema's DateTimeFormat: the digit reader when the format is
    // purely numeric, the Qt format string otherwise. With no DateTimeFormat both are empty and
    // only GuessDateTime is used.
    explicit ValueConverter(const TextFormat &format)
        : m_decimal(format.DecimalSymbol), m_numericFormat(format.DateTimeFormat),
          m_dateFormat(format.DateTimeFormat.isEmpty()
                           ? QString()
                           : JetTextReader::QtDateTimeFormat(format.DateTimeFormat))
    {
    }

    // With a comma as DecimalSymbol, "1.234,5" loses its dots as thousands separators and becomes
    // "1234.5"; with a dot the text is used as it is.
    QString Number(const QString &text) const
    {
        if (m_decimal == u'.')
            return text;
        return QString(text).replace(u'.', QString()).replace(m_decimal, u'.');
    }

    std::optional<QDateTime> DateTime(const QString &text) const
    {
        // When the digit reader applies but fails, the Qt format is not tried; either way
        // GuessDateTime has the last word.
        if (m_numericFormat.Valid()) {
            if (auto moment = m_numericFormat.Read(text))
                return moment;
        } else if (!m_dateFormat.isEmpty()) {
            const QDateTime moment = QDateTime::fromString(text, m_dateFormat);
            if (moment.isValid())
                return moment;
        }
        return GuessDateTime(text);
    }

    // A value that does not convert to its field's number or date type becomes null rather than
    // failing the read; Boolean never fails, since IsTrue reads anything else as false; memo,
    // string and unknown types keep the text.
    QVariant Convert(const std::optional<QString> &value, TFieldType type) const
    {
        if (!value)
            return QVariant();
        const QString &text = *value;
        bool ok = false;
        switch (type) {
        case ftBoolean:
            return QVariant(IsTrue(text));
        case ftSmallint:
        case ftInteger: {
            const int number = Number(text).toInt(&ok);
            return ok ? QVariant(number) : QVariant();
        }
        case ftFloat:
        case ftCurrency: {
            const double number = Number(text).toDouble(&ok);
            return ok ? QVariant(number) : QVariant();
        }
        case ftDateTime: {
            const auto moment = DateTime(text);
            return moment ? QVariant(*moment) : QVariant();
        }
        default:
            return QVariant(text);
        }
    }

    // The narrowest of Integer, Double, DateTime and Text that every value reads as.
    TFieldType Guess(const std::vector<Record> &records, size_t column, size_t first,
                     size_t count) const
    {
        // All three flags start true and only drop; a null or missing cell changes nothing, and a
        // column with no value at all is text.
        bool integer = true, number = true, date = true, any = false;
        for (size_t row = first; row < records.size() && row - first < count; ++row) {
            const Record &record = records[row];
            if (column >= record.size() || !record[column])
                continue;
            any = true;
            const QString text = Number(*record[column]);
            bool ok = false;
            if (integer)
                integer = (text.toInt(&ok), ok);
            // Text with an e is no number, so "1e5" does not make a Float column.
            if (number)
                number = (text.toDouble(&ok), ok) && !text.contains(u'e', Qt::CaseInsensitive);
            if (date)
                date = DateTime(*record[column]).has_value();
            // Once neither number nor date is possible the answer is text, without reading further
            // rows.
            if (!date && !number)
                return ftString;
        }
        if (!any)
            return ftString;
        // Integer wins over Float and Float over DateTime: "12" with "3.5" gives Float, "2024-1-5"
        // alone gives DateTime.
        return integer ? ftInteger : number ? ftFloat : ftDateTime;
    }

private:
    QChar m_decimal;
    NumericDateFormat m_numericFormat;
    QString m_dateFormat;
};

} // namespace

JetTextReader::JetTextReader(const QString &folder, const QString &extendedProperties)
    : m_folder(folder)
{
    // Only HDR, FMT and CharacterSet are read; the value is everything after the first equals
    // sign, and other keys are ignored.
    for (const QString &part : extendedProperties.split(u';', Qt::SkipEmptyParts)) {
        const QString key = part.section(u'=', 0, 0).trimmed();
        const QString value = part.section(u'=', 1).trimmed();
        if (key.compare(QLatin1String("HDR"), Qt::CaseInsensitive) == 0)
            m_defaults.Header = IsTrue(value);
        else if (key.compare(QLatin1String("FMT"), Qt::CaseInsensitive) == 0)
            ApplyLayout(value, m_defaults);
        else if (key.compare(QLatin1String("CharacterSet"), Qt::CaseInsensitive) == 0)
            m_defaults.CodePage = value;
    }
}

const QStringList &JetTextReader::Extensions()
{
    static const QStringList extensions{QStringLiteral(".txt"), QStringLiteral(".csv"),
                                        QStringLiteral(".tab"), QStringLiteral(".asc")};
    return extensions;
}

QString JetTextReader::TableFile(const QString &tableName) const
{
    return FindTableFile(m_folder, tableName, Extensions());
}

// Starts from the connection defaults; a schema.ini in the folder may override them for this file,
// matched by file name without folder. No schema.ini keeps the defaults; one that cannot be opened
// fails the read.
TextFormat JetTextReader::FormatOf(const QString &fileName) const
{
    TextFormat format = m_defaults;
    const QString schema = FindFileInFolder(m_folder, QStringLiteral("schema.ini"));
    if (schema.isEmpty())
        return format;
    QFile file(schema);
    if (!file.open(QIODevice::ReadOnly))
        throw RecordSetError(QStringLiteral("Cannot read ") + schema);
    ApplySchema(DecodeTextWithBom(file.readAll()), QFileInfo(fileName).fileName(), format);
    return format;
}

DesktopTable JetTextReader::ReadTable(const QString &tableName) const
{
    const QString path = TableFile(tableName);
    if (path.isEmpty())
        throw RecordSetError(QStringLiteral("The text table \"%1\" does not exist in %2")
                                 .arg(BareTableName(tableName), m_folder));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw RecordSetError(QStringLiteral("Cannot read the text table ") + path);
    const QByteArray bytes = file.readAll();
    // The limit is checked on the raw bytes before any decoding, and its error is rethrown as
    // RecordSetError with the same message.
    try {
        InputLimits::CheckDataLines(bytes, path);
    } catch (const LimitExceeded &e) {
        throw RecordSetError(e.message());
    }
    return Parse(bytes, FormatOf(path));
}

void JetTextReader::ApplySchema(const QString &schemaText, const QString &fileName,
                                TextFormat &format)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    bool inSection = false;
    std::vector<std::pair<int, TextColumnSpec>> columns;
    // Only keys inside the section whose name equals the file name, ignoring case, are applied;
    // lines before the first section, empty lines and lines starting with a semicolon are skipped.
    for (const QString &raw : schemaText.split(lineBreak)) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            const QString section = line.mid(1, line.indexOf(u']') - 1).trimmed();
            inSection = section.compare(fileName, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection || line.isEmpty() || line.startsWith(u';'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        auto is = [&key](const char *name) {
            return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
        };
        if (is("ColNameHeader")) {
            format.Header = IsTrue(value);
        } else if (is("Format")) {
            ApplyLayout(value, format);
        } else if (is("CharacterSet")) {
            format.CodePage = value;
        } else if (is("DateTimeFormat")) {
            format.DateTimeFormat = value;
        } else if (is("DecimalSymbol") && !value.isEmpty()) {
            format.DecimalSymbol = value[0];
        } else if (is("TextDelimiter")) {
            format.TextDelimiter =
                value.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0 || value.isEmpty()
                    ? QChar()
                    : value[0];
        } else if (is("MaxScanRows")) {
            // A negative MaxScanRows is stored as 0, which Parse takes as scanning every row.
            format.MaxScanRows = std::max(0, value.toInt());
        } else if (key.startsWith(QLatin1String("Col"), Qt::CaseInsensitive)) {
            bool ok = false;
            const int number = key.mid(3).toInt(&ok);
            if (!ok || number < 1 || number > MaxColumns)
                continue;
            if (auto column = ParseColumnSpec(value))
                columns.emplace_back(number, *column);
        }
    }
    // Without any column entry the columns from the defaults stay.
    if (columns.empty())
        return;
    // Entries are ordered by number; with Col1 and Col3 an ftUnknown placeholder fills position 2,
    // and of a repeated number only one entry is kept, since the list is already past it.
    std::sort(columns.begin(), columns.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    format.Columns.clear();
    for (auto &[number, column] : columns) {
        // A gap in the numbering leaves an untyped column.
        while (static_cast<int>(format.Columns.size()) < number - 1)
            format.Columns.push_back({QString(), ftUnknown, 0});
        if (static_cast<int>(format.Columns.size()) == number - 1)
            format.Columns.push_back(column);
    }
}

QString JetTextReader::QtDateTimeFormat(const QString &jetFormat)
{
    // Turns a schema DateTimeFormat into a QDateTime format: "dd.mm.yyyy hh:nn" becomes
    // "dd.MM.yyyy HH:mm" and "h:mm AM/PM" becomes "h:mm AP". Runs of one letter are handled
    // together; m or mm after an hour means minutes, longer m runs stay month names, and other
    // letters are quoted so Qt reads them literally.
    QString out;
    bool afterHour = false;
    for (qsizetype i = 0; i < jetFormat.size();) {
        const QChar c = jetFormat[i];
        qsizetype run = 1;
        while (i + run < jetFormat.size() && jetFormat[i + run].toLower() == c.toLower())
            ++run;
        const QChar lower = c.toLower();
        const QString part = jetFormat.mid(i, run);
        if (lower == u'm' && run <= 2) {
            out += afterHour ? QString(run, u'm') : QString(run, u'M');
            afterHour = false;
        } else if (lower == u'm') {
            out += QString(run, u'M');
        } else if (lower == u'n') {
            out += QString(std::min<qsizetype>(run, 2), u'm');
        } else if (lower == u'h') {
            out += QString(std::min<qsizetype>(run, 2), u'H');
            afterHour = true;
        } else if (lower == u'd' || lower == u'y' || lower == u's') {
            out += part.toLower();
            if (lower != u's')
                afterHour = false;
        } else if (part.startsWith(QLatin1String("AM/PM"), Qt::CaseInsensitive) ||
                   jetFormat.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            out += QStringLiteral("AP");
            run = 5;
        } else if (c.isLetter()) {
            out += u'\'' + part + u'\'';
        } else {
            out += part;
        }
        i += run;
    }
    if (out.contains(QLatin1String("AP")))
        out.replace(u'H', u'h');
    return out;
}

DesktopTable JetTextReader::Parse(const QByteArray &bytes, const TextFormat &format)
{
    // Fixed-length layouts have no delimiter to find columns by, so their widths must come from
    // schema.ini.
    if (format.Layout == TextLayout::FixedLength && format.Columns.empty())
        throw RecordSetError(
            QStringLiteral("A fixed-length text table needs its column widths in schema.ini"));
    const QString text = DecodeFile(bytes, format.CodePage);
    std::vector<Record> records = SplitRecords(text, format);
    size_t first = 0;
    Record header;
    // With Header on, the first record supplies names only and data starts at index 1.
    if (format.Header && !records.empty()) {
        header = std::move(records.front());
        first = 1;
    }
    // With a header the column count is the larger of the header and the schema; data rows widen
    // it only without one, so values beyond a header's width are dropped. The count is capped at
    // MaxColumns.
    size_t columns = std::max(header.size(), format.Columns.size());
    if (!format.Header || header.empty())
        for (size_t row = first; row < records.size(); ++row)
            columns = std::max(columns, records[row].size());
    columns = std::min<size_t>(columns, MaxColumns);

    const ValueConverter converter(format);
    // MaxScanRows 0 means every data row is scanned for type guessing.
    const size_t scan =
        format.MaxScanRows > 0 ? static_cast<size_t>(format.MaxScanRows) : records.size();
    DesktopTable table;
    for (size_t c = 0; c < columns; ++c) {
        // A schema column counts only when typed; a gap placeholder (ftUnknown) leaves name and
        // type to the header and the guess.
        const TextColumnSpec *column =
            c < format.Columns.size() && format.Columns[c].Type != ftUnknown ? &format.Columns[c]
                                                                             : nullptr;
        QString name = column ? column->Name : QString();
        if (name.isEmpty() && c < header.size() && header[c])
            name = *header[c];
        // Unnamed columns are called F1, F2, ... by their one-based position.
        if (name.isEmpty())
            name = QStringLiteral("F%1").arg(c + 1);
        const TFieldType type = column ? column->Type : converter.Guess(records, c, first, scan);
        // Text fields get the schema width or 255; other types, memo included, get size 0.
        const int size = type == ftString ? (column && column->Width > 0 ? column->Width : 255) : 0;
        table.Fields.push_back({name, type, size});
    }
    table.Rows.reserve(records.size() - first);
    for (size_t row = first; row < records.size(); ++row) {
        const Record &record = records[row];
        std::vector<QVariant> values;
        values.reserve(columns);
        // Rows shorter than the column count get nulls for the rest.
        for (size_t c = 0; c < columns; ++c)
            values.push_back(c < record.size()
                                 ? converter.Convert(record[c], table.Fields[c].DataType)
                                 : QVariant());
        table.Rows.push_back(std::move(values));
    }
    return table;
}
