/*
 * Tokenizes component text and scripts read from a device or a byte array, either as UTF-8 (chosen
 * by a leading byte-order mark) or as the legacy 8-bit code page. The source passes through a
 * fixed window that ReadBuffer refills and cuts at its last line end, so a token never spans two
 * fills. NextToken sorts the text at the current position into symbols, numbers, strings, comments
 * or single characters, and the Token* accessors decode the current token. The destructor puts a
 * seekable device back at the start of the current token. BuildTokenList and SplitStatements run
 * the parser over a UTF-8 copy of a text and keep whatever they read before any parse error.
 */
#include "templates/kzparser.h"

#include "platform/codepage.h"

#include <QIODevice>
#include <QLocale>
#include <QStringDecoder>
#include <array>
#include <cstring>

namespace {

// The buffer is one byte longer than this, so the terminating zero written at m_sourceEnd always
// fits.
constexpr int BufferSize = 4096;

const QString LineTooLong = QStringLiteral("Line too long");
const QString InvalidString = QStringLiteral("Invalid string constant");
const QString IdentifierExpected = QStringLiteral("Identifier expected");
const QString StringExpected = QStringLiteral("String expected");
const QString NumberExpected = QStringLiteral("Number expected");
const QString CharExpected = QStringLiteral("''%1'' expected");
const QString SymbolExpected = QStringLiteral("%1 expected");
const QString InvalidBinary = QStringLiteral("Invalid binary value");
// Every error raised through Error, ErrorStr or ErrorFmt has this shape, with m_sourceLine as the
// line.
const QString ParseError = QStringLiteral("%1 on line %2");

// The legacy 8-bit code page as a table of byte to character, built on
// first use.
struct AnsiTables
{
    std::array<char16_t, 256> decode{};

    // Each byte is decoded on its own with a stateless decoder. An unknown page name falls back to
    // windows-1252, and if that is not valid either the byte maps to the same code point; a byte
    // that does not decode to exactly one UTF-16 unit also maps to itself.
    AnsiTables()
    {
        const QByteArray name = LegacyCodePage().toLatin1();
        QStringDecoder decoder(name.constData(), QStringConverter::Flag::Stateless);
        if (!decoder.isValid())
            decoder = QStringDecoder("windows-1252", QStringConverter::Flag::Stateless);
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            const QString s =
                decoder.isValid() ? decoder.decode(QByteArrayView(&byte, 1)) : QString(QChar(b));
            decode[b] = s.size() == 1 ? s[0].unicode() : char16_t(b);
        }
    }
};

const AnsiTables &Ansi()
{
    // A function-local static, built once on the first call; C++ makes that first construction
    // thread-safe.
    static const AnsiTables tables;
    return tables;
}

bool IsAsciiLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool IsHexDigit(unsigned char c)
{
    return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

int HexValue(unsigned char c)
{
    if (IsDigit(c))
        return c - '0';
    // The caller must pass a hex digit. OR-ing with 0x20 lower-cases a letter: 'B' (0x42) becomes
    // 'b' (0x62), and 0x62 - 'a' + 10 gives 11.
    return (c | 0x20) - 'a' + 10;
}

// Consulted only for non-ASCII characters in UTF-8 mode; ASCII identifiers use IsAsciiLetter.
bool IsLetterCategory(QChar::Category c)
{
    switch (c) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_Letter:
        return true;
    default:
        return false;
    }
}

bool IsContinuationCategory(QChar::Category c)
{
    switch (c) {
    case QChar::Other_Format:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_NonSpacing:
    case QChar::Number_DecimalDigit:
    case QChar::Punctuation_Connector:
        return true;
    default:
        return IsLetterCategory(c);
    }
}

bool IsFloatSuffix(unsigned char c)
{
    switch (c) {
    case 'c':
    case 'C':
    case 'd':
    case 'D':
    case 's':
    case 'S':
    case 'f':
    case 'F':
        return true;
    default:
        return false;
    }
}

} // namespace

// There is one character per byte, so the result is exactly size long; bytes below 128 pass
// through unchanged and the rest go through the table.
QString FromAnsi(const char *data, qsizetype size)
{
    QString text(size, Qt::Uninitialized);
    const AnsiTables &tables = Ansi();
    QChar *out = text.data();
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        out[i] = b < 128 ? QChar(b) : QChar(tables.decode[b]);
    }
    return text;
}

TKZParser::TKZParser(QIODevice *stream) : m_stream(stream)
{
    Start();
}

TKZParser::TKZParser(const QByteArray &source) : m_memory(source)
{
    Start();
}

