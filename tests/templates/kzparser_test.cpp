/*
 * Runs TKZParser and its free helpers through gtest. Scan drives one parser from Token() through
 * NextToken() until tokenEnd and records each kind with its text. List does the same through
 * BuildTokenList, and ErrorOf runs a parser to the end and returns the first KZParserError
 * message. The table tests compare whole token sequences, so a token that is split or merged shows
 * up as a mismatch, printed through PrintTo. The other tests read strings, numbers, lines, blanks
 * and positions off one parser as it advances, because each accessor speaks only of the current
 * token.
 */
#include "templates/kzparser.h"

#include <QBuffer>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

// One token, scanned or expected: the kind code the parser returns (a character code for
// single-character tokens, or one of the token constants) and its text. The defaulted equality
// lets EXPECT_EQ compare whole vectors of these.
struct Tok
{
    int kind;
    QString text;
    bool operator==(const Tok &) const = default;
};

// gtest calls this when a Tok appears in a failure message, so a mismatch prints as {kind,
// "text"}.
void PrintTo(const Tok &t, std::ostream *os)
{
    *os << "{" << t.kind << ", \"" << t.text.toStdString() << "\"}";
}

// Construction already reads the first token, so the loop starts from Token() and only then calls
// NextToken(). tokenEnd itself is never recorded, so an empty or all-blank source gives an empty
// vector.
std::vector<Tok> Scan(const QByteArray &source)
{
    std::vector<Tok> tokens;
    TKZParser parser(source);
    for (int kind = parser.Token(); kind != tokenEnd; kind = parser.NextToken())
        tokens.push_back({kind, parser.TokenString()});
    return tokens;
}

std::vector<Tok> List(const QString &text)
{
    std::vector<Tok> tokens;
    // Each entry must have empty Blanks, even where the text had spaces, as in "-3 * 2". A case
    // fails here even when its kinds and texts match.
    for (const TokenListEntry &e : BuildTokenList(text)) {
        EXPECT_TRUE(e.Blanks.isEmpty());
        tokens.push_back({e.Kind, e.Text});
    }
    return tokens;
}

QString ErrorOf(const QByteArray &source)
{
    // The parser is built inside the try, so errors raised while constructing it (such as an
    // over-long line or a rejected encoding) are caught too. A source that scans to the end
    // without error gives an empty string.
    try {
        TKZParser parser(source);
        while (parser.Token() != tokenEnd)
            parser.NextToken();
    } catch (const KZParserError &e) {
        return e.message();
    }
    return {};
}

