/*
 * Turns filter and sort texts into work on column-stored records. A small lexer splits text into
 * names, quoted strings, #dates#, numbers, operators and punctuation. A recursive-descent parser
 * builds a tree of AND, OR and comparison nodes from these tokens. The parser binds each field
 * name to its column index and each constant to the field's value class, so the filter is never
 * parsed again per row. The sort text goes through the same lexer into columns and directions.
 * SortRows builds per-column keys and then stable-sorts row indices. Faults in either text throw
 * RecordSetError naming the token and its 1-based position.
 */
#include "platform/ado_filter.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

// How a field's values are compared and sorted: as numbers, moments, booleans or text; Other falls
// back to text.
enum class ValueClass
{
    Text,
    Number,
    DateTime,
    Boolean,
    Other
};

// Field types not listed here give Other, which filters and sorts as text.
ValueClass ClassOf(TFieldType type)
{
    switch (type) {
    case ftString:
    case ftWideString:
    case ftFixedChar:
    case ftMemo:
    case ftFmtMemo:
    case ftGuid:
        return ValueClass::Text;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint:
    case ftFMTBcd:
        return ValueClass::Number;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        return ValueClass::DateTime;
    case ftBoolean:
        return ValueClass::Boolean;
    default:
        return ValueClass::Other;
    }
}

// A moment as milliseconds from the start of the Julian calendar, read in the
// value's own (local) terms so that no time-zone work is done per record.
qint64 MomentOf(const QDate &date, const QTime &time)
{
    // A date's midnight is its Julian day times 86,400,000; noon adds 43,200,000, and an invalid
    // time adds nothing.
    return date.toJulianDay() * 86'400'000LL + (time.isValid() ? time.msecsSinceStartOfDay() : 0);
}

qint64 MomentOf(const QDateTime &moment)
{
    return MomentOf(moment.date(), moment.time());
}

// A time alone counts from the day the date-times of the records count from.
const QDate TimeBaseDate(1899, 12, 30);

// A date counts from its midnight and a time alone from TimeBaseDate. Any other value is read as
// text through ParseFilterDateTime, and text that fits no format gives nullopt.
std::optional<qint64> ToMoment(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return MomentOf(value.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        return MomentOf(TimeBaseDate, value.toTime());
    case QMetaType::QDateTime:
        return MomentOf(value.toDateTime());
    default: {
        const auto parsed = ParseFilterDateTime(value.toString());
        return parsed ? std::optional<qint64>(MomentOf(*parsed)) : std::nullopt;
    }
    }
}

bool ToBool(const QVariant &value)
{
    // Strings count as true for "true" in any case or for any text whose number is non-zero. So
    // "1" and " 2.5 " are true, while "yes" and "0" are false. Other types use QVariant::toBool.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
               (text.toDouble() != 0);
    }
    return value.toBool();
}

RecordSetError FilterError(const QString &detail)
{
    // All filter faults share this prefix; sort faults build their own messages.
    return RecordSetError(QStringLiteral("Invalid filter: %1").arg(detail));
}