TKZParser::~TKZParser()
{
    // Sequential devices cannot seek, so for them the bytes already read into the window stay
    // consumed.
    if (m_stream && !m_stream->isSequential())
        m_stream->seek(m_origin + m_tokenPtr);
}

void TKZParser::Start()
{
    // The order matters here: the origin must be recorded before the first read, and the
    // byte-order mark is checked on the freshly filled window. NextToken runs last, so Token()
    // holds the first token as soon as construction ends.
    m_buffer = QByteArray(BufferSize + 1, '\0');
    m_bufEnd = BufferSize;
    m_sourceLine = 1;
    if (m_stream)
        m_origin = m_stream->pos();
    ReadBuffer();
    const auto *p = reinterpret_cast<const unsigned char *>(m_buffer.constData());
    const int available = m_bufPtr;
    // A UTF-8 mark is skipped and switches decoding to UTF-8, and both UTF-16 marks are rejected;
    // any other start is read in the 8-bit page.
    if (available >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
        m_utf8 = true;
        m_sourcePtr = 3;
    } else if (available >= 2 &&
               ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF))) {
        throw KZParserError(QStringLiteral("ANSI or UTF8 encoding expected"));
    }
    NextToken();
}

qint64 TKZParser::ReadSource(char *into, qint64 maxSize)
{
    if (maxSize <= 0)
        return 0;
    if (m_stream) {
        const qint64 n = m_stream->read(into, maxSize);
        // A read error (-1) is treated like the end of input.
        return n < 0 ? 0 : n;
    }
    const qint64 n = std::min<qint64>(maxSize, m_memory.size() - m_memoryPos);
    std::memcpy(into, m_memory.constData() + m_memoryPos, n);
    m_memoryPos += n;
    return n;
}

// Moves the unread rest to the front, fills the window and ends it at the
// start of its last line so that no token spans two windows.
void TKZParser::ReadBuffer()
{
    // m_origin moves forward by the bytes dropped from the front, so m_origin + offset stays the
    // device position of any window offset, which the destructor relies on.
    m_origin += m_sourcePtr;
    // Puts back the byte that the previous fill overwrote with its terminator, before the rest is
    // moved down.
    m_buffer[m_sourceEnd] = m_saveChar;
    const int count = m_bufPtr - m_sourcePtr;
    if (count > 0)
        std::memmove(m_buffer.data(), m_buffer.constData() + m_sourcePtr, count);
    m_tokenPtr -= m_sourcePtr;
    m_bufPtr = count;
    m_bufPtr += static_cast<int>(ReadSource(m_buffer.data() + m_bufPtr, m_bufEnd - m_bufPtr));
    m_sourcePtr = 0;
    m_sourceEnd = m_bufPtr;
    // When the read filled the window, the window is cut after the last '\n' and the tail is held
    // back for the next fill. If the whole window holds no line end, the line cannot fit and
    // parsing fails.
    if (m_sourceEnd == m_bufEnd) {
        int c = m_sourceEnd - 2;
        while (c > 0 && m_buffer[c] != '\n')
            --c;
        m_sourceEnd = c > 0 ? c + 1 : 0;
        if (m_sourceEnd == 0)
            Error(LineTooLong);
    }
    m_saveChar = m_buffer[m_sourceEnd];
    // Scanning treats a zero byte as the end of the window, so every At() loop stops here without
    // a bounds check.
    m_buffer[m_sourceEnd] = '\0';
}

// Bytes up to 32 count as blanks, and each '\n' among them adds one to the line count. The skipped
// text is kept in m_blanks for TokenBlanks, which SplitStatements uses to rebuild statements.
void TKZParser::SkipBlanks()
{
    QByteArray carried; // blanks that lay in the previous window
    int start = m_sourcePtr;
    for (;;) {
        const unsigned char c = At(m_sourcePtr);
        if (c == 0) {
            if (m_sourcePtr < m_sourceEnd)
                break; // a zero byte in the text ends it
            // ReadBuffer drops everything before m_sourcePtr, so the blanks seen so far are copied
            // out first.
            carried.append(m_buffer.constData() + start, m_sourcePtr - start);
            m_tokenPtr = m_sourcePtr;
            ReadBuffer();
            start = m_sourcePtr;
            // A refill that brings nothing new means the input has ended.
            if (At(m_sourcePtr) == 0)
                break;
            continue;
        }
        if (c > 32)
            break;
        if (c == '\n')
            ++m_sourceLine;
        ++m_sourcePtr;
    }
    if (carried.isEmpty() && m_sourcePtr == start) {
        m_blanks.clear();
        return;
    }
    carried.append(m_buffer.constData() + start, m_sourcePtr - start);
    m_blanks = QString::fromLatin1(carried);
}

