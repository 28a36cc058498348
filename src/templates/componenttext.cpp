/*
 * Reads and writes the textual form of a component tree: nested object ... end blocks holding name
 * = value lines. Lexer turns the text into tokens and holds one token of lookahead. Parser
 * descends through objects, properties and values, raises ComponentTextError with the token's line
 * on any syntax fault, and refuses nesting beyond MaxNesting. The writer functions append to one
 * QString, indenting two spaces per level, ending lines with CRLF, and spelling strings, floats
 * and binary data so that the parser reads back the same values. An optional known-words callback
 * lets parsed identifiers be replaced by stored strings.
 */
#include "templates/componenttext.h"

#include "platform/errors.h"
#include "platform/input_limits.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

ComponentTextError::ComponentTextError(const QString &what, int line)
    : EngineError(QStringLiteral("%1 on line %2").arg(what).arg(line)), m_reason(what), m_line(line)
{
}

namespace {

// Hostile texts must not exhaust the stack through nested lists or objects.
constexpr int MaxNesting = 64;

// Char covers every single punctuation character, such as = : [ ] ( ) < > { } , + and ".".
enum class Tok
{
    End,
    Symbol,
    String,
    Integer,
    Float,
    Char,
};

// Holds only the current token. The parser inspects it and calls next(), directly or through the
// take and expect methods, to move on. Symbol and number tokens are views into the text, which
// must outlive the lexer.
class Lexer
{
public:
    Lexer(QStringView text, ComponentText::KnownWords knownWords)
        : m_text(text), m_chars(text.utf16()), m_size(text.size()), m_knownWords(knownWords)
    {
        // Loads the first token so the parser can inspect it at once.
        next();
    }

    Tok kind() const { return m_kind; }
    const QString &string() const { return m_string; }
    QChar character() const { return m_char; }
    QChar floatType() const { return m_floatType; }
    // The line where the current token began, used for error messages; m_line is where scanning
    // has got to.
    int line() const { return m_tokenLine; }

    bool isChar(char c) const { return m_kind == Tok::Char && m_char == QLatin1Char(c); }
    bool isSymbol(const char *s) const
    {
        // Keywords match case-insensitively, so End and END close an object just as end does.
        return m_kind == Tok::Symbol &&
               m_symbol.compare(QLatin1String(s), Qt::CaseInsensitive) == 0;
    }

    [[noreturn]] void fail(const QString &what) const
    {
        throw ComponentTextError(what, m_tokenLine);
    }

    void expectChar(char c)
    {
        if (!isChar(c))
            fail(QStringLiteral("'%1' expected").arg(QLatin1Char(c)));
        next();
    }

    QString takeSymbol()
    {
        if (m_kind != Tok::Symbol)
            fail(QStringLiteral("Identifier expected"));
        // When the callback knows the spelling, its string is used; otherwise the token's own text
        // is copied out.
        const QString *known = m_knownWords ? m_knownWords(m_symbol) : nullptr;
        QString s = known ? *known : m_symbol.toString();
        next();
        return s;
    }

    // Property names may be dotted ("Bitmap.Data").
    QString takeDottedSymbol()
    {
        QString s = takeSymbol();
        while (isChar('.')) {
            next();
            // Each part goes through takeSymbol, so blanks around the dot are accepted and an
            // empty part fails.
            s += QLatin1Char('.') + takeSymbol();
        }
        return s;
    }

    int64_t integerValue() const
    {
        bool ok = false;
        int64_t v = 0;
        // Hex spelling: "$FF" gives 255 and "-$10" gives -16; the digits are parsed unsigned and
        // then negated.
        if (m_number.startsWith(QLatin1Char('$')) || m_number.startsWith(QLatin1String("-$"))) {
            const bool negative = m_number.startsWith(QLatin1Char('-'));
            const uint64_t u = m_number.mid(negative ? 2 : 1).toULongLong(&ok, 16);
            v = negative ? -static_cast<int64_t>(u) : static_cast<int64_t>(u);
        } else {
            // Decimal; a lone "-" or an out-of-range value leaves ok false.
            v = m_number.toLongLong(&ok);
        }
        if (!ok)
            fail(QStringLiteral("Invalid integer value"));
        return v;
    }

    double floatValue() const
    {
        bool ok = false;
        const double v = m_number.toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("Invalid floating point value"));
        return v;
    }