int FindColumn(const QString &name, const std::vector<FieldDef> &defs)
{
    // Names match without regard to case; the first matching definition wins, and -1 means there
    // is no such field.
    for (size_t i = 0; i < defs.size(); ++i)
        if (defs[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

// --- tokens -----------------------------------------------------------------

enum class Tok
{
    End,
    Name,
    Text,
    Number,
    Date,
    Op,
    LParen,
    RParen,
    Comma
};

struct Token
{
    Tok Kind = Tok::End;
    QString Text;
    // 1-based offset of the token's first character, used in error messages; an End token points
    // just past the text.
    int Pos = 0;
};

bool IsNameChar(QChar c)
{
    // '.', '$' and '@' are name characters, so a.b is one name. A token that starts with a digit
    // is still lexed as a number, because that test comes first.
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'.' || c == u'@';
}

// Keeps a reference to the text, which must outlive the lexer.
class Lexer
{
public:
    explicit Lexer(const QString &text) : m_text(text) {}

    Token Next()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
        Token token;
        token.Pos = m_pos + 1;
        // At the end of the text, every further call returns another End token.
        if (m_pos >= m_text.size())
            return token;
        const QChar c = m_text[m_pos];
        if (c == u'(' || c == u')' || c == u',') {
            ++m_pos;
            token.Kind = c == u'(' ? Tok::LParen : c == u')' ? Tok::RParen : Tok::Comma;
            token.Text = c;
        } else if (c == u'\'' || c == u'"') {
            token.Kind = Tok::Text;
            token.Text = Quoted(c, token.Pos);
        } else if (c == u'#') {
            const qsizetype end = m_text.indexOf(u'#', m_pos + 1);
            if (end < 0)
                throw FilterError(QStringLiteral("unclosed date at position %1").arg(token.Pos));
            token.Kind = Tok::Date;
            token.Text = m_text.mid(m_pos + 1, end - m_pos - 1);
            m_pos = end + 1;
        } else if (c == u'[') {
            const qsizetype end = m_text.indexOf(u']', m_pos + 1);
            if (end < 0)
                throw FilterError(QStringLiteral("unclosed name at position %1").arg(token.Pos));
            token.Kind = Tok::Name;
            token.Text = m_text.mid(m_pos + 1, end - m_pos - 1);
            m_pos = end + 1;
        } else if (c == u'<' || c == u'>' || c == u'=') {
            token.Kind = Tok::Op;
            token.Text = c;
            ++m_pos;
            // The two-character operators are <=, >= and <>. = never combines, so => lexes as =
            // followed by >.
            if (m_pos < m_text.size() && c != u'=' &&
                (m_text[m_pos] == u'=' || (c == u'<' && m_text[m_pos] == u'>')))
                token.Text += m_text[m_pos++];
        } else if (c.isDigit() || ((c == u'-' || c == u'+' || c == u'.') && NumberFollows())) {
            token.Kind = Tok::Number;
            token.Text = NumberText();
        } else if (IsNameChar(c)) {
            token.Kind = Tok::Name;
            const int start = m_pos;
            while (m_pos < m_text.size() && IsNameChar(m_text[m_pos]))
                ++m_pos;
            token.Text = m_text.mid(start, m_pos - start);
        } else {
            // Any other character, such as '!' or '*', stops lexing and reports its position.
            throw FilterError(
                QStringLiteral("unexpected \"%1\" at position %2").arg(c).arg(token.Pos));
        }
        return token;
    }

private:
    QString Quoted(QChar quote, int pos)
    {
        QString result;
        ++m_pos;
        while (true) {
            if (m_pos >= m_text.size())
                throw FilterError(QStringLiteral("unclosed string at position %1").arg(pos));
            const QChar c = m_text[m_pos++];
            // A doubled quote inside stands for one quote, so 'it''s' reads as it's; the other
            // quote kind is kept as it is.
            if (c != quote) {
                result += c;
            } else if (m_pos < m_text.size() && m_text[m_pos] == quote) {
                result += c;
                ++m_pos;
            } else {
                return result;
            }
        }
    }

    bool NumberFollows() const
    {
        int i = m_pos + 1;
        // Precondition: m_pos is inside the text; one dot may sit between a sign and the digit.
        if (m_text[m_pos] != u'.' && i < m_text.size() && m_text[i] == u'.')
            ++i;
        return i < m_text.size() && m_text[i].isDigit();
    }

    QString NumberText()
    {
        const int start = m_pos;
        if (m_text[m_pos] == u'-' || m_text[m_pos] == u'+')
            ++m_pos;
        // Digits and dots are taken greedily, so 1.2.3 is one token that later fails to convert.
        while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == u'.'))
            ++m_pos;
        // An exponent is taken only when digits follow it; in 2e the e is left to start a name.
        if (m_pos < m_text.size() && (m_text[m_pos] == u'e' || m_text[m_pos] == u'E')) {
            int i = m_pos + 1;
            if (i < m_text.size() && (m_text[i] == u'-' || m_text[i] == u'+'))
                ++i;
            if (i < m_text.size() && m_text[i].isDigit()) {
                m_pos = i;
                while (m_pos < m_text.size() && m_text[m_pos].isDigit())
                    ++m_pos;
            }
        }
        return m_text.mid(start, m_pos - start);
    }

    const QString &m_text;
    int m_pos = 0;
};

} // namespace

// --- compiled filter ----------------------------------------------------------

enum class CompareOp
{
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    Like
};

// One tree node: Parts is used by And and Or nodes, and the fields below only by Compare nodes.
struct AdoFilter::Node
{
    enum class Kind
    {
        All,
        And,
        Or,
        Compare
    };
    Kind NodeKind = Kind::All;
    std::vector<std::unique_ptr<Node>> Parts; // of an And or Or node