TEST(KZParser, TokenKindsAndTexts)
{
    // Identifier kinds in these rows are written either as tokenSymbol or as plain 1, so the table
    // holds only while the two are equal.
    const struct
    {
        QByteArray source;
        std::vector<Tok> tokens;
    } cases[] = {
        {"ABC_1+2", {{tokenSymbol, "ABC_1"}, {'+', "+"}, {tokenInteger, "2"}}},
        {"_x9 y", {{tokenSymbol, "_x9"}, {tokenSymbol, "y"}}},
        {"f(a, b);",
         {{1, "f"}, {'(', "("}, {1, "a"}, {',', ","}, {1, "b"}, {')', ")"}, {';', ";"}}},
        // Operators are never joined.
        {"a:=b<>c>=d",
         {{1, "a"},
          {':', ":"},
          {'=', "="},
          {1, "b"},
          {'<', "<"},
          {'>', ">"},
          {1, "c"},
          {'>', ">"},
          {'=', "="},
          {1, "d"}}},
        // A lone "-" is an integer and "2-3" one float.
        {"-", {{tokenInteger, "-"}}},
        {"2-3", {{tokenFloat, "2-3"}}},
        {"- 3", {{tokenInteger, "-"}, {tokenInteger, "3"}}},
        {"-12", {{tokenInteger, "-12"}}},
        {"1.5", {{tokenFloat, "1.5"}}},
        {"1.5e3d", {{tokenFloat, "1.5e3d"}}},
        {"7D", {{tokenFloat, "7D"}}},
        {"1e", {{tokenFloat, "1e"}}},
        {"12abc", {{tokenInteger, "12"}, {tokenSymbol, "abc"}}},
        {"$1F", {{tokenInteger, "$1F"}}},
        {"$", {{tokenInteger, "$"}}},
        {"'it''s'", {{tokenString, "'it''s'"}}},
        {"''", {{tokenString, "''"}}},
        {"'a'#13#10'b'", {{tokenString, QStringLiteral("'a'\r\n'b'")}}},
        {"#65#66", {{tokenString, "AB"}}},
        {"#200", {{tokenWideString, "#200"}}},
        {"a { note } b", {{1, "a"}, {tokenComment, "{ note }"}, {1, "b"}}},
        {"a {open", {{1, "a"}, {tokenComment, "{open"}}},
        {"a // note\nb", {{1, "a"}, {tokenComment, "// note"}, {1, "b"}}},
        {"6/2", {{tokenInteger, "6"}, {'/', "/"}, {tokenInteger, "2"}}},
        // Bytes above 127 of an ANSI source are single characters of that code page.
        {"a\xE9", {{1, "a"}, {0xE9, QStringLiteral("\u00E9")}}},
        {"\x80", {{0x80, QStringLiteral("\u20AC")}}},
        {"", {}},
        {"  \t\r\n ", {}},
        // A zero byte ends the text.
        {QByteArray("a\0b", 3), {{1, "a"}}},
    };
    // The source is streamed after a failure so a mismatching row can be told from its neighbours.
    for (const auto &c : cases)
        EXPECT_EQ(Scan(c.source), c.tokens) << c.source.toStdString();
}

TEST(KZParser, StringValues)
{
    {
        // For a plain string token, TokenWideString returns the text as written, quotes and
        // doubled quote included.
        TKZParser p(QByteArray("'it''s'"));
        EXPECT_EQ(p.TokenWideString(), "'it''s'");
    }
    {
        TKZParser p(QByteArray("'a'#13#10'b'"));
        // The quotes stay and #13#10 become two characters: 3 for 'a', plus CR and LF, plus 3 for
        // 'b' gives 8.
        EXPECT_EQ(p.TokenString().size(), 8);
    }
    {
        // Code 200 already makes the token wide, unlike #65#66 in the table, and its wide value is
        // the single character with that code.
        TKZParser p(QByteArray("#200"));
        EXPECT_EQ(p.Token(), tokenWideString);
        EXPECT_EQ(p.TokenWideString(), QString(QChar(200)));
    }
    {
        // Inside a wide string every quoted byte is a character code and a
        // doubled quote is one quote; the enclosing quotes go.
        TKZParser p(QByteArray("'x''y'#1000'z'"));
        EXPECT_EQ(p.Token(), tokenWideString);
        // #1000 is decimal, so it becomes U+03E8. The doubled quote collapses to one quote and the
        // outer quotes are dropped.
        EXPECT_EQ(p.TokenWideString(), QStringLiteral("x'y\u03E8z"));
        // TokenString still gives the raw text of a wide string, so code that needs the characters
        // must ask for TokenWideString.
        EXPECT_EQ(p.TokenString(), "'x''y'#1000'z'");
    }
}