int TKZParser::Utf8Length(int pos) const
{
    const unsigned char lead = At(pos);
    int length = 0;
    // Lead bytes C2–DF start two-byte sequences, E0–EF three and F0–F7 four. Any other byte, and
    // any sequence that would run past m_sourceEnd, is rejected.
    if (lead >= 194 && lead <= 223)
        length = 2;
    else if (lead >= 224 && lead <= 239)
        length = 3;
    else if (lead >= 240 && lead <= 247)
        length = 4;
    if (length == 0 || pos + length > m_sourceEnd)
        throw KZParserError(QStringLiteral("Invalid UTF8 Character"));
    return length;
}

char32_t TKZParser::Utf8CodePoint(int pos, int length) const
{
    // The mask keeps the payload bits of the lead byte. For E2 82 AC: E2 & 0x0F = 2, then (2 << 6)
    // | 0x02 = 0x82, then (0x82 << 6) | 0x2C = 0x20AC.
    static constexpr unsigned char LeadMask[] = {0, 0, 0x1F, 0x0F, 0x07};
    char32_t code = At(pos) & LeadMask[length];
    for (int i = 1; i < length; ++i)
        code = (code << 6) | (At(pos + i) & 0x3F);
    return code;
}

bool TKZParser::IsIdentifierStart(int pos, int &length) const
{
    const unsigned char c = At(pos);
    length = 1;
    // In the 8-bit page every byte is one character and only ASCII letters and '_' start an
    // identifier, so bytes from 128 up never do.
    if (c < 128 || !m_utf8)
        return IsAsciiLetter(c);
    length = Utf8Length(pos);
    return IsLetterCategory(QChar::category(Utf8CodePoint(pos, length)));
}

bool TKZParser::IsIdentifierPart(int pos, int &length) const
{
    const unsigned char c = At(pos);
    length = 1;
    if (c < 128 || !m_utf8)
        return IsAsciiLetter(c) || IsDigit(c);
    length = Utf8Length(pos);
    return IsContinuationCategory(QChar::category(Utf8CodePoint(pos, length)));
}

// Quoted parts and "#" character codes; returns the position after the
// string and fills m_stringBytes or m_wideStr.
int TKZParser::ScanString(int pos)
{
    // rebuilt holds the token as written, with quotes and doubled quotes kept and each #code
    // replaced by its byte, and TokenString decodes that form; wide holds only the resulting
    // characters.
    QByteArray rebuilt;
    QString wide;
    bool isWide = false;
    for (;;) {
        const unsigned char c = At(pos);
        if (c == '#') {
            ++pos;
            uint32_t code = 0;
            while (IsDigit(At(pos))) {
                code = code * 10 + (At(pos) - '0');
                ++pos;
            }
            // A single code above 127 makes the whole string wide: 'a'#8364 becomes a wide string
            // of two characters. Codes are cut to 16 bits, so #65601 (0x10041) gives 'A'.
            if (static_cast<int32_t>(code) > 127)
                isWide = true;
            rebuilt += static_cast<char>(code & 0xFF);
            wide += QChar(static_cast<char16_t>(code & 0xFFFF));
        } else if (c == '\'') {
            rebuilt += '\'';
            ++pos;
            for (;;) {
                const unsigned char q = At(pos);
                // A quoted part has to close on its own line; the zero also marks the window end,
                // which ReadBuffer always places at a line start.
                if (q == 0 || q == '\n' || q == '\r')
                    Error(InvalidString);
                if (q == '\'') {
                    if (At(pos + 1) != '\'')
                        break;
                    rebuilt += "''";
                    wide += QLatin1Char('\'');
                    pos += 2;
                    continue;
                }
                rebuilt += static_cast<char>(q);
                wide += QChar(q);
                ++pos;
            }
            rebuilt += '\'';
            ++pos;
        } else {
            break;
        }
    }
    if (isWide) {
        m_token = tokenWideString;
        m_wideStr = wide;
        m_stringBytes.clear();
    } else {
        m_token = tokenString;
        m_stringBytes = rebuilt;
        m_wideStr.clear();
    }
    return pos;
}