    // Reads hexadecimal byte pairs up to "}" straight from the text.
    QByteArray readHex()
    {
        // Called while the current token is the "{", so m_pos already points past it. The bytes
        // are read from raw characters because runs like 0A1B would otherwise lex as numbers and
        // symbols. Whitespace, line breaks included, may separate pairs but may not split one.
        QByteArray bytes;
        for (;;) {
            skipBlanks();
            if (atEnd())
                failAtCursor(QStringLiteral("Invalid binary value"));
            if (at(m_pos) == QLatin1Char('}')) {
                ++m_pos;
                break;
            }
            if (m_pos + 1 >= m_size)
                failAtCursor(QStringLiteral("Invalid binary value"));
            const int hi = hexDigit(at(m_pos));
            const int lo = hexDigit(at(m_pos + 1));
            if (hi < 0 || lo < 0)
                failAtCursor(QStringLiteral("Invalid binary value"));
            // Example: "3F" gives 3 * 16 + 15 = 63.
            bytes.append(static_cast<char>(hi * 16 + lo));
            m_pos += 2;
        }
        // Loads the token after "}" so the parser resumes normally.
        next();
        return bytes;
    }

    // Blanks are skipped first, so m_tokenLine records the line the token starts on. A leading "-"
    // or "$" always starts a number, so a lone "-" becomes an integer token that integerValue
    // later rejects.
    void next()
    {
        skipBlanks();
        m_tokenLine = m_line;
        m_floatType = QChar();
        if (atEnd()) {
            m_kind = Tok::End;
            return;
        }
        const QChar c = at(m_pos);
        if (isIdentStart(c))
            scanSymbol();
        else if (isAsciiDigit(c) || c == QLatin1Char('-') || c == QLatin1Char('$'))
            scanNumber();
        else if (c == QLatin1Char('\'') || c == QLatin1Char('#'))
            scanString();
        else {
            // Any other character becomes a one-character token, whether or not the grammar uses
            // it.
            m_kind = Tok::Char;
            m_char = c;
            ++m_pos;
        }
    }

private:
    // Names in the notation are plain ASCII, as the ANSI files carried them.
    static bool isIdentStart(QChar c)
    {
        const ushort u = c.unicode();
        return u == '_' || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
    }
    static bool isIdentPart(QChar c) { return isIdentStart(c) || isAsciiDigit(c); }
    static bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }
    static int hexDigit(QChar c)
    {
        const ushort u = c.unicode();
        if (u >= '0' && u <= '9')
            return u - '0';
        if (u >= 'a' && u <= 'f')
            return u - 'a' + 10;
        if (u >= 'A' && u <= 'F')
            return u - 'A' + 10;
        return -1;
    }

    bool atEnd() const { return m_pos >= m_size; }
    // Every character of a template passes through here: plain reads of the
    // text's array keep the lexer's inner loops short.
    QChar at(qsizetype i) const { return QChar(m_chars[i]); }

    [[noreturn]] void failAtCursor(const QString &what) const
    {
        throw ComponentTextError(what, m_line);
    }

    void skipBlanks()
    {
        // Every code unit up to 32 counts as a blank, control characters included; only "\n"
        // advances the line count.
        while (!atEnd() && at(m_pos).unicode() <= 32) {
            if (at(m_pos) == QLatin1Char('\n'))
                ++m_line;
            ++m_pos;
        }
    }

    // Takes a run of letters, digits and underscores; the resulting view points into the text.
    void scanSymbol()
    {
        const qsizetype start = m_pos;
        while (!atEnd() && isIdentPart(at(m_pos)))
            ++m_pos;
        m_kind = Tok::Symbol;
        m_symbol = m_text.mid(start, m_pos - start);
    }

    // Decimal digits become a Float when ".", "e", "E", "+" or "-" follows them, and all such
    // characters are taken, so "1.5e-3" is one token. A trailing s, c, d or f of either case marks
    // the float kind, so "2.5s" is 2.5 with type 's' and "3d" is also a Float. Hex numbers never
    // become floats.
    void scanNumber()
    {
        const qsizetype start = m_pos;
        bool hex = false;
        if (at(m_pos) == QLatin1Char('-'))
            ++m_pos;
        if (!atEnd() && at(m_pos) == QLatin1Char('$')) {
            hex = true;
            ++m_pos;
            while (!atEnd() && hexDigit(at(m_pos)) >= 0)
                ++m_pos;
        } else {
            while (!atEnd() && isAsciiDigit(at(m_pos)))
                ++m_pos;
        }
        m_kind = Tok::Integer;
        if (!hex) {
            const auto floatPart = [](QChar ch) {
                return isAsciiDigit(ch) || ch == QLatin1Char('.') || ch == QLatin1Char('e') ||
                       ch == QLatin1Char('E') || ch == QLatin1Char('+') || ch == QLatin1Char('-');
            };
            if (!atEnd() && floatPart(at(m_pos)) && !isAsciiDigit(at(m_pos))) {
                m_kind = Tok::Float;
                while (!atEnd() && floatPart(at(m_pos)))
                    ++m_pos;
            }
            if (!atEnd()) {
                const QChar suffix = at(m_pos).toLower();
                if (suffix == QLatin1Char('s') || suffix == QLatin1Char('c') ||
                    suffix == QLatin1Char('d') || suffix == QLatin1Char('f')) {
                    // The suffix is consumed only after the number text is taken, so m_number
                    // leaves it out.
                    m_kind = Tok::Float;
                    m_floatType = suffix;
                    m_number = m_text.mid(start, m_pos - start);
                    ++m_pos;
                    return;
                }
            }
        }
        // Hex numbers and numbers without a suffix keep everything scanned, sign included.
        m_number = m_text.mid(start, m_pos - start);
    }

    // A string token is a sequence of quoted runs and "#" codes with nothing between them, such as
    // 'ab'#13#10'cd'; a blank or any other character ends it.
    void scanString()
    {
        QString out;
        for (;;) {
            if (atEnd())
                break;
            const QChar c = at(m_pos);
            if (c == QLatin1Char('\'')) {
                ++m_pos;
                scanQuotedRun(out);
            } else if (c == QLatin1Char('#')) {
                ++m_pos;
                out += QChar(scanCharCode());
            } else {
                break;
            }
        }
        m_kind = Tok::String;
        m_string = out;
    }

    // The characters after an opening quote up to the closing one, a doubled
    // quote standing for one; the run between quotes is taken in one piece.
    void scanQuotedRun(QString &out)
    {
        for (;;) {
            // A run may not cross a line break; the searches run over the
            // whole run at once.
            const qsizetype quote = m_text.indexOf(QLatin1Char('\''), m_pos);
            // The run reaches up to the next quote. With no quote left, the run would be the whole
            // rest of the text, which is why quote < 0 is rejected together with line breaks.
            const QStringView run = m_text.sliced(m_pos, (quote < 0 ? m_size : quote) - m_pos);
            if (quote < 0 || run.contains(QLatin1Char('\n')) || run.contains(QLatin1Char('\r')))
                failAtCursor(QStringLiteral("Invalid string constant"));
            out += run;
            m_pos = quote;
            // A doubled quote stands for one quote and the run continues: 'it''s' yields it's
            // after two passes of the loop.
            if (m_pos + 1 < m_size && at(m_pos + 1) == QLatin1Char('\'')) {
                out += QLatin1Char('\'');
                m_pos += 2;
                continue;
            }
            ++m_pos;
            return;
        }
    }

    // Decimal "#65" and hex "#$41" both yield U+0041. An empty digit run fails to convert and
    // codes above 0xFFFF are refused, so each code is one UTF-16 unit and a surrogate pair needs
    // two codes.
    char16_t scanCharCode()
    {
        int base = 10;
        if (!atEnd() && at(m_pos) == QLatin1Char('$')) {
            base = 16;
            ++m_pos;
        }
        const qsizetype start = m_pos;
        while (!atEnd() && (base == 16 ? hexDigit(at(m_pos)) >= 0 : isAsciiDigit(at(m_pos))))
            ++m_pos;
        bool ok = false;
        const uint code = m_text.mid(start, m_pos - start).toUInt(&ok, base);
        if (!ok || code > 0xFFFF)
            failAtCursor(QStringLiteral("Invalid string constant"));
        return static_cast<char16_t>(code);
    }

    QStringView m_text;
    // Raw pointer to the text's UTF-16 data, read by at(); it stays valid only as long as the text
    // does.
    const char16_t *m_chars;
    qsizetype m_size;
    // May be null, in which case takeSymbol keeps each symbol's own spelling.
    ComponentText::KnownWords m_knownWords;
    qsizetype m_pos = 0;
    int m_line = 1;
    int m_tokenLine = 1;
    Tok m_kind = Tok::End;
    // Symbols and numbers are views of the text: most are only compared or converted.
    QStringView m_symbol;
    QString m_string;
    QStringView m_number;
    QChar m_char;
    // The lower-cased suffix letter of a Float token; null when none was given.
    QChar m_floatType;
};

