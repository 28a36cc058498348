/*
 * Answers simple SELECT queries against a folder of text or dBASE tables or an Excel workbook,
 * none of which runs SQL itself. ReadFolderQuery substitutes parameter values as literals. It then
 * tokenizes and parses the command into a DesktopSelect of table, output fields, filter and sort,
 * and reads the whole table through the matching reader. The rows go into an in-memory record set,
 * which applies the bracketed-field filter and sort that the parser wrote. The selected columns
 * are then copied from it into the target. Anything beyond one table, a field list, WHERE and
 * ORDER BY fails through Unsupported.
 */
#include "connect/desktop_query.h"

#include "connect/dbase_reader.h"
#include "connect/excel_reader.h"
#include "connect/jet_text_reader.h"
#include "data/sql_parser.h"
#include "platform/ado_filter.h"

#include <QDate>
#include <QDateTime>

namespace {

// Every rejected construct becomes a RecordSetError that states the accepted form and then names
// what was found.
[[noreturn]] void Unsupported(const QString &what)
{
    throw RecordSetError(
        QStringLiteral("A folder of text or dBASE tables or an Excel workbook answers only "
                       "\"SELECT fields FROM table "
                       "WHERE ... ORDER BY ...\": %1")
            .arg(what));
}

// Name is a bracketed or backquoted identifier, Date is the text between # signs, and End is a
// sentinel placed after the last token.
enum class Kind
{
    End,
    Word,
    Name, // [quoted] or `quoted`
    String,
    Number,
    Date,
    Symbol
};

struct Token
{
    Kind kind = Kind::End;
    QString text;
};

// '.' counts as a word character, so "t.Name" becomes one Word token that Unqualified splits
// later. '#' joins a word only after its first character, because a leading '#' starts a date.
bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#' || c == u'.' || c == u'@';
}

std::vector<Token> Tokenize(const QString &sql)
{
    std::vector<Token> tokens;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    // Finds the closing character after the opener at i, and fails when there is none.
    auto closing = [&](QChar close, const char *what) {
        const qsizetype end = sql.indexOf(close, i + 1);
        if (end < 0)
            Unsupported(QStringLiteral("unclosed %1").arg(QLatin1String(what)));
        return end;
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'[' || c == u'`') {
            const qsizetype end = closing(c == u'[' ? QChar(u']') : QChar(u'`'), "name");
            tokens.push_back({Kind::Name, sql.mid(i + 1, end - i - 1)});
            i = end + 1;
        } else if (c == u'\'' || c == u'"') {
            QString text;
            qsizetype j = i + 1;
            // A quote of the same kind inside a string is doubled, so 'it''s' yields it's.
            for (;; ++j) {
                if (j >= n)
                    Unsupported(QStringLiteral("unclosed string"));
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        text += c;
                        ++j;
                        continue;
                    }
                    break;
                }
                text += sql[j];
            }
            tokens.push_back({Kind::String, text});
            i = j + 1;
        } else if (c == u'#') {
            const qsizetype end = closing(u'#', "date");
            tokens.push_back({Kind::Date, sql.mid(i + 1, end - i - 1)});
            i = end + 1;
        } else if (c.isDigit()) {
            // Numbers take only digits and dots, so "1e5" splits into the Number 1 and the Word
            // e5.
            qsizetype j = i;
            while (j < n && (sql[j].isDigit() || sql[j] == u'.'))
                ++j;
            tokens.push_back({Kind::Number, sql.mid(i, j - i)});
            i = j;
        } else if (IsWordChar(c)) {
            qsizetype j = i;
            while (j < n && IsWordChar(sql[j]))
                ++j;
            tokens.push_back({Kind::Word, sql.mid(i, j - i)});
            i = j;
        } else {
            QString op(c);
            // The two-character operators are <=, >=, <> and !=; any other character, a lone '!'
            // included, stays a one-character symbol.
            if (i + 1 < n && (c == u'<' || c == u'>' || c == u'!') &&
                (sql[i + 1] == u'=' || (c == u'<' && sql[i + 1] == u'>')))
                op += sql[i + 1];
            tokens.push_back({Kind::Symbol, op});
            i += op.size();
        }
    }
    tokens.push_back({Kind::End, QString()});
    return tokens;
}

