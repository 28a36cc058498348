#pragma once

#include "data/dbkinds.h"
#include "platform/errors.h"
#include "templates/kzparser.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class QIODevice;

// Raised by the SQL tokenizer; the text ends with " on line N".
class SqlParserError : public FscError
{
public:
    using FscError::FscError;
};

// Token kinds beyond the shared ones (tokenEnd 0 to tokenFloat 4); any other
// value is the character code of a one-character token.
constexpr int tokenSqlComment = 5;
constexpr int tokenParam = 6;
constexpr int tokenMacro = 7;

// Cuts SQL text into tokens so that parameters, macros, comments and the
// ORDER BY clause can be found, keeping the blanks before every token so that
// the text can be put together again unchanged.
class TKZSQLParser
{
public:
    explicit TKZSQLParser(const QString &text, TDBDrv dbDrv = ddNoMatter);
    // Bytes in the ANSI code page, or UTF-8 behind its byte order mark; any
    // other byte order mark raises "ANSI or UTF8 encoding expected".
    static TKZSQLParser FromBytes(const QByteArray &bytes, TDBDrv dbDrv = ddNoMatter);

    int NextToken();
    int Token() const { return m_token; }
    QString TokenString() const;
    QString TokenWideString() const { return TokenString(); }
    QString TokenBlanks() const { return m_blanks; }
    qint64 TokenInt() const;
    double TokenFloat() const;
    QChar FloatType() const { return m_floatType; }
    bool TokenSymbolIs(const QString &symbol) const;
    QString TokenComponentIdent();
    void CheckToken(int kind) const;
    void CheckTokenSymbol(const QString &symbol) const;
    void HexToBinary(QIODevice &stream);

    int SourceLine() const { return m_sourceLine; }
    int SourcePos() const { return m_tokenStart; }
    int LinePos() const;
    TDBDrv DBDrv() const { return m_dbDrv; }

    [[noreturn]] void Error(const QString &ident) const { ErrorStr(ident); }
    [[noreturn]] void ErrorStr(const QString &message) const;

private:
    void CheckLineLengths() const;
    QChar At(int pos) const { return pos < m_text.size() ? m_text[pos] : QChar(); }
    bool AtEnd(int pos) const { return pos >= m_text.size(); }
    void SkipBlanks();
    int ScanNumber(int pos);
    int ScanQuoted(int pos);
    int ScanParam(int pos);
    int ScanMacro(int pos);
    int ScanToLineEnd(int pos) const;

    QString m_text;
    TDBDrv m_dbDrv;
    int m_pos = 0;
    int m_tokenStart = 0;
    int m_tokenEnd = 0;
    int m_token = tokenEnd;
    int m_sourceLine = 1;
    QChar m_floatType;
    QString m_blanks;
};

// Lists the tokens of SQL, of one Kind (0 for all). WithBlanks puts each
// token's leading blanks in front of it; without comments a dropped comment
// leaves its blanks and its line feeds to the next token. Unique skips a text
// the list already holds (compared without case).
void SqlTokens(const QString &sql, TDBDrv dbDrv, int kind, QStringList &list, bool withBlanks,
               bool withComments, bool unique);

// The statement without comments; line breaks inside them survive.
QString StripComments(const QString &sql, TDBDrv dbDrv = ddNoMatter);

// The statement without its last top-level ORDER BY clause.
QString RemoveOrderBy(const QString &sql, TDBDrv dbDrv = ddNoMatter);

// The statement ordered by Ordering instead (by nothing when it is blank).
QString ReplaceOrderBy(const QString &sql, const QString &ordering);

bool IsSelectStatement(const QString &text);

// The parameter names of a statement (without ":"), each once, in order.
QStringList SqlParamNames(const QString &sql, TDBDrv dbDrv = ddNoMatter);
// The statement with every parameter token replaced by what `replace` gives
// for its name (without ":" and without the quotes of a quoted name), called
// once per occurrence in order.
QString ReplaceSqlParams(const QString &sql,
                         const std::function<QString(const QString &name)> &replace);
// The macro tokens of a statement ("<<NAME>>"), each once, in order.
QStringList SqlMacroTokens(const QString &sql, TDBDrv dbDrv = ddNoMatter);