TEST(KZParser, NumberValues)
{
    {
        TKZParser p(QByteArray("1.5e3d"));
        EXPECT_EQ(p.Token(), tokenFloat);
        // The suffix letter is reported by FloatType and kept out of the value, so 1.5e3 reads as
        // 1500.
        EXPECT_EQ(p.FloatType(), 'd');
        EXPECT_DOUBLE_EQ(p.TokenFloat(), 1500.0);
    }
    {
        TKZParser p(QByteArray("2.25 $1F -7 -"));
        // A float written without a suffix letter reports FloatType 0.
        EXPECT_EQ(p.FloatType(), 0);
        EXPECT_DOUBLE_EQ(p.TokenFloat(), 2.25);
        p.NextToken();
        // A leading $ makes the number hexadecimal: 1F is 1*16 + 15 = 31.
        EXPECT_EQ(p.TokenInt(), 31);
        p.NextToken();
        EXPECT_EQ(p.TokenInt(), -7);
        p.NextToken();
        // A lone "-" scans as tokenInteger (see the token table) but has no digits, so asking for
        // its value throws.
        EXPECT_THROW(p.TokenInt(), KZParserError);
    }
}

TEST(KZParser, LinesBlanksAndPositions)
{
    TKZParser p(QByteArray("a // note\n  b\n\n\tc"));
    EXPECT_EQ(p.SourceLine(), 1);
    // TokenBlanks is the whitespace skipped before the current token, and the first token has
    // none.
    EXPECT_EQ(p.TokenBlanks(), "");
    p.NextToken();
    EXPECT_EQ(p.Token(), tokenComment);
    // The comment is its own token, preceded by the one space after "a". Its newline is not part
    // of it; the newline goes to the blanks of the next token.
    EXPECT_EQ(p.TokenBlanks(), " ");
    p.NextToken();
    EXPECT_EQ(p.TokenString(), "b");
    EXPECT_EQ(p.SourceLine(), 2);
    EXPECT_EQ(p.TokenBlanks(), "\n  ");
    // LinePos counts from the start of the line: b follows two spaces, so 2. SourcePos counts
    // bytes over the whole source: "a // note\n" is 10 bytes, plus 2 spaces gives 12.
    EXPECT_EQ(p.LinePos(), 2);
    EXPECT_EQ(p.SourcePos(), 12);
    p.NextToken();
    EXPECT_EQ(p.SourceLine(), 4);
    EXPECT_EQ(p.TokenBlanks(), "\n\n\t");
}

TEST(KZParser, Errors)
{
    // A string may not cross a line end. The message names the line where the string started,
    // including a string left open at the end of the text. UTF-16 byte order marks are refused,
    // while a UTF-8 mark switches to checked UTF-8 decoding.
    const std::pair<QByteArray, QString> cases[] = {
        {"'abc\nx'", "Invalid string constant on line 1"},
        {"a\nb 'abc", "Invalid string constant on line 2"},
        {QByteArray(5000, 'x'), "Line too long on line 1"},
        {QByteArray(4096, 'x'), "Line too long on line 1"},
        {QByteArray("\xFF\xFE"
                    "a\0",
                    4),
         "ANSI or UTF8 encoding expected"},
        {QByteArray("\xFE\xFF\0a", 4), "ANSI or UTF8 encoding expected"},
        {"\xEF\xBB\xBF"
         "a \x80",
         "Invalid UTF8 Character"},
        {"\xEF\xBB\xBF"
         "a \xF8\x80\x80\x80",
         "Invalid UTF8 Character"},
        // A sequence cut off by the end of the text.
        {"\xEF\xBB\xBF"
         "a \xE2\x82",
         "Invalid UTF8 Character"},
    };
    for (const auto &[source, message] : cases)
        EXPECT_EQ(ErrorOf(source), message) << source.left(20).toStdString();
    // 4095 bytes on one line scan cleanly while 4096 and 5000 fail, so the line limit lies between
    // them.
    EXPECT_EQ(ErrorOf(QByteArray(4095, 'x')), "");
}