// Reads the tokens once, in clause order, with m_pos as the cursor. m_qualifiers collects the
// table name and its alias so that qualified field names can be stripped. m_allFields records a
// "t.*" item.
class SelectParser
{
public:
    explicit SelectParser(const QString &sql) : m_tokens(Tokenize(sql)) {}

    // Clauses must come in this order: SELECT, fields, FROM, table, WHERE, ORDER BY, then an
    // optional ';'. Any token left over is rejected. An empty Fields list means all fields.
    DesktopSelect Parse()
    {
        DesktopSelect select;
        ExpectWord("SELECT");
        if (IsWord("DISTINCT") || IsWord("TOP") || IsWord("DISTINCTROW"))
            Unsupported(Current().text.toUpper());
        if (IsWord("ALL"))
            Advance();
        ParseFields(select);
        ExpectWord("FROM");
        ParseTable(select);
        if (IsWord("WHERE")) {
            Advance();
            select.Filter = ParseCondition();
        }
        if (IsWord("ORDER")) {
            Advance();
            ExpectWord("BY");
            select.Sort = ParseOrder(select);
        }
        if (Current().kind == Kind::Symbol && Current().text == QLatin1String(";"))
            Advance();
        if (Current().kind != Kind::End)
            Unsupported(QStringLiteral("\"%1\"").arg(Current().text));
        // Field sources are unqualified only here, after ParseTable has collected the table and
        // alias, which come after the fields in the text.
        for (DesktopSelect::Output &field : select.Fields)
            field.Source = Unqualified(field.Source);
        return select;
    }

private:
    const Token &Current() const { return m_tokens[m_pos]; }
    // Never moves past the End token, so Current() stays valid however often this is called at the
    // end.
    void Advance()
    {
        if (m_pos + 1 < m_tokens.size())
            ++m_pos;
    }
    bool IsWord(const char *word) const
    {
        return Current().kind == Kind::Word &&
               Current().text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool IsSymbol(const char *symbol) const
    {
        return Current().kind == Kind::Symbol && Current().text == QLatin1String(symbol);
    }
    void ExpectWord(const char *word)
    {
        if (!IsWord(word))
            Unsupported(QStringLiteral("%1 expected").arg(QLatin1String(word)));
        Advance();
    }
    bool IsName() const { return Current().kind == Kind::Word || Current().kind == Kind::Name; }

    // Words that begin another clause or a join; they cannot serve as field names or aliases.
    bool IsClauseWord() const
    {
        for (const char *word : {"FROM", "WHERE", "ORDER", "GROUP", "HAVING", "UNION", "JOIN",
                                 "INNER", "LEFT", "RIGHT", "ON"})
            if (IsWord(word))
                return true;
        return false;
    }

    // A lone '*' leaves Fields empty. A "t.*" item is a Word ending in '.' followed by '*'; it
    // sets m_allFields, so every field is returned even when named fields stand beside it. Items
    // without an alias take the text after the last dot, so "c.City" is output as City.
    void ParseFields(DesktopSelect &select)
    {
        if (IsSymbol("*")) {
            Advance();
            return;
        }
        for (;;) {
            if (!IsName() || IsClauseWord())
                Unsupported(QStringLiteral("a field name expected"));
            DesktopSelect::Output field;
            field.Source = Current().text;
            Advance();
            if (field.Source.endsWith(u'.') && IsSymbol("*")) {
                Advance();
                select.Fields.clear();
                m_allFields = true;
            } else {
                if (IsSymbol("("))
                    Unsupported(QStringLiteral("functions and expressions"));
                if (IsWord("AS"))
                    Advance();
                // An alias may follow with or without AS; a clause word in that place ends the
                // item instead.
                if (IsName() && !IsClauseWord()) {
                    field.Name = Current().text;
                    Advance();
                }
                if (!m_allFields)
                    select.Fields.push_back(field);
            }
            if (!IsSymbol(","))
                break;
            Advance();
        }
        if (m_allFields)
            select.Fields.clear();
        for (DesktopSelect::Output &field : select.Fields)
            if (field.Name.isEmpty())
                field.Name = field.Source.mid(field.Source.lastIndexOf(u'.') + 1);
    }

    // Accepts a single table with an optional alias. A comma, a join, or a GROUP, HAVING or UNION
    // clause after it fails.
    void ParseTable(DesktopSelect &select)
    {
        if (!IsName())
            Unsupported(QStringLiteral("a table name expected"));
        select.Table = Current().text;
        m_qualifiers << select.Table;
        Advance();
        if (IsWord("AS"))
            Advance();
        if (IsName() && !IsClauseWord()) {
            m_qualifiers << Current().text;
            Advance();
        }
        if (IsSymbol(",") || (IsClauseWord() && !IsWord("WHERE") && !IsWord("ORDER")))
            Unsupported(QStringLiteral("one table only, without joins or groups"));
    }

    // "t.Name" names the field Name when t is the table or its alias.
    QString Unqualified(const QString &name) const
    {
        const qsizetype dot = name.lastIndexOf(u'.');
        // A name with no dot, or with a leading dot, stays as it is. A qualifier that is neither
        // the table nor its alias keeps the whole name, so "x.Name" read from table t stays
        // "x.Name".
        if (dot <= 0)
            return name;
        const QString qualifier = name.left(dot);
        for (const QString &q : m_qualifiers)
            if (q.compare(qualifier, Qt::CaseInsensitive) == 0)
                return name.mid(dot + 1);
        return name;
    }

    static QString Bracketed(const QString &name) { return u'[' + name + u']'; }

    // Rewrites the WHERE tokens into the record set's filter syntax and stops at ORDER, ';' or the
    // end. Field words become [Field], strings are single-quoted with their quotes doubled, and
    // dates keep #...#. IS NULL becomes "= NULL" and IS NOT NULL becomes "<> NULL". For example,
    // "t.Age >= 18 AND Name IS NOT NULL" gives "[Age] >= 18 AND [Name] <> NULL".
    QString ParseCondition()
    {
        QStringList parts;
        while (Current().kind != Kind::End && !IsWord("ORDER") && !IsSymbol(";")) {
            if (IsClauseWord())
                Unsupported(Current().text.toUpper());
            const Token &t = Current();
            switch (t.kind) {
            case Kind::Word:
                if (IsWord("IS")) {
                    Advance();
                    const bool negated = IsWord("NOT");
                    if (negated)
                        Advance();
                    if (!IsWord("NULL"))
                        Unsupported(QStringLiteral("IS without NULL"));
                    parts << (negated ? QStringLiteral("<> NULL") : QStringLiteral("= NULL"));
                } else if (IsWord("AND") || IsWord("OR") || IsWord("LIKE") || IsWord("NULL") ||
                           IsWord("TRUE") || IsWord("FALSE")) {
                    parts << t.text.toUpper();
                } else if (IsWord("NOT") || IsWord("IN") || IsWord("BETWEEN") || IsWord("EXISTS")) {
                    Unsupported(t.text.toUpper());
                } else {
                    parts << Bracketed(Unqualified(t.text));
                }
                break;
            case Kind::Name:
                parts << Bracketed(t.text);
                break;
            case Kind::String:
                parts << u'\'' + QString(t.text).replace(u'\'', QStringLiteral("''")) + u'\'';
                break;
            case Kind::Date:
                parts << u'#' + t.text + u'#';
                break;
            case Kind::Symbol:
                // A minus directly before a number is joined to it, so "-5" stays one part of the
                // filter.
                if (t.text == QLatin1String("!="))
                    parts << QStringLiteral("<>");
                else if (t.text == QLatin1String("-") && m_pos + 1 < m_tokens.size() &&
                         m_tokens[m_pos + 1].kind == Kind::Number) {
                    Advance();
                    parts << u'-' + Current().text;
                } else
                    parts << t.text;
                break;
            default:
                parts << t.text;
                break;
            }
            Advance();
        }
        // A WHERE with nothing after it is rejected, so it never becomes an empty filter.
        if (parts.isEmpty())
            Unsupported(QStringLiteral("an empty WHERE"));
        return parts.join(u' ');
    }

    // Each item is a field name or a 1-based position in the field list. Positions fail when the
    // list is '*' or the position is out of range. A name equal to an output alias sorts by that
    // alias's source field. For example, "ORDER BY 2 DESC, Name" on "SELECT Id, City AS Town"
    // gives "[City] DESC, [Name]".
    QString ParseOrder(const DesktopSelect &select)
    {
        QStringList items;
        for (;;) {
            QString name;
            if (Current().kind == Kind::Number) {
                const int index = Current().text.toInt();
                if (select.Fields.empty() || index < 1 ||
                    index > static_cast<int>(select.Fields.size()))
                    Unsupported(QStringLiteral("ORDER BY position %1").arg(Current().text));
                name = select.Fields[static_cast<size_t>(index - 1)].Source;
            } else if (IsName()) {
                name = Unqualified(Current().text);
                // An output name sorts by its field.
                for (const DesktopSelect::Output &field : select.Fields)
                    if (field.Name.compare(name, Qt::CaseInsensitive) == 0)
                        name = field.Source;
            } else {
                Unsupported(QStringLiteral("a field name expected in ORDER BY"));
            }
            Advance();
            QString item = Bracketed(Unqualified(name));
            if (IsWord("DESC") || IsWord("ASC")) {
                if (IsWord("DESC"))
                    item += QStringLiteral(" DESC");
                Advance();
            }
            items << item;
            if (!IsSymbol(","))
                break;
            Advance();
        }
        return items.join(QStringLiteral(", "));
    }

    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    bool m_allFields = false;
    QStringList m_qualifiers;
};

// The declared types for which a parameter's text may be written as a bare number.
bool IsNumericType(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftAutoInc:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return true;
    default:
        return false;
    }
}