// Recursive-descent parser over the lexer's current token. Each parse method starts on the token
// that opens its construct and leaves the lexer on the first token after it.
class Parser
{
public:
    explicit Parser(QStringView text, ComponentText::KnownWords knownWords = nullptr)
        : m_lex(text, knownWords)
    {
    }

    // ParseAll uses this to tell whether another object follows.
    bool atEnd() const { return m_lex.kind() == Tok::End; }

    ComponentNode parseObject(int depth = 0)
    {
        ComponentNode node;
        parseObjectInto(node, depth);
        return node;
    }

    // Fills a node that may be reused: its lists keep the room they have.
    void parseObjectInto(ComponentNode &node, int depth = 0)
    {
        // All four fields are reset before any check, so nothing from a previous parse survives;
        // the cleared vectors keep their capacity for reuse.
        node.className.clear();
        node.name.clear();
        node.properties.clear();
        node.children.clear();
        if (depth > MaxNesting)
            m_lex.fail(QStringLiteral("Nesting too deep"));
        // object, inherited and inline are all accepted and none is recorded; the node keeps only
        // the line of this keyword.
        if (!(m_lex.isSymbol("object") || m_lex.isSymbol("inherited") || m_lex.isSymbol("inline")))
            m_lex.fail(QStringLiteral("object expected"));
        node.line = m_lex.line();
        m_lex.next();
        QString first = m_lex.takeSymbol();
        // "object Main: TBox" sets both the name and the class; "object TBox" sets the class and
        // leaves the name empty.
        if (m_lex.isChar(':')) {
            m_lex.next();
            node.name = first;
            node.className = m_lex.takeSymbol();
        } else {
            node.className = first;
        }
        // An optional "[n]" child position must be an integer; it is checked and then dropped.
        if (m_lex.isChar('[')) {
            m_lex.next();
            if (m_lex.kind() != Tok::Integer)
                m_lex.fail(QStringLiteral("Number expected"));
            m_lex.next();
            m_lex.expectChar(']');
        }
        // Children and properties may interleave in the text, but they go into separate lists, so
        // their relative order is lost. If the text ends first, takeSymbol fails with "Identifier
        // expected".
        while (!m_lex.isSymbol("end")) {
            if (m_lex.isSymbol("object") || m_lex.isSymbol("inherited") ||
                m_lex.isSymbol("inline")) {
                node.children.push_back(parseObject(depth + 1));
            } else {
                node.properties.push_back(parseProperty(depth));
            }
        }
        // Consumes "end" and leaves the following token current for the caller.
        m_lex.next();
    }

private:
    ComponentProperty parseProperty(int depth)
    {
        ComponentProperty property;
        property.line = m_lex.line();
        property.name = m_lex.takeDottedSymbol();
        m_lex.expectChar('=');
        property.value = parseValue(depth);
        return property;
    }