TEST(KZParser, Utf8Source)
{
    // Letters of any script start identifiers, marks and digits continue
    // them, other characters are single tokens with their code.
    const QByteArray source = "\xEF\xBB\xBF" + QStringLiteral("Größe1\u0301 € x").toUtf8();
    // The source starts with the UTF-8 mark, which IsUtf8 reports as true.
    TKZParser p(source);
    EXPECT_TRUE(p.IsUtf8());
    EXPECT_EQ(p.Token(), tokenSymbol);
    // The combining acute after the digit continues the identifier, so everything up to the space
    // is one symbol.
    EXPECT_EQ(p.TokenString(), QStringLiteral("Größe1\u0301"));
    // The euro sign is not a letter, so it is a one-character token whose kind is its code point,
    // 0x20AC.
    EXPECT_EQ(p.NextToken(), 0x20AC);
    EXPECT_EQ(p.TokenString(), QStringLiteral("€"));
    EXPECT_EQ(p.NextToken(), tokenSymbol);
    EXPECT_EQ(p.NextToken(), tokenEnd);
}

TEST(KZParser, SourceLongerThanOneWindow)
{
    // Tokens, lines and blanks carry across buffer refills.
    QByteArray source;
    // 2000 lines of 15 to 18 bytes each make over 30 KB of source. Each line holds one symbol, a
    // '+', a string and a newline.
    for (int i = 0; i < 2000; ++i)
        source += "item" + QByteArray::number(i) + " + 'text'\n";
    TKZParser p(source);
    int symbols = 0;
    int lastLine = 0;
    QString lastBlanks;
    for (int k = p.Token(); k != tokenEnd; k = p.NextToken()) {
        if (k == tokenSymbol) {
            // Symbols must arrive in order, so a token split or merged across a refill would break
            // the numbering.
            EXPECT_EQ(p.TokenString(), "item" + QString::number(symbols));
            ++symbols;
            lastLine = p.SourceLine();
            lastBlanks = p.TokenBlanks();
        }
    }
    EXPECT_EQ(symbols, 2000);
    EXPECT_EQ(lastLine, 2000);
    EXPECT_EQ(lastBlanks, "\n");
}

TEST(KZParser, StreamIsLeftAtCurrentToken)
{
    QBuffer buffer;
    buffer.setData("first second third");
    buffer.open(QIODevice::ReadOnly);
    {
        TKZParser p(&buffer);
        p.NextToken();
        EXPECT_EQ(p.TokenString(), "second");
    }
    // After the parser is destroyed, the device stands at the start of the current token "second":
    // "first " is 6 bytes. Read-ahead does not leave it further on.
    EXPECT_EQ(buffer.pos(), 6);
}