// A parameter as a value the condition reads: numbers bare, dates in #...#,
// everything else a quoted string.
QString Literal(const RecordSetParam &param)
{
    if (param.IsNull())
        return QStringLiteral("NULL");
    const QVariant &value = param.Value;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value.toString();
    case QMetaType::QDate:
        return u'#' + value.toDate().toString(Qt::ISODate) + u'#';
    case QMetaType::QDateTime:
        return u'#' + value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + u'#';
    default:
        break;
    }
    // Values of other variant types follow the parameter's declared type. Numeric text has a comma
    // decimal separator turned into a dot, so "3,5" becomes 3.5. Date text that
    // ParseFilterDateTime accepts is wrapped in #...#.
    const QString text = param.AsString().trimmed();
    if (IsNumericType(param.DataType)) {
        bool ok = false;
        QString(text).replace(u',', u'.').toDouble(&ok);
        if (ok)
            return QString(text).replace(u',', u'.');
    }
    if ((param.DataType == ftDate || param.DataType == ftDateTime) && ParseFilterDateTime(text))
        return u'#' + text + u'#';
    // All other values are single-quoted with their quotes doubled, using the untrimmed text.
    return u'\'' + QString(param.AsString()).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// Replaces each parameter reference found by ReplaceSqlParams with its literal, matching names