    // Chooses the value form from the current token. The Char case falls through to the bracket
    // checks below, and Tok::End fails.
    ComponentValue parseValue(int depth)
    {
        if (depth > MaxNesting)
            m_lex.fail(QStringLiteral("Nesting too deep"));
        switch (m_lex.kind()) {
        case Tok::Integer: {
            const auto v = ComponentValue::fromInteger(m_lex.integerValue());
            m_lex.next();
            return v;
        }
        case Tok::Float: {
            const FloatKind k = floatKind();
            double number = m_lex.floatValue();
            // A 32-bit float reads back as the value the stream would hold.
            if (k == FloatKind::Single)
                number = static_cast<float>(number);
            const auto v = ComponentValue::fromFloat(number, k);
            m_lex.next();
            return v;
        }
        case Tok::String:
            return parseString();
        case Tok::Symbol:
            return parseIdent();
        case Tok::Char:
            break;
        case Tok::End:
            m_lex.fail(QStringLiteral("Invalid property value"));
        }
        if (m_lex.isChar('['))
            return parseSet();
        if (m_lex.isChar('('))
            return parseList(depth);
        if (m_lex.isChar('{'))
            return ComponentValue::fromBinary(m_lex.readHex());
        if (m_lex.isChar('<'))
            return parseCollection(depth);
        m_lex.fail(QStringLiteral("Invalid property value"));
    }