    // Index into both the field definitions and the ColumnStore.
    int Column = -1;
    ValueClass Class = ValueClass::Other;
    CompareOp Op = CompareOp::Eq;
    // Set for = NULL and <> NULL; the constant fields are then unused.
    bool AgainstNull = false;
    QString Text;
    double Number = 0;
    // The constant, in MomentOf units.
    qint64 Moment = 0;
    // Used only by LIKE.
    QRegularExpression Pattern;

    bool Eval(const ColumnStore &columns, size_t row) const;
    bool Compare(const QVariant &value) const;
};

namespace {

template <typename T> bool Holds(CompareOp op, const T &a, const T &b)
{
    // Every order is built from == and <, so T needs no other operators; Like is handled by the
    // caller and yields false here.
    switch (op) {
    case CompareOp::Eq:
        return a == b;
    case CompareOp::Ne:
        return a != b;
    case CompareOp::Lt:
        return a < b;
    case CompareOp::Gt:
        return b < a;
    case CompareOp::Le:
        return !(b < a);
    case CompareOp::Ge:
        return !(a < b);
    case CompareOp::Like:
        return false;
    }
    return false;
}

bool HoldsOrder(CompareOp op, int order)
{
    // Tests a compare() result against 0: -3 with Lt holds, and 0 with Le holds.
    return Holds(op, order, 0);
}

} // namespace

bool AdoFilter::Node::Compare(const QVariant &value) const
{
    // x = NULL holds for null values, and x <> NULL holds for all others.
    if (AgainstNull)
        return (Op == CompareOp::Eq) == value.isNull();
    // Against a constant, a null value fails every operator, <> included.
    if (value.isNull())
        return false;
    switch (Class) {
    case ValueClass::Number:
        return Holds(Op, value.toDouble(), Number);
    case ValueClass::Boolean:
        // The value is reduced to 1 or 0 and compared with the constant's 1 or 0.
        return Holds(Op, ToBool(value) ? 1.0 : 0.0, Number);
    case ValueClass::DateTime: {
        const std::optional<qint64> moment = ToMoment(value);
        // A value that cannot be read as a moment fails the test.
        return moment && Holds(Op, *moment, Moment);
    }
    default:
        break;
    }
    const QString text = value.toString();
    if (Op == CompareOp::Like)
        return Pattern.match(text).hasMatch();
    // Text and Other compare without regard to case, so 'abc' = 'ABC' holds.
    return HoldsOrder(Op, text.compare(Text, Qt::CaseInsensitive));
}

bool AdoFilter::Node::Eval(const ColumnStore &columns, size_t row) const
{
    switch (NodeKind) {
    // All matches every row.
    case Kind::All:
        return true;
    case Kind::And:
        // And and Or stop at the first part that decides the result.
        for (const auto &part : Parts)
            if (!part->Eval(columns, row))
                return false;
        return true;
    case Kind::Or:
        for (const auto &part : Parts)
            if (part->Eval(columns, row))
                return true;
        return false;
    case Kind::Compare:
        // Column and row must both lie within the store.
        return Compare(columns[Column][row]);
    }
    return false;
}

namespace {

using Node = AdoFilter::Node;

QRegularExpression LikePattern(const QString &pattern)
{
    // * and % match any run of characters. Every other character, _ and ? included, is escaped and
    // matches itself. The anchored, case-insensitive pattern must cover the whole value, so 'Sm*'
    // matches smith but not asmith.
    QString rx;
    for (const QChar c : pattern) {
        if (c == u'*' || c == u'%')
            rx += QLatin1String(".*");
        else
            rx += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(rx),
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::DotMatchesEverythingOption);
}

// Grammar: or := and {OR and}; and := factor {AND factor}; factor := ( or ) | field op constant.
// AND therefore binds tighter, so a OR b AND c means a OR (b AND c).
class Parser
{
public:
    Parser(const QString &text, const std::vector<FieldDef> &defs) : m_lexer(text), m_defs(defs)
    {
        // Primes the first token; every parse step expects m_token to hold the next unread token.
        Advance();
    }

    std::unique_ptr<Node> ParseAll()
    {
        auto root = ParseOr();
        // Text left after a complete condition is an error, as in a = 1 b.
        if (m_token.Kind != Tok::End)
            throw Unexpected();
        return root;
    }

private:
    void Advance() { m_token = m_lexer.Next(); }