// without case; an unknown name throws. Substitution runs before tokenizing, so string values
// reach the tokenizer as quoted strings.
QString WithParameterValues(const QString &sql, const std::vector<RecordSetParam> &params)
{
    return ReplaceSqlParams(sql, [&params](const QString &name) {
        for (const RecordSetParam &p : params)
            if (p.Name.compare(name, Qt::CaseInsensitive) == 0)
                return Literal(p);
        throw RecordSetError(QStringLiteral("Parameter '%1' not found").arg(name));
    });
}

// Whether Extended Properties set a yes-or-no key to no ("HDR=NO").
bool ExtendedPropertySaysNo(const QString &properties, const char *key)
{
    // Splits the properties on ';' into name=value pairs, and the first pair with the key decides.
    // Only the values no, 0 or false count as no; a missing key counts as yes.
    for (const QString &part : properties.split(u';')) {
        const QString name = part.section(u'=', 0, 0).trimmed();
        const QString value = part.section(u'=', 1).trimmed();
        if (name.compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
            return value.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0 ||
                   value == QLatin1String("0") ||
                   value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
    }
    return false;
}

// Chooses the reader by driver: the text folder reader, the Excel workbook, or otherwise dBASE,
// whose .dbf file is looked up in the folder. Excel uses its first row as headers unless HDR is
// set to no.
DesktopTable ReadTable(const SqlSettings &settings, const QString &tableName)
{
    if (settings.Driver == TextFolderDriver)
        return JetTextReader(settings.DatabaseName, settings.ConnectOptions).ReadTable(tableName);
    if (settings.Driver == ExcelFileDriver)
        return ExcelWorkbook(settings.DatabaseName)
            .ReadTable(tableName, !ExtendedPropertySaysNo(settings.ConnectOptions, "HDR"));
    const QString file = FindTableFile(settings.DatabaseName, tableName, {QStringLiteral(".dbf")});
    if (file.isEmpty())
        throw RecordSetError(QStringLiteral("The dBASE table \"%1\" does not exist in %2")
                                 .arg(tableName.trimmed(), settings.DatabaseName));
    return DbaseReader::ReadFile(file);
}

// Finds a column by name without case; returns -1 when there is none.
int ColumnOf(const std::vector<FieldDef> &fields, const QString &name)
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

} // namespace