    // No suffix means Extended, the kind that AppendFloat writes without a letter.
    FloatKind floatKind() const
    {
        switch (m_lex.floatType().unicode()) {
        case 's':
            return FloatKind::Single;
        case 'c':
            return FloatKind::Currency;
        case 'd':
            return FloatKind::Date;
        case 'f':
            return FloatKind::Double;
        default:
            return FloatKind::Extended;
        }
    }

    // Pieces joined by "+" form one string, as AppendString writes them. The length limit is
    // checked after each piece, so a long chain fails early, and once more to cover a single
    // piece.
    ComponentValue parseString()
    {
        QString s = m_lex.string();
        m_lex.next();
        while (m_lex.isChar('+')) {
            m_lex.next();
            if (m_lex.kind() != Tok::String)
                m_lex.fail(QStringLiteral("String expected"));
            s += m_lex.string();
            if (s.size() > InputLimits::MaxPropertyTextChars)
                throw LimitExceeded(InputLimits::PropertyTextTooLong(m_lex.line()));
            m_lex.next();
        }
        if (s.size() > InputLimits::MaxPropertyTextChars)
            throw LimitExceeded(InputLimits::PropertyTextTooLong(m_lex.line()));
        return ComponentValue::fromString(s);
    }

    ComponentValue parseIdent()
    {
        // True, False and nil are recognised in any case; every other symbol becomes an Ident.
        if (m_lex.isSymbol("True") || m_lex.isSymbol("False")) {
            const bool value = m_lex.isSymbol("True");
            m_lex.next();
            return ComponentValue::fromBool(value);
        }
        if (m_lex.isSymbol("nil")) {
            m_lex.next();
            ComponentValue v;
            v.kind = ValueKind::Nil;
            return v;
        }
        return ComponentValue::fromIdent(m_lex.takeSymbol());
    }

    // Members are bare identifiers separated by commas; "[]" is an empty set, and a trailing comma
    // fails in takeSymbol.
    ComponentValue parseSet()
    {
        ComponentValue v;
        v.kind = ValueKind::Set;
        m_lex.next();
        if (!m_lex.isChar(']')) {
            for (;;) {
                v.set << m_lex.takeSymbol();
                if (m_lex.isChar(']'))
                    break;
                m_lex.expectChar(',');
            }
        }
        m_lex.next();
        return v;
    }

    // Elements need no separators, and each is parsed one level deeper.
    ComponentValue parseList(int depth)
    {
        ComponentValue v;
        v.kind = ValueKind::List;
        m_lex.next();
        while (!m_lex.isChar(')')) {
            // Gives a specific message when the text ends inside the list.
            if (m_lex.kind() == Tok::End)
                m_lex.fail(QStringLiteral("')' expected"));
            v.list.push_back(parseValue(depth + 1));
        }
        m_lex.next();
        return v;
    }

    // Each entry is "item", an optional "[n]" index, properties and "end"; the collection closes
    // with ">".
    ComponentValue parseCollection(int depth)
    {
        ComponentValue v;
        v.kind = ValueKind::Collection;
        m_lex.next();
        while (!m_lex.isChar('>')) {
            if (!m_lex.isSymbol("item"))
                m_lex.fail(QStringLiteral("item expected"));
            m_lex.next();
            CollectionItem item;
            if (m_lex.isChar('[')) {
                m_lex.next();
                if (m_lex.kind() != Tok::Integer)
                    m_lex.fail(QStringLiteral("Number expected"));
                item.hasIndex = true;
                item.index = m_lex.integerValue();
                m_lex.next();
                m_lex.expectChar(']');
            }
            while (!m_lex.isSymbol("end")) {
                if (m_lex.kind() == Tok::End)
                    m_lex.fail(QStringLiteral("end expected"));
                item.properties.push_back(parseProperty(depth + 1));
            }
            m_lex.next();
            v.items.push_back(std::move(item));
        }
        m_lex.next();
        return v;
    }