    bool IsWord(const char *word) const
    {
        // Keywords are Name tokens compared without regard to case.
        return m_token.Kind == Tok::Name &&
               m_token.Text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    RecordSetError Unexpected() const
    {
        // Returned rather than thrown, so each caller writes throw Unexpected().
        if (m_token.Kind == Tok::End)
            return FilterError(QStringLiteral("unexpected end of text"));
        return FilterError(
            QStringLiteral("unexpected \"%1\" at position %2").arg(m_token.Text).arg(m_token.Pos));
    }

    // Chains of AND or OR become one node, so that a long condition does not
    // nest deeper than its parentheses.
    template <typename ParsePart>
    std::unique_ptr<Node> ParseChain(Node::Kind kind, const char *word, ParsePart parsePart)
    {
        // A single part is returned unwrapped; a = 1 AND b = 2 AND c = 3 becomes one And node with
        // three parts.
        auto first = parsePart();
        if (!IsWord(word))
            return first;
        auto node = std::make_unique<Node>();
        node->NodeKind = kind;
        node->Parts.push_back(std::move(first));
        while (IsWord(word)) {
            Advance();
            node->Parts.push_back(parsePart());
        }
        return node;
    }

    std::unique_ptr<Node> ParseOr()
    {
        return ParseChain(Node::Kind::Or, "OR", [this] { return ParseAnd(); });
    }

    std::unique_ptr<Node> ParseAnd()
    {
        return ParseChain(Node::Kind::And, "AND", [this] { return ParseFactor(); });
    }

    std::unique_ptr<Node> ParseFactor()
    {
        if (m_token.Kind == Tok::LParen) {
            // Only parentheses add depth, and MaxDepth bounds the recursion they cause.
            if (++m_depth > MaxDepth)
                throw FilterError(QStringLiteral("parentheses nested too deeply"));
            Advance();
            auto inner = ParseOr();
            --m_depth;
            if (m_token.Kind != Tok::RParen)
                throw Unexpected();
            Advance();
            return inner;
        }
        return ParseComparison();
    }

    CompareOp ParseOperator()
    {
        static const std::pair<const char *, CompareOp> ops[] = {
            {"=", CompareOp::Eq}, {"<>", CompareOp::Ne}, {"<", CompareOp::Lt},
            {">", CompareOp::Gt}, {"<=", CompareOp::Le}, {">=", CompareOp::Ge}};
        if (m_token.Kind == Tok::Op) {
            // Only the six listed operators are accepted as symbols.
            for (const auto &[text, op] : ops)
                if (m_token.Text == QLatin1String(text))
                    return op;
        }
        if (IsWord("LIKE"))
            return CompareOp::Like;
        throw Unexpected();
    }

    std::unique_ptr<Node> ParseComparison()
    {
        // The field must come first, so 5 = x is rejected; keywords cannot name a field.
        if (m_token.Kind != Tok::Name || IsWord("AND") || IsWord("OR") || IsWord("LIKE"))
            throw Unexpected();
        auto node = std::make_unique<Node>();
        node->NodeKind = Node::Kind::Compare;
        node->Column = FindColumn(m_token.Text, m_defs);
        if (node->Column < 0)
            throw FilterError(QStringLiteral("unknown field \"%1\"").arg(m_token.Text));
        node->Class = ClassOf(m_defs[node->Column].DataType);
        Advance();
        node->Op = ParseOperator();
        // Each Advance steps past the part just read: the name, then the operator, then, after
        // SetOperand, the constant.
        Advance();
        SetOperand(*node);
        Advance();
        return node;
    }

    void SetOperand(Node &node)
    {
        if (IsWord("NULL")) {
            // NULL is allowed only with = and <>.
            if (node.Op != CompareOp::Eq && node.Op != CompareOp::Ne)
                throw Unexpected();
            node.AgainstNull = true;
            return;
        }
        if (node.Op == CompareOp::Like) {
            // LIKE needs a quoted pattern and switches the node to text comparison, so on a
            // numeric field the value's text form is matched.
            if (m_token.Kind != Tok::Text)
                throw Unexpected();
            node.Class = ValueClass::Text;
            node.Pattern = LikePattern(m_token.Text);
            return;
        }
        switch (m_token.Kind) {
        case Tok::Text:
        case Tok::Number:
        case Tok::Date:
            break;
        case Tok::Name:
            // A bare name as operand is accepted only as TRUE or FALSE on a boolean field;
            // comparing one field with another is not supported.
            if (node.Class == ValueClass::Boolean && (IsWord("TRUE") || IsWord("FALSE")))
                break;
            [[fallthrough]];
        default:
            throw Unexpected();
        }
        SetConstant(node);
    }

    void SetConstant(Node &node)
    {
        const QString &text = m_token.Text;
        switch (node.Class) {
        case ValueClass::Number: {
            bool ok = false;
            // Number fields take number tokens, or quoted text that converts, such as '12'; a
            // #date# is refused.
            node.Number = text.trimmed().toDouble(&ok);
            if (!ok || m_token.Kind == Tok::Date)
                throw Mismatch();
            break;
        }
        case ValueClass::Boolean: {
            // TRUE and FALSE work only unquoted. A number constant becomes 1 when it is non-zero,
            // so 5 and 1 both mean true.
            if (IsWord("TRUE") || IsWord("FALSE")) {
                node.Number = IsWord("TRUE") ? 1 : 0;
            } else {
                bool ok = false;
                node.Number = text.toDouble(&ok) != 0 ? 1 : 0;
                if (!ok)
                    throw Mismatch();
            }
            break;
        }
        case ValueClass::DateTime: {
            const auto moment = ParseFilterDateTime(text);
            // Date fields take #..# or quoted text in a ParseFilterDateTime format; a bare number
            // is refused.
            if (!moment || m_token.Kind == Tok::Number)
                throw Mismatch();
            node.Moment = MomentOf(*moment);
            break;
        }
        default:
            // Other fields are compared as text, using the token's raw text even for number and
            // date tokens.
            node.Class = ValueClass::Text;
            node.Text = text;
            break;
        }
    }

    RecordSetError Mismatch() const
    {
        return FilterError(
            QStringLiteral("value \"%1\" does not fit the field's type").arg(m_token.Text));
    }

    static constexpr int MaxDepth = 200;

    Lexer m_lexer;
    const std::vector<FieldDef> &m_defs;
    Token m_token;
    int m_depth = 0;
};

} // namespace

// Defined here, where Node is a complete type.
AdoFilter::AdoFilter() = default;
AdoFilter::AdoFilter(AdoFilter &&) noexcept = default;
AdoFilter &AdoFilter::operator=(AdoFilter &&) noexcept = default;
AdoFilter::~AdoFilter() = default;

AdoFilter AdoFilter::Compile(const QString &text, const std::vector<FieldDef> &defs)
{
    AdoFilter filter;
    // Blank text compiles to a filter with no tree, which Matches accepts for every row.
    if (text.trimmed().isEmpty())
        return filter;
    Parser parser(text, defs);
    // defs must list the fields in the order of the ColumnStore later passed to Matches, because
    // columns are bound by index at this point.
    filter.m_root = parser.ParseAll();
    return filter;
}

bool AdoFilter::Matches(const ColumnStore &columns, size_t row) const
{
    return !m_root || m_root->Eval(columns, row);
}

std::optional<QDateTime> ParseFilterDateTime(const QString &text)
{
    static const char *const dateFormats[] = {"yyyy-M-d", "M/d/yyyy", "yyyy/M/d"};
    static const char *const timeFormats[] = {"",         " h:m:s",    " h:m",
                                              " h:m:s.z", " h:m:s AP", " h:m AP"};
    // Inner whitespace is collapsed first, so several spaces before the time still match. Each
    // date format is then tried with each time suffix, and the first valid result is returned.
    const QString trimmed = text.trimmed().simplified();
    for (const char *date : dateFormats) {
        for (const char *time : timeFormats) {
            const QDateTime moment =
                QDateTime::fromString(trimmed, QLatin1String(date) + QLatin1String(time));
            if (moment.isValid())
                return moment;
        }
    }
    // Failing those, a time alone is accepted and placed on TimeBaseDate. time + 1 drops the
    // suffix's leading space, and the empty suffix is skipped.
    for (const char *time : timeFormats) {
        if (!*time)
            continue;
        const QTime clock = QTime::fromString(trimmed, QLatin1String(time + 1));
        if (clock.isValid())
            return QDateTime(TimeBaseDate, clock);
    }
    return std::nullopt;
}

// --- sorting --------------------------------------------------------------------

std::vector<SortColumn> ParseAdoSort(const QString &text, const std::vector<FieldDef> &defs)
{
    // Accepts field [ASC|DESC] {, field [ASC|DESC]}; blank text means no sort.
    std::vector<SortColumn> result;
    if (text.trimmed().isEmpty())
        return result;
    Lexer lexer(text);
    Token token = lexer.Next();
    while (true) {
        if (token.Kind != Tok::Name)
            throw RecordSetError(
                QStringLiteral("Invalid sort: expected a field name at position %1")
                    .arg(token.Pos));
        SortColumn column;
        column.Column = FindColumn(token.Text, defs);
        if (column.Column < 0)
            throw RecordSetError(
                QStringLiteral("Invalid sort: unknown field \"%1\"").arg(token.Text));
        token = lexer.Next();
        // ASC is accepted and changes nothing; any other word after a field is an error.
        if (token.Kind == Tok::Name) {
            if (token.Text.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0)
                column.Descending = true;
            else if (token.Text.compare(QLatin1String("ASC"), Qt::CaseInsensitive) != 0)
                throw RecordSetError(
                    QStringLiteral("Invalid sort: unexpected \"%1\"").arg(token.Text));
            token = lexer.Next();
        }
        result.push_back(column);
        if (token.Kind == Tok::End)
            return result;
        // A trailing comma fails on the next round, which then finds End instead of a name.
        if (token.Kind != Tok::Comma)
            throw RecordSetError(QStringLiteral("Invalid sort: unexpected \"%1\" at position %2")
                                     .arg(token.Text)
                                     .arg(token.Pos));
        token = lexer.Next();
    }
}

namespace {

// One column's values turned into cheap comparable keys.
struct SortKeys
{
    ValueClass Class = ValueClass::Text;
    bool Descending = false;
    std::vector<char> IsNull;
    std::vector<double> Numbers;
    std::vector<qint64> Moments;
    std::vector<QString> Texts;