int TKZParser::NextToken()
{
    SkipBlanks();
    int p = m_sourcePtr;
    m_tokenPtr = p;
    m_floatType = 0;
    const unsigned char c = At(p);
    int length = 1;
    if (c != 0 && IsIdentifierStart(p, length)) {
        p += length;
        while (At(p) != 0 && IsIdentifierPart(p, length))
            p += length;
        m_token = tokenSymbol;
    } else if (IsDigit(c) || c == '-') {
        ++p;
        while (IsDigit(At(p)))
            ++p;
        m_token = tokenInteger;
        for (unsigned char n = At(p);
             IsDigit(n) || n == '.' || n == 'e' || n == 'E' || n == '+' || n == '-'; n = At(p)) {
            ++p;
            m_token = tokenFloat;
        }
        if (IsFloatSuffix(At(p))) {
            m_floatType = static_cast<char>(At(p));
            m_token = tokenFloat;
            ++p;
        }
    } else if (c == '#' || c == '\'') {
        p = ScanString(p);
    } else if (c == '$') {
        ++p;
        while (IsHexDigit(At(p)))
            ++p;
        m_token = tokenInteger;
    } else if (c == '{') {
        while (At(p) != 0 && At(p) != '}') {
            if (At(p) == '\n')
                ++m_sourceLine;
            ++p;
        }
        if (At(p) == '}')
            ++p;
        m_token = tokenComment;
    } else if (c == '/' && At(p + 1) == '/') {
        while (At(p) != 0 && At(p) != '\n' && At(p) != '\r')
            ++p;
        m_token = tokenComment;
    } else if (c == 0) {
        m_token = tokenEnd;
    } else if (c >= 128 && m_utf8) {
        length = Utf8Length(p);
        m_token = static_cast<int>(Utf8CodePoint(p, length));
        p += length;
    } else {
        m_token = c;
        ++p;
    }
    m_sourcePtr = p;
    return m_token;
}

QString TKZParser::Decode(const char *data, qsizetype size) const
{
    return m_utf8 ? QString::fromUtf8(data, size) : FromAnsi(data, size);
}

QString TKZParser::TokenString() const
{
    if (m_token == tokenString)
        return Decode(m_stringBytes.constData(), m_stringBytes.size());
    // For all tokens other than tokenString, the text is the raw window span of the token, which a
    // later refill overwrites.
    return Decode(m_buffer.constData() + m_tokenPtr, m_sourcePtr - m_tokenPtr);
}

QString TKZParser::TokenWideString() const
{
    if (m_token == tokenString)
        return TokenString();
    return m_wideStr;
}