    Lexer m_lex;
};

// ---- writing ----

constexpr int StringPieceLength = 64;
// StringPieceLength splits strings into chunks of 64 UTF-16 units; this constant puts 32 bytes,
// which is 64 hex digits, on each binary line.
constexpr int HexBytesPerLine = 32;

// Appends two spaces per level in one resize.
void AppendIndent(QString &out, int level)
{
    out.resize(out.size() + level * 2, QLatin1Char(' '));
}

// std::to_chars without a format gives the shortest text that reads back to the same T. NaN is
// written as 0 and infinities as the largest finite value of T, because the lexer's number tokens
// cannot spell either.
template <typename T> void AppendShortestFloat(QString &out, T value)
{
    if (std::isnan(value))
        value = 0;
    if (std::isinf(value))
        value = value > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::lowest();
    // 64 characters is more than the longest shortest-form double needs.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out += QLatin1String(buffer, result.ptr - buffer);
}

void AppendFloat(QString &out, const ComponentValue &value)
{
    switch (value.floatKind) {
    case FloatKind::Single:
        // Formatting the float itself gives the float's own shortest form, so 0.1s is written as
        // "0.1s" rather than as the double nearest that float.
        AppendShortestFloat(out, static_cast<float>(value.number));
        out += QLatin1Char('s');
        return;
    case FloatKind::Currency:
        AppendShortestFloat(out, value.number);
        out += QLatin1Char('c');
        return;
    case FloatKind::Date:
        AppendShortestFloat(out, value.number);
        out += QLatin1Char('d');
        return;
    case FloatKind::Double:
        AppendShortestFloat(out, value.number);
        out += QLatin1Char('f');
        return;
    case FloatKind::Extended:
        break;
    }
    const qsizetype start = out.size();
    AppendShortestFloat(out, value.number);
    // Without a "." or exponent the value would read back as an integer.
    const QStringView written = QStringView(out).mid(start);
    // "2" becomes "2.0", while "1e+20" already contains "e" and is left as it is.
    if (!written.contains(QLatin1Char('.')) && !written.contains(QLatin1Char('e')))
        out += QLatin1String(".0");
}

// Printable ASCII stays quoted; everything else becomes a "#" code, so the
// text survives any code page.
void AppendQuotedPiece(QString &out, QStringView piece)
{
    // An empty piece still needs a token, so it is written as ''.
    if (piece.isEmpty()) {
        out += QLatin1String("''");
        return;
    }
    bool quoted = false;
    for (QChar c : piece) {
        const ushort u = c.unicode();
        // Example: "it's" followed by a line feed becomes 'it''s'#10, and é becomes #233.
        if (u >= 32 && u < 127) {
            if (!quoted) {
                out += QLatin1Char('\'');
                quoted = true;
            }
            out += c;
            if (c == QLatin1Char('\''))
                out += c;
        } else {
            if (quoted) {
                out += QLatin1Char('\'');
                quoted = false;
            }
            out += QLatin1Char('#');
            // The code is the UTF-16 unit in decimal; a surrogate pair becomes two codes, which
            // scanCharCode reads back as the same two units.
            out += QString::number(u);
        }
    }
    if (quoted)
        out += QLatin1Char('\'');
}

void AppendString(QString &out, const QString &s, int level)
{
    // The i == 0 term makes an empty string still emit one ''. Pieces of StringPieceLength units
    // are joined by " +" and a line break indented one level deeper, which parseString joins
    // again; a 130-unit string becomes pieces of 64, 64 and 2.
    for (qsizetype i = 0; i < s.size() || i == 0; i += StringPieceLength) {
        if (i > 0) {
            out += QLatin1String(" +\r\n");
            AppendIndent(out, level + 1);
        }
        AppendQuotedPiece(out, QStringView(s).mid(i, StringPieceLength));
    }
}

void AppendBinary(QString &out, const QByteArray &bytes, int level)
{
    out += QLatin1Char('{');
    // Each line after "{" holds up to 32 bytes in upper-case hex; an empty array gives "{}".
    for (qsizetype i = 0; i < bytes.size(); i += HexBytesPerLine) {
        out += QLatin1String("\r\n");
        AppendIndent(out, level + 1);
        out += QLatin1String(bytes.mid(i, HexBytesPerLine).toHex().toUpper());
    }
    out += QLatin1Char('}');
}