// Text folders accept the text reader's extensions; every other driver gets .dbf.
QStringList FolderReaderExtensions(const QString &driver)
{
    if (driver == TextFolderDriver)
        return JetTextReader::Extensions();
    return {QStringLiteral(".dbf")};
}

DesktopSelect ParseDesktopSelect(const QString &command)
{
    return SelectParser(command).Parse();
}

void ReadFolderQuery(MemoryRecordSet &target, const SqlSettings &settings, const QString &command,
                     bool tableCommand, const std::vector<RecordSetParam> &params)
{
    DesktopSelect select;
    // A table command reads the whole table by name, with no filter or sort. Any other command is
    // parsed after its parameters are substituted.
    if (tableCommand)
        select.Table = command.trimmed();
    else
        select = ParseDesktopSelect(WithParameterValues(command, params));
    DesktopTable table = ReadTable(settings, select.Table);

    std::vector<int> columns;
    std::vector<FieldDef> outputs;
    // An empty field list copies every field in table order. Otherwise each output maps to a table
    // column and keeps that column's definition under the output name.
    if (select.Fields.empty()) {
        outputs = table.Fields;
        for (size_t i = 0; i < table.Fields.size(); ++i)
            columns.push_back(static_cast<int>(i));
    } else {
        for (const DesktopSelect::Output &field : select.Fields) {
            const int column = ColumnOf(table.Fields, field.Source);
            if (column < 0)
                throw RecordSetError(QStringLiteral("Unknown field \"%1\" in table \"%2\"")
                                         .arg(field.Source, select.Table));
            columns.push_back(column);
            FieldDef def = table.Fields[static_cast<size_t>(column)];
            def.Name = field.Name;
            outputs.push_back(def);
        }
    }

    // The condition and order run through a record set of all the table's
    // fields, so that they may name fields the list leaves out.
    MemoryRecordSet all;
    all.SetFieldDefs(table.Fields);
    all.ReserveRows(table.Rows.size());
    // Rows are moved into the record set, and the emptied table rows are then cleared.
    for (std::vector<QVariant> &row : table.Rows)
        all.AppendRow(std::move(row));
    table.Rows.clear();
    all.SetFilter(select.Filter);
    // Filtering is switched on only when WHERE gave a condition.
    all.SetFiltered(!select.Filter.isEmpty());
    all.SetSort(select.Sort);
    // Errors from evaluating the filter or sort while opening are reported as unsupported queries.
    try {
        all.Open();
    } catch (const RecordSetError &e) {
        Unsupported(e.message());
    }

    target.SetFieldDefs(std::move(outputs));
    target.ReserveRows(static_cast<size_t>(all.RecordCount()));
    // Walks the filtered, sorted rows and copies only the selected columns, in output order, into
    // the target.
    for (all.First(); !all.Eof(); all.Next()) {
        std::vector<QVariant> row;
        row.reserve(columns.size());
        for (int column : columns)
            row.push_back(all.CurrentValue(column));
        target.AppendRow(std::move(row));
    }
}