TEST(KZParser, ChecksAndComponentIdent)
{
    TKZParser p(QByteArray("Band1.Label_2.Font x ("));
    // The dotted names are joined into one name. The last part, Font, stays as the current token,
    // so one NextToken reaches x.
    EXPECT_EQ(p.TokenComponentIdent(), "Band1.Label_2.Font");
    p.NextToken();
    // TokenSymbolIs compares without regard to case, so x matches "X".
    EXPECT_TRUE(p.TokenSymbolIs("X"));
    EXPECT_NO_THROW(p.CheckTokenSymbol("x"));
    // Runs the call and returns the message of the KZParserError it throws, or an empty string
    // when it does not throw.
    const auto message = [&](auto call) {
        try {
            call();
        } catch (const KZParserError &e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(message([&] { p.CheckTokenSymbol("object"); }), "object expected on line 1");
    EXPECT_EQ(message([&] { p.CheckToken(tokenString); }), "String expected on line 1");
    // String and wide-string checks share one message, and a float check reports "Number".
    EXPECT_EQ(message([&] { p.CheckToken(tokenWideString); }), "String expected on line 1");
    EXPECT_EQ(message([&] { p.CheckToken(tokenFloat); }), "Number expected on line 1");
    EXPECT_EQ(message([&] { p.CheckToken(')'); }), "'')'' expected on line 1");
    p.NextToken();
    // The current token is now "(", so a symbol check fails with "Identifier expected".
    EXPECT_EQ(message([&] { p.CheckToken(tokenSymbol); }), "Identifier expected on line 1");

    TKZParser bad(QByteArray("a.1"));
    // A part after a dot that is a number, not a symbol, breaks the dotted name.
    EXPECT_EQ(message([&] { bad.TokenComponentIdent(); }), "Identifier expected on line 1");
}

TEST(KZParser, HexToBinary)
{
    TKZParser q(QByteArray("x 0A1b\n ff } next"));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // Hex pairs are read from the token after the current one up to the closing brace, across a
    // line break and in either case. One byte is written per pair, and the token after the brace
    // becomes current.
    q.HexToBinary(&out);
    // 0A, 1b and ff become 0x0A, 0x1B and 0xFF.
    EXPECT_EQ(out.data(), QByteArray("\x0A\x1B\xFF"));
    EXPECT_EQ(q.TokenString(), "next");

    TKZParser bad(QByteArray("x 0G }"));
    // A character that is not a hex digit throws, and so does text that ends before a closing
    // brace.
    EXPECT_THROW(bad.HexToBinary(&out), KZParserError);
    TKZParser open(QByteArray("x 0A"));
    EXPECT_THROW(open.HexToBinary(&out), KZParserError);
}

TEST(KZParserTokenList, SplitsNumbersAndDropsComments)
{
    // A number containing a minus is split into its pieces, each keeping one kind. "2-3" gives 2,
    // - and 3, all of kind 4. "-3 * 2" gives - and 3 of kind 3 before the '*'. Comments are
    // dropped, and #65 becomes "A".
    const struct
    {
        QString text;
        std::vector<Tok> tokens;
    } cases[] = {
        {"PAGENUMBER-1", {{1, "PAGENUMBER"}, {3, "-"}, {3, "1"}}},
        {"2-3", {{4, "2"}, {4, "-"}, {4, "3"}}},
        {"1e-5", {{4, "1e"}, {4, "-"}, {4, "5"}}},
        {"-3 * 2", {{3, "-"}, {3, "3"}, {'*', "*"}, {3, "2"}}},
        {"1+-2", {{4, "1"}, {4, "+"}, {4, "-"}, {4, "2"}}},
        {"-", {{3, "-"}}},
        {"1.5d", {{4, "1.5d"}}},
        {"a {c} // d", {{1, "a"}}},
        {"'x' + #65", {{2, "'x'"}, {'+', "+"}, {2, "A"}}},
        // No character of an expression's text is lost to an 8-bit page.
        {QStringLiteral("'\u00E9\u03A9\u6771\U0001F600'"),
         {{2, QStringLiteral("'\u00E9\u03A9\u6771\U0001F600'")}}},
        // An error keeps what came before it.
        {"a + 'open", {{1, "a"}, {'+', "+"}}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(List(c.text), c.tokens) << c.text.toStdString();
    // FIELDVAL, '(', Name and ')' make 4 tokens. "1e-5" splits into 1e, - and 5, as in the table
    // above.
    EXPECT_EQ(TokenCount("FIELDVAL(Name)"), 4);
    EXPECT_EQ(TokenCount("1e-5"), 3);
}

TEST(KZParserStatements, SplitAtSemicolons)
{
    // A statement counts only once its ';' is reached, so text after the last ';' is dropped.
    // Empty statements vanish and leading spaces stay. A ';' inside a string or a comment does not
    // split, and comments are left out of the statement text. An unterminated string stops the
    // split but keeps the statements before it.
    const struct
    {
        QString script;
        QStringList statements;
    } cases[] = {
        {"LEFT := 10; WIDTH := 20;", {"LEFT := 10", " WIDTH := 20"}},
        {"LEFT := 10; WIDTH := 20", {"LEFT := 10"}},
        {";; ;A:=1;", {"A:=1"}},
        {"A := 'x;y'; {c;} B := 2 // d;\n;", {"A := 'x;y'", " B := 2"}},
        {"A := 1; B := 'open;", {"A := 1"}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SplitStatements(c.script), c.statements) << c.script.toStdString();
}

} // namespace