void WriteProperties(QString &out, const std::vector<ComponentProperty> &properties, int level);

void AppendValue(QString &out, const ComponentValue &value, int level)
{
    switch (value.kind) {
    // Null and Nil are both written as nil, which parseIdent reads back as Nil.
    case ValueKind::Null:
    case ValueKind::Nil:
        out += QLatin1String("nil");
        return;
    case ValueKind::Integer:
        out += QString::number(value.integer);
        return;
    case ValueKind::Float:
        AppendFloat(out, value);
        return;
    case ValueKind::String:
        AppendString(out, value.text, level);
        return;
    case ValueKind::Ident:
        // Identifier text goes out unquoted, as parseIdent read it.
        out += value.text;
        return;
    case ValueKind::False:
        out += QLatin1String("False");
        return;
    case ValueKind::True:
        out += QLatin1String("True");
        return;
    case ValueKind::Binary:
        AppendBinary(out, value.binary, level);
        return;
    case ValueKind::Set:
        out += QLatin1Char('[');
        // Members are joined with ", ", the separator parseSet expects.
        out += value.set.join(QLatin1String(", "));
        out += QLatin1Char(']');
        return;
    case ValueKind::List:
        out += QLatin1Char('(');
        // Each element goes on its own line one level deeper; parseList ignores the line breaks.
        for (const auto &item : value.list) {
            out += QLatin1String("\r\n");
            AppendIndent(out, level + 1);
            AppendValue(out, item, level + 1);
        }
        out += QLatin1Char(')');
        return;
    case ValueKind::Collection:
        out += QLatin1Char('<');
        for (const auto &item : value.items) {
            out += QLatin1String("\r\n");
            AppendIndent(out, level + 1);
            out += QLatin1String("item");
            // The index goes out as " [n]" after item, the form parseCollection reads.
            if (item.hasIndex)
                out += QStringLiteral(" [%1]").arg(item.index);
            out += QLatin1String("\r\n");
            // Item properties sit two levels in, and the item's end returns to the item's own
            // level.
            WriteProperties(out, item.properties, level + 2);
            AppendIndent(out, level + 1);
            out += QLatin1String("end");
        }
        out += QLatin1Char('>');
        return;
    }
}

void WriteProperties(QString &out, const std::vector<ComponentProperty> &properties, int level)
{
    for (const auto &property : properties) {
        AppendIndent(out, level);
        out += property.name;
        out += QLatin1String(" = ");
        AppendValue(out, property.value, level);
        out += QLatin1String("\r\n");
    }
}

// Writes "object Name: Class", or just the class when the name is empty, then the properties and
// children one level deeper, then end at the node's level. Children always follow all properties.
void WriteNode(QString &out, const ComponentNode &node, int level)
{
    AppendIndent(out, level);
    out += QLatin1String("object ");
    if (!node.name.isEmpty()) {
        out += node.name;
        out += QLatin1String(": ");
    }
    out += node.className;
    out += QLatin1String("\r\n");
    WriteProperties(out, node.properties, level + 1);
    for (const auto &child : node.children)
        WriteNode(out, child, level + 1);
    AppendIndent(out, level);
    out += QLatin1String("end\r\n");
}

} // namespace

namespace ComponentText {

// Reads one object without a known-words callback; any text after its end is not examined.
ComponentNode Parse(const QString &text)
{
    Parser parser(text);
    return parser.parseObject();
}

// The caller's node is reused, so its lists keep their capacity.
void ParseInto(ComponentNode &node, QStringView text, KnownWords knownWords)
{
    Parser parser(text, knownWords);
    parser.parseObjectInto(node);
}

// Reads objects one after another until the text runs out; anything that is not an object fails
// with "object expected".
std::vector<ComponentNode> ParseAll(const QString &text, KnownWords knownWords)
{
    Parser parser(text, knownWords);
    std::vector<ComponentNode> nodes;
    while (!parser.atEnd())
        nodes.push_back(parser.parseObject());
    return nodes;
}

QString Write(const ComponentNode &node)
{
    QString out;
    Append(out, node);
    return out;
}

// Appends to the end of out, starting at indent level 0.
void Append(QString &out, const ComponentNode &node)
{
    WriteNode(out, node, 0);
}

} // namespace ComponentText
