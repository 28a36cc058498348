/*
 * Splits SQL text into tokens for several database drivers and builds text helpers on top of them.
 * TKZSQLParser moves m_pos through the text, recording each token's kind, start, end and the
 * blanks before it, and counting newlines into m_sourceLine for error messages; callers loop on
 * NextToken until tokenEnd and read TokenString, TokenInt or TokenFloat. The rules differ by
 * driver: Oracle's ":=" is not a parameter, MySQL has "#" comments and Informix "{...}" comments.
 * SqlTokens collects tokens of one kind, optionally with their leading blanks and with comments
 * replaced by whitespace; StripComments, RemoveOrderBy, SqlParamNames and SqlMacroTokens use it,
 * while ReplaceSqlParams rewrites parameters directly in the source text.
 */
#include "data/sql_parser.h"

#include "data/ansi_text.h"

#include <QIODevice>

namespace {

// One line of the source must fit the tokenizer's window.
constexpr int MaxLineLength = 4096;

bool IsBlank(QChar c)
{
    return c.unicode() <= 32;
}

bool IsSymbolStart(QChar c)
{
    // ASCII letters, the underscore and any non-ASCII letter can start a name.
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' ||
           (c.unicode() > 127 && c.isLetter());
}

bool IsSymbolChar(QChar c)
{
    return IsSymbolStart(c) || (c >= u'0' && c <= u'9') ||
           (c.unicode() > 127 && c.isLetterOrNumber());
}

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool IsHexDigit(QChar c)
{
    return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// These characters end an unquoted parameter name, so ":id," gives ":id".
bool EndsParam(QChar c)
{
    return c.unicode() < 32 || c == u' ' || c == u'"' || c == u'\'' || c == u')' || c == u',' ||
           c == u';' || c == u'`';
}

} // namespace

TKZSQLParser::TKZSQLParser(const QString &text, TDBDrv dbDrv) : m_text(text), m_dbDrv(dbDrv)
{
    // An over-long line fails at construction, before any token is read.
    CheckLineLengths();
}

TKZSQLParser TKZSQLParser::FromBytes(const QByteArray &bytes, TDBDrv dbDrv)
{
    // UTF-16 byte order marks are refused; everything else goes through DecodeTextFile.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        throw SqlParserError(QStringLiteral("ANSI or UTF8 encoding expected"));
    return TKZSQLParser(DecodeTextFile(bytes), dbDrv);
}

void TKZSQLParser::CheckLineLengths() const
{
    int line = 1;
    int lineStart = 0;
    // The loop runs one position past the end, so a last line without a newline is checked too.
    for (int i = 0; i <= m_text.size(); ++i) {
        if (i == m_text.size() || m_text[i] == u'\n') {
            if (i - lineStart >= MaxLineLength) {
                // Sets the line named by the error; the const_cast is there because the check
                // itself is const.
                const_cast<TKZSQLParser *>(this)->m_sourceLine = line;
                ErrorStr(QStringLiteral("Line too long"));
            }
            ++line;
            lineStart = i + 1;
        }
    }
}

void TKZSQLParser::ErrorStr(const QString &message) const
{
    // Every message ends with "on line N", taken from m_sourceLine at the moment of the throw.
    throw SqlParserError(QStringLiteral("%1 on line %2").arg(message).arg(m_sourceLine));
}

void TKZSQLParser::SkipBlanks()
{
    const int start = m_pos;
    while (!AtEnd(m_pos) && IsBlank(m_text[m_pos])) {
        if (m_text[m_pos] == u'\n')
            ++m_sourceLine;
        ++m_pos;
    }
    // The skipped blanks are kept so SqlTokens can put each token's layout back.
    m_blanks = m_text.mid(start, m_pos - start);
}

int TKZSQLParser::ScanToLineEnd(int pos) const
{
    while (!AtEnd(pos) && m_text[pos] != u'\n' && m_text[pos] != u'\r')
        ++pos;
    return pos;
}

int TKZSQLParser::ScanNumber(int pos)
{
    m_token = tokenInteger;
    // Starts at a digit or '-'.
    ++pos; // the first digit or "-"
    while (IsDigit(At(pos)))
        ++pos;
    const auto floatChar = [](QChar c) {
        return IsDigit(c) || c == u'.' || c == u'e' || c == u'E' || c == u'+' || c == u'-';
    };
    // A '.', 'e' or sign after the digits makes the token a float and takes in every such
    // character that follows, so "1.5e-3" is one float token.
    if (floatChar(At(pos))) {
        m_token = tokenFloat;
        while (floatChar(At(pos)))
            ++pos;
    }
    const QChar suffix = At(pos);
    // A trailing c, d, s or f also marks a float; it is kept in m_floatType and TokenFloat drops
    // it.
    if (QStringLiteral("cCdDsSfF").contains(suffix) && !suffix.isNull()) {
        m_floatType = suffix;
        m_token = tokenFloat;
        ++pos;
    }
    return pos;
}

int TKZSQLParser::ScanQuoted(int pos)
{
    m_token = tokenString;
    while (At(pos) == u'\'') {
        ++pos;
        while (!AtEnd(pos)) {
            const QChar c = m_text[pos];
            if (c == u'\n' || c == u'\r')
                return pos; // an unclosed text ends with its line
            ++pos;
            // A doubled quote stays inside the text, so 'it''s' is one token.
            if (c == u'\'') {
                if (At(pos) != u'\'')
                    break;
                ++pos;
            }
        }
    }
    return pos;
}

int TKZSQLParser::ScanParam(int pos)
{
    m_token = tokenParam;
    ++pos;
    const QChar quote = At(pos);
    // After ':', a quoted name runs to the matching quote, or to the end of the text when it is
    // unclosed, as in :"My Param".
    if (quote == u'\'' || quote == u'"') {
        const qsizetype close = m_text.indexOf(quote, pos + 1);
        return close < 0 ? m_text.size() : close + 1;
    }
    while (!AtEnd(pos) && !EndsParam(m_text[pos]))
        ++pos;
    return pos;
}

int TKZSQLParser::ScanMacro(int pos)
{
    const qsizetype close = m_text.indexOf(QLatin1String(">>"), pos + 2);
    if (close >= 0) {
        bool plain = true;
        // A macro needs no blank and no '>' between the markers, so "a << b>>" is read as separate
        // tokens starting with '<'.
        for (qsizetype i = pos + 2; i < close && plain; ++i)
            plain = !IsBlank(m_text[i]) && m_text[i] != u'>';
        if (plain) {
            m_token = tokenMacro;
            return close + 2;
        }
    }
    m_token = '<';
    return pos + 1;
}

int TKZSQLParser::NextToken()
{
    // Blanks are skipped first, so the token starts after them.
    SkipBlanks();
    m_floatType = QChar();
    m_tokenStart = m_pos;
    int pos = m_pos;
    if (AtEnd(pos)) {
        m_token = tokenEnd;
        m_tokenEnd = pos;
        return m_token;
    }
    const QChar c = m_text[pos];
    const QChar next = At(pos + 1);
    if (IsSymbolStart(c)) {
        m_token = tokenSymbol;
        while (IsSymbolChar(At(pos)))
            ++pos;
    } else if (c == u'[') {
        // A bracketed name is one symbol through its closing ']', or through the end of the text
        // when it is unclosed.
        m_token = tokenSymbol;
        const qsizetype close = m_text.indexOf(u']', pos + 1);
        pos = close < 0 ? m_text.size() : close + 1;
    } else if (IsDigit(c) || (c == u'-' && next != u'-')) {
        pos = ScanNumber(pos);
    } else if (c == u'-') {
        m_token = tokenSqlComment;
        pos = ScanToLineEnd(pos);
    } else if (c == u'$') {
        // '$' introduces a hexadecimal integer, which TokenInt reads in base 16.
        m_token = tokenInteger;
        ++pos;
        while (IsHexDigit(At(pos)))
            ++pos;
    } else if (c == u'\'') {
        pos = ScanQuoted(pos);
    } else if (c == u'"') {
        m_token = tokenString;
        const qsizetype close = m_text.indexOf(u'"', pos + 1);
        pos = close < 0 ? m_text.size() : close + 1;
    } else if (c == u'/' && next == u'*') {
        m_token = tokenSqlComment;
        const qsizetype close = m_text.indexOf(QLatin1String("*/"), pos + 2);
        pos = close < 0 ? m_text.size() : close + 2;
    } else if (c == u':' && !(m_dbDrv == ddORA && next == u'=')) {
        pos = ScanParam(pos);
    } else if (c == u'<' && next == u'<') {
        pos = ScanMacro(pos);
    } else if (c == u'#' && m_dbDrv == ddMYSQL) {
        m_token = tokenSqlComment;
        pos = ScanToLineEnd(pos);
    } else if (c == u'{' && m_dbDrv == ddINFORMIX) {
        m_token = tokenSqlComment;
        const qsizetype close = m_text.indexOf(u'}', pos + 1);
        pos = close < 0 ? m_text.size() : close + 1;
    } else {
        // Any other character is a token of its own, with its character code as the kind, so '('
        // gives 40.
        m_token = c.unicode();
        ++pos;
    }
    // Newlines inside the token are counted after it has been scanned.
    for (int i = m_pos; i < pos; ++i)
        if (m_text[i] == u'\n')
            ++m_sourceLine;
    m_tokenEnd = pos;
    m_pos = pos;
    return m_token;
}

QString TKZSQLParser::TokenString() const
{
    return m_text.mid(m_tokenStart, m_tokenEnd - m_tokenStart);
}

qint64 TKZSQLParser::TokenInt() const
{
    const QString text = TokenString();
    bool ok = false;
    const qint64 value =
        text.startsWith(u'$') ? text.mid(1).toLongLong(&ok, 16) : text.toLongLong(&ok, 10);
    if (!ok)
        throw SqlParserError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

double TKZSQLParser::TokenFloat() const
{
    QString text = TokenString();
    // The suffix letter recorded by ScanNumber is removed before converting.
    if (!m_floatType.isNull())
        text.chop(1);
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok)
        throw SqlParserError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

bool TKZSQLParser::TokenSymbolIs(const QString &symbol) const
{
    return m_token == tokenSymbol && TokenString().compare(symbol, Qt::CaseInsensitive) == 0;
}

QString TKZSQLParser::TokenComponentIdent()
{
    CheckToken(tokenSymbol);
    // Dotted parts are joined into one identifier, as in "schema.table.col"; m_pos moves with it
    // so the next token starts after the last part.
    while (At(m_tokenEnd) == u'.') {
        if (!IsSymbolStart(At(m_tokenEnd + 1)))
            Error(QStringLiteral("Identifier expected"));
        int pos = m_tokenEnd + 1;
        while (IsSymbolChar(At(pos)))
            ++pos;
        m_tokenEnd = pos;
        m_pos = pos;
    }
    return TokenString();
}

void TKZSQLParser::CheckToken(int kind) const
{
    if (m_token == kind)
        return;
    switch (kind) {
    case tokenSymbol:
        Error(QStringLiteral("Identifier expected"));
    case tokenString:
        Error(QStringLiteral("String expected"));
    case tokenInteger:
    case tokenFloat:
        Error(QStringLiteral("Number expected"));
    default:
        // Any single-character kind is named by its character in the message.
        ErrorStr(QStringLiteral("''%1'' expected").arg(QChar(kind)));
    }
}

void TKZSQLParser::CheckTokenSymbol(const QString &symbol) const
{
    if (!TokenSymbolIs(symbol))
        ErrorStr(QStringLiteral("%1 expected").arg(symbol));
}

void TKZSQLParser::HexToBinary(QIODevice &stream)
{
    int pos = m_pos;
    while (!AtEnd(pos) && IsBlank(m_text[pos]))
        ++pos;
    QByteArray bytes;
    // Reads hex digit pairs up to '}', with blanks allowed between pairs, so "0A ff}" writes the
    // bytes 0x0A and 0xFF; a lone digit fails.
    while (!AtEnd(pos) && m_text[pos] != u'}') {
        if (!IsHexDigit(At(pos)) || !IsHexDigit(At(pos + 1)))
            Error(QStringLiteral("Invalid binary value"));
        bytes.append(static_cast<char>(m_text.mid(pos, 2).toInt(nullptr, 16)));
        pos += 2;
        while (!AtEnd(pos) && IsBlank(m_text[pos]))
            ++pos;
    }
    stream.write(bytes);
    m_pos = pos;
    // Reading the next token moves past the closing '}'.
    NextToken();
}

int TKZSQLParser::LinePos() const
{
    // The column counts from the last newline before the token's start.
    const qsizetype lineStart = m_text.lastIndexOf(u'\n', m_tokenStart - 1);
    return m_tokenStart - static_cast<int>(lineStart + 1);
}

// --- helpers --------------------------------------------------------------------

void SqlTokens(const QString &sql, TDBDrv dbDrv, int kind, QStringList &list, bool withBlanks,
               bool withComments, bool unique)
{
    TKZSQLParser parser(sql, dbDrv);
    QString pending;
    int previous = tokenEnd;
    for (int token = parser.NextToken(); token != tokenEnd; token = parser.NextToken()) {
        // Kind 0 collects tokens of every kind.
        if (kind == 0 || kind == token) {
            if (token == tokenSqlComment && !withComments) {
                // A run of comments builds up one pending gap from the blanks before each comment
                // plus one newline per newline inside it, or a single space, so tokens around a
                // comment do not merge and later lines keep their numbers.
                if (previous != tokenSqlComment)
                    pending.clear();
                pending += parser.TokenBlanks();
                pending += QString(parser.TokenString().count(u'\n'), u'\n');
                if (pending.isEmpty())
                    pending = QStringLiteral(" ");
            } else {
                const QString text = parser.TokenString();
                // With unique set, text already listed is skipped, compared case-insensitively
                // against the listed entries.
                if (!unique || !list.contains(text, Qt::CaseInsensitive)) {
                    QString listed = text;
                    if (withBlanks) {
                        // The token after a dropped comment carries the comment's pending gap
                        // followed by its own blanks.
                        if (previous == tokenSqlComment && !withComments)
                            listed = pending + parser.TokenBlanks() + text;
                        else if (!parser.TokenBlanks().isEmpty())
                            listed = parser.TokenBlanks() + text;
                        else
                            listed = pending + text;
                    }
                    list.append(listed);
                }
                pending.clear();
            }
        }
        // Updated for every token, including tokens of other kinds.
        previous = token;
    }
}

QString StripComments(const QString &sql, TDBDrv dbDrv)
{
    QStringList tokens;
    SqlTokens(sql, dbDrv, 0, tokens, true, false, false);
    int trailing = sql.size();
    while (trailing > 0 && IsBlank(sql[trailing - 1]))
        --trailing;
    // The source's trailing blanks are appended because SqlTokens drops everything after the last
    // token: "select 1 -- x\n" gives "select 1\n".
    return tokens.join(QString()) + sql.mid(trailing);
}

QString RemoveOrderBy(const QString &sql, TDBDrv dbDrv)
{
    QStringList tokens;
    SqlTokens(sql, dbDrv, 0, tokens, true, false, false);
    // A statement wrapped entirely in parentheses loses that outer pair.
    if (tokens.size() > 2 && tokens.first().trimmed() == u"(" && tokens.last().trimmed() == u")") {
        tokens.removeFirst();
        tokens.removeLast();
    }
    QStringList result;
    int depth = 0;
    bool found = false;
    // Walks backwards, counting ')' up and '(' down, so a positive depth means the position lies
    // inside parentheses.
    for (int i = tokens.size() - 1; i >= 0; --i) {
        const QString token = tokens[i].trimmed();
        if (token == u")")
            ++depth;
        else if (token == u"(")
            --depth;
        if (!found && token.compare(QLatin1String("ORDER"), Qt::CaseInsensitive) == 0 &&
            i + 1 < tokens.size() &&
            tokens[i + 1].trimmed().compare(QLatin1String("BY"), Qt::CaseInsensitive) == 0) {
            // When the last ORDER BY lies inside parentheses, the source is returned unchanged,
            // comments included.
            if (depth > 0)
                return sql;
            // Drops everything after ORDER BY collected so far, BY included; any earlier ORDER BY
            // is kept.
            result.clear();
            found = true;
            continue;
        }
        result.prepend(tokens[i]);
    }
    return result.join(QString());
}

QString ReplaceOrderBy(const QString &sql, const QString &ordering)
{
    // The remaining text is trimmed, so ("select * from t order by a", "b") gives "select * from
    // t\r\norder by b"; an empty ordering only removes the clause.
    QString result = RemoveOrderBy(sql).trimmed();
    if (!ordering.trimmed().isEmpty())
        result += QStringLiteral("\r\norder by ") + ordering;
    return result;
}

bool IsSelectStatement(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t.startsWith(QLatin1String("select")))
        return true;
    // Also accepts a statement that opens with a comment block, as long as "select" appears past
    // the comment's opening; the test ignores case.
    return t.startsWith(QLatin1String("/*")) && t.indexOf(QLatin1String("*/")) >= 2 &&
           t.indexOf(QLatin1String("select")) > 3;
}

QStringList SqlParamNames(const QString &sql, TDBDrv dbDrv)
{
    QStringList tokens;
    // Gives each distinct parameter once, without its ':'; quoted names keep their quotes.
    SqlTokens(sql, dbDrv, tokenParam, tokens, false, false, true);
    for (QString &token : tokens)
        token.remove(0, 1);
    return tokens;
}

namespace {

QString ParamTokenName(QString token)
{
    // Removes the ':' and one matching pair of quotes, so :"a b" gives a b.
    token = token.mid(1);
    if (token.size() >= 2 && (token.front() == u'\'' || token.front() == u'"') &&
        token.back() == token.front())
        token = token.mid(1, token.size() - 2);
    return token;
}

} // namespace

QString ReplaceSqlParams(const QString &sql,
                         const std::function<QString(const QString &name)> &replace)
{
    TKZSQLParser parser(sql);
    QString out;
    qsizetype last = 0;
    for (int token = parser.NextToken(); token != tokenEnd; token = parser.NextToken()) {
        if (token != tokenParam)
            continue;
        const qsizetype start = parser.SourcePos();
        const QString text = parser.TokenString();
        // Everything between parameters, comments included, is copied as written.
        out += sql.mid(last, start - last) + replace(ParamTokenName(text));
        last = start + text.size();
    }
    return out + sql.mid(last);
}

QStringList SqlMacroTokens(const QString &sql, TDBDrv dbDrv)
{
    QStringList tokens;
    // Macro tokens keep their "<<" and ">>" markers.
    SqlTokens(sql, dbDrv, tokenMacro, tokens, false, false, true);
    return tokens;
}