    int Compare(int a, int b) const
    {
        int order = 0;
        // Nulls sort before all values: a null a against a non-null b gives 0 - 1 = -1, and two
        // nulls tie. Descending negates every result, so nulls then come last.
        if (IsNull[a] || IsNull[b]) {
            order = int(!IsNull[a]) - int(!IsNull[b]);
        } else if (Class == ValueClass::Number || Class == ValueClass::Boolean) {
            order = Numbers[a] < Numbers[b] ? -1 : Numbers[b] < Numbers[a] ? 1 : 0;
        } else if (Class == ValueClass::DateTime) {
            order = Moments[a] < Moments[b] ? -1 : Moments[b] < Moments[a] ? 1 : 0;
        } else {
            // The texts are case-folded already, so this compare ignores case.
            order = Texts[a].compare(Texts[b]);
        }
        return Descending ? -order : order;
    }
};

SortKeys MakeKeys(const StoredColumn &values, const SortColumn &column, TFieldType type)
{
    SortKeys keys;
    keys.Class = ClassOf(type);
    keys.Descending = column.Descending;
    // Each value is converted once here instead of on every comparison during the sort.
    const size_t count = values.size();
    keys.IsNull.resize(count);
    for (size_t i = 0; i < count; ++i)
        keys.IsNull[i] = values[i].isNull();
    if (keys.Class == ValueClass::Number || keys.Class == ValueClass::Boolean) {
        keys.Numbers.resize(count);
        for (size_t i = 0; i < count; ++i)
            keys.Numbers[i] = keys.Class == ValueClass::Boolean ? double(ToBool(values[i]))
                                                                : values[i].toDouble();
    } else if (keys.Class == ValueClass::DateTime) {
        keys.Moments.resize(count);
        for (size_t i = 0; i < count; ++i)
            keys.Moments[i] = keys.IsNull[i] ? 0 : ToMoment(values[i]).value_or(0);
    } else {
        keys.Texts.resize(count);
        for (size_t i = 0; i < count; ++i)
            keys.Texts[i] = values[i].toString().toCaseFolded();
    }
    return keys;
}

} // namespace

void SortRows(std::vector<int> &rows, const ColumnStore &columns,
              const std::vector<SortColumn> &sort, const std::vector<FieldDef> &defs)
{
    // An empty sort leaves the rows in their order.
    if (sort.empty())
        return;
    // rows holds indices into the columns; the keys follow the order of sort, most significant
    // first.
    std::vector<SortKeys> keys;
    keys.reserve(sort.size());
    for (const SortColumn &column : sort)
        keys.push_back(MakeKeys(columns[column.Column], column, defs[column.Column].DataType));
    // stable_sort keeps rows with equal keys in their incoming order.
    std::stable_sort(rows.begin(), rows.end(), [&keys](int a, int b) {
        for (const SortKeys &key : keys) {
            const int order = key.Compare(a, b);
            if (order != 0)
                return order < 0;
        }
        return false;
    });
}
