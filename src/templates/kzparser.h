#pragma once

// Line-oriented scanner for expressions, scripts and filter conditions. It
// reads its source through a 4096-byte window, so a single line may not be
// longer than that.

#include "platform/errors.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

class QIODevice;

// Token kinds; any other value is the character code of a single-character
// token ("(" 40, "," 44, ";" 59 ...).
constexpr int tokenEnd = 0;
constexpr int tokenSymbol = 1;
constexpr int tokenString = 2;
constexpr int tokenInteger = 3;
constexpr int tokenFloat = 4;
constexpr int tokenWideString = 5;
constexpr int tokenComment = 6;

class KZParserError : public FscError
{
public:
    using FscError::FscError;
};

class TKZParser
{
public:
    // Reads from the stream's current position. Raises KZParserError on a
    // byte-order mark other than UTF-8 and on a first line that is too long.
    explicit TKZParser(QIODevice *stream);
    // Scans bytes already in memory (the source is copied, not referenced).
    explicit TKZParser(const QByteArray &source);
    // Moves the stream back to the start of the current token.
    ~TKZParser();

    TKZParser(const TKZParser &) = delete;
    TKZParser &operator=(const TKZParser &) = delete;

    int Token() const { return m_token; }
    char FloatType() const { return m_floatType; }
    int SourceLine() const { return m_sourceLine; }
    int LinePos() const;
    qint64 SourcePos() const { return m_origin + m_tokenPtr; }
    bool IsUtf8() const { return m_utf8; }

    int NextToken();

    QString TokenString() const;
    QString TokenWideString() const;
    qint64 TokenInt() const;
    double TokenFloat() const;
    const QString &TokenBlanks() const { return m_blanks; }
    bool TokenSymbolIs(const QString &s) const;
    QString TokenComponentIdent();

    void CheckToken(int kind);
    void CheckTokenSymbol(const QString &s);
    void HexToBinary(QIODevice *stream);

    [[noreturn]] void Error(const QString &ident) const;
    [[noreturn]] void ErrorStr(const QString &message) const;
    [[noreturn]] void ErrorFmt(const QString &format, const QString &arg) const;

private:
    void Start();
    void ReadBuffer();
    qint64 ReadSource(char *into, qint64 maxSize);
    void SkipBlanks();
    unsigned char At(int pos) const { return static_cast<unsigned char>(m_buffer[pos]); }
    int Utf8Length(int pos) const;
    char32_t Utf8CodePoint(int pos, int length) const;
    bool IsIdentifierStart(int pos, int &length) const;
    bool IsIdentifierPart(int pos, int &length) const;
    int ScanString(int pos);
    QString Decode(const char *data, qsizetype size) const;

    QIODevice *m_stream = nullptr;
    QByteArray m_memory;
    qint64 m_memoryPos = 0;

    qint64 m_origin = 0;
    QByteArray m_buffer;
    int m_bufPtr = 0;
    int m_bufEnd = 0;
    int m_sourcePtr = 0;
    int m_sourceEnd = 0;
    int m_tokenPtr = 0;
    int m_sourceLine = 1;
    char m_saveChar = 0;
    int m_token = tokenEnd;
    char m_floatType = 0;
    QByteArray m_stringBytes;
    QString m_wideStr;
    QString m_blanks;
    bool m_utf8 = false;
};

// One entry of a token list: the kind and TokenString of a token. Blanks is
// the white-space slot, left empty by BuildTokenList.
struct TokenListEntry
{
    int Kind = tokenEnd;
    QString Text;
    QString Blanks;
};
using TokenList = std::vector<TokenListEntry>;

// The token list the expression language works on: the text in the ANSI code
// page, comments dropped, number tokens split at every "+" and "-". A
// tokenizer error ends the list at the entries collected so far.
TokenList BuildTokenList(const QString &text);

// The number of entries of BuildTokenList(text).
int TokenCount(const QString &text);

// Splits a script at ";" tokens; each statement keeps the blanks before its
// tokens and is added only when it is not blank. Text after the last ";" is
// not a statement. A tokenizer error ends the splitting.
QStringList SplitStatements(const QString &script);

// Bytes of the legacy 8-bit code page as text.
QString FromAnsi(const char *data, qsizetype size);