qint64 TKZParser::TokenInt() const
{
    const QString text = TokenString();
    bool ok = false;
    qint64 value = 0;
    // "$1F" gives 31; anything else is parsed in base 10. Text that does not parse, such as a lone
    // "-" or an overflowing value, throws without a line number.
    if (text.startsWith(u'$'))
        value = QStringView(text).mid(1).toLongLong(&ok, 16);
    else
        value = text.toLongLong(&ok, 10);
    if (!ok)
        throw KZParserError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

double TKZParser::TokenFloat() const
{
    QString text = TokenString();
    // The type letter is dropped, so "2.5d" is parsed as "2.5"; the C locale makes '.' the decimal
    // point whatever the system locale.
    if (m_floatType != 0)
        text.chop(1);
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    if (!ok)
        throw KZParserError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

bool TKZParser::TokenSymbolIs(const QString &s) const
{
    return m_token == tokenSymbol && TokenString().compare(s, Qt::CaseInsensitive) == 0;
}

QString TKZParser::TokenComponentIdent()
{
    CheckToken(tokenSymbol);
    // Joins ".Name" segments after the current symbol, with ASCII letters, '_' and digits only, so
    // "Form1.Button1" comes back as one string. Moving m_sourcePtr widens the span TokenString
    // decodes.
    int p = m_sourcePtr;
    while (At(p) == '.') {
        ++p;
        if (!IsAsciiLetter(At(p)))
            Error(IdentifierExpected);
        do
            ++p;
        while (IsAsciiLetter(At(p)) || IsDigit(At(p)));
    }
    m_sourcePtr = p;
    return TokenString();
}

void TKZParser::CheckToken(int kind)
{
    if (m_token == kind)
        return;
    // Each Error call throws, so no case runs on into the next. Kinds other than those listed are
    // characters, and the message names the expected character.
    switch (kind) {
    case tokenSymbol:
        Error(IdentifierExpected);
    case tokenString:
    case tokenWideString:
        Error(StringExpected);
    case tokenInteger:
    case tokenFloat:
        Error(NumberExpected);
    default:
        ErrorFmt(CharExpected,
                 QChar::fromUcs4(static_cast<char32_t>(kind)).operator QStringView().toString());
    }
}

void TKZParser::CheckTokenSymbol(const QString &s)
{
    if (!TokenSymbolIs(s))
        ErrorFmt(SymbolExpected, s);
}

// Reads pairs of hex digits up to '}' and writes each run between blanks to stream, so "0A ff}"
// writes 0x0A and 0xFF. A run that yields no byte, such as an odd digit or any other character,
// raises InvalidBinary. After the '}' the next token is read.
void TKZParser::HexToBinary(QIODevice *stream)
{
    SkipBlanks();
    while (At(m_sourcePtr) != '}') {
        QByteArray bytes;
        int p = m_sourcePtr;
        while (IsHexDigit(At(p)) && IsHexDigit(At(p + 1))) {
            bytes += static_cast<char>(HexValue(At(p)) * 16 + HexValue(At(p + 1)));
            p += 2;
        }
        if (bytes.isEmpty())
            Error(InvalidBinary);
        stream->write(bytes);
        m_sourcePtr = p;
        SkipBlanks();
    }
    ++m_sourcePtr;
    NextToken();
}

int TKZParser::LinePos() const
{
    // The column is counted back from the token to the previous '\n', or to the start of the
    // window.
    int lineStart = m_tokenPtr;
    while (lineStart > 0 && m_buffer[lineStart - 1] != '\n')
        --lineStart;
    return m_tokenPtr - lineStart;
}

void TKZParser::Error(const QString &ident) const
{
    ErrorStr(ident);
}

void TKZParser::ErrorStr(const QString &message) const
{
    throw KZParserError(ParseError.arg(message).arg(m_sourceLine));
}

void TKZParser::ErrorFmt(const QString &format, const QString &arg) const
{
    ErrorStr(format.arg(arg));
}

namespace {

// "2-3" and "1e-5" are single number tokens; the language wants each "+"
// and "-" as an entry of its own.
void AppendSplitNumber(TokenList &list, int kind, const QString &text)
{
    // "2-3" gives "2", "-", "3", and "1e-5" gives "1e", "-", "5"; every piece keeps the kind of
    // the whole token.
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'+' && text[i] != u'-')
            continue;
        if (i > runStart)
            list.push_back({kind, text.mid(runStart, i - runStart), {}});
        list.push_back({kind, QString(text[i]), {}});
        runStart = i + 1;
    }
    if (runStart < text.size())
        list.push_back({kind, text.mid(runStart), {}});
}

// Expressions and scripts are tokenized as UTF-8 so that no character of
// their texts is lost to an 8-bit page.
QByteArray Utf8Source(const QString &text)
{
    // The byte-order mark switches the parser into UTF-8 mode in Start.
    QByteArray source("\xEF\xBB\xBF");
    source.reserve(text.size() + 8);
    source += text.toUtf8();
    return source;
}

} // namespace

TokenList BuildTokenList(const QString &text)
{
    TokenList list;
    // The list is declared outside the try, so after a parse error the tokens gathered so far are
    // still returned.
    try {
        TKZParser parser(Utf8Source(text));
        for (int kind = parser.Token(); kind != tokenEnd; kind = parser.NextToken()) {
            if (kind == tokenComment)
                continue;
            QString tokenText = parser.TokenString();
            // The size check keeps a lone "-" or "+" token whole.
            if ((kind == tokenInteger || kind == tokenFloat) && tokenText.size() > 1 &&
                (tokenText.contains(u'+') || tokenText.contains(u'-')))
                AppendSplitNumber(list, kind, tokenText);
            else
                list.push_back({kind, std::move(tokenText), {}});
        }
    } catch (const KZParserError &) {
    }
    return list;
}

int TokenCount(const QString &text)
{
    return static_cast<int>(BuildTokenList(text).size());
}

// Statements are rebuilt from the tokens, each with the blanks that came before it, and split at
// ';' tokens, with comments dropped. A statement holding only blanks is skipped, and text after
// the last ';' is not added. After a parse error the statements found so far are returned.
QStringList SplitStatements(const QString &script)
{
    QStringList statements;
    try {
        TKZParser parser(Utf8Source(script));
        QString statement;
        for (int kind = parser.Token(); kind != tokenEnd; kind = parser.NextToken()) {
            if (kind == tokenComment)
                continue;
            if (kind == ';') {
                if (!statement.trimmed().isEmpty())
                    statements.append(statement);
                statement.clear();
                continue;
            }
            statement += parser.TokenBlanks();
            statement += parser.TokenString();
        }
    } catch (const KZParserError &) {
    }
    return statements;
}
