/*
 * Checks the SQL tokenizer and the text helpers built on it. The helpers `Tokens` and `Show` drive
 * a `TKZSQLParser` to `tokenEnd` and flatten each (kind, text) pair into one string, so a failing
 * table case prints the whole token stream at once. The table tests cover how each database driver
 * changes what counts as a comment, a parameter or a macro. Further tests cover the parser's
 * position and value accessors, its error messages and hex reading. The remaining tests fix the
 * exact output of parameter and macro listing, comment stripping, ORDER BY replacement and SELECT
 * detection.
 */
#include "data/sql_parser.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

struct Tok
{
    int kind;
    QString text;
};

// Calls `NextToken` until it returns `tokenEnd` and reads `TokenString` after each call, so every
// token's text is captured before the parser moves on; `tokenEnd` itself is never stored.
std::vector<Tok> Tokens(const QString &sql, TDBDrv drv = ddNoMatter)
{
    TKZSQLParser parser(sql, drv);
    std::vector<Tok> tokens;
    for (int kind = parser.NextToken(); kind != tokenEnd; kind = parser.NextToken())
        tokens.push_back({kind, parser.TokenString()});
    return tokens;
}

// Builds text such as "61:= | " for each token, so `EXPECT_EQ` on two strings shows where the
// streams part, without needing an `operator==` for `Tok`.
std::string Show(const std::vector<Tok> &tokens)
{
    std::string out;
    for (const Tok &t : tokens)
        out += std::to_string(t.kind) + ":" + t.text.toStdString() + " | ";
    return out;
}

TEST(SqlTokenizerTest, TokenKindsAndTexts)
{
    struct Case
    {
        QString sql;
        TDBDrv drv;
        std::vector<Tok> expected;
    };
    // Each row pins one rule. With `ddORA`, ":=" splits into ':' and '=', while other drivers read
    // ":=1" as a parameter. A macro needs "<<" and ">>" with no blank or '>' inside, otherwise
    // every character is its own token. '#' opens a comment only for `ddMYSQL` and braces only for
    // `ddINFORMIX`. A lone "-" comes back as `tokenInteger`, "2-3" as `tokenFloat`. An unclosed
    // quote ends at the line break, while an unclosed block comment runs to the end of input.
    const Case cases[] = {
        {"a=:p1 and b=:p2)",
         ddNoMatter,
         {{tokenSymbol, "a"},
          {'=', "="},
          {tokenParam, ":p1"},
          {tokenSymbol, "and"},
          {tokenSymbol, "b"},
          {'=', "="},
          {tokenParam, ":p2"},
          {')', ")"}}},
        {"x in (:a,:b;:c`",
         ddNoMatter,
         {{tokenSymbol, "x"},
          {tokenSymbol, "in"},
          {'(', "("},
          {tokenParam, ":a"},
          {',', ","},
          {tokenParam, ":b"},
          {';', ";"},
          {tokenParam, ":c"},
          {'`', "`"}}},
        {"v :=1", ddORA, {{tokenSymbol, "v"}, {':', ":"}, {'=', "="}, {tokenInteger, "1"}}},
        {"v :=1", ddNoMatter, {{tokenSymbol, "v"}, {tokenParam, ":=1"}}},
        {":'odd name')", ddNoMatter, {{tokenParam, ":'odd name'"}, {')', ")"}}},
        {"from <<TABLE>> t",
         ddNoMatter,
         {{tokenSymbol, "from"}, {tokenMacro, "<<TABLE>>"}, {tokenSymbol, "t"}}},
        {"<<MY TABLE>>",
         ddNoMatter,
         {{'<', "<"},
          {'<', "<"},
          {tokenSymbol, "MY"},
          {tokenSymbol, "TABLE"},
          {'>', ">"},
          {'>', ">"}}},
        {"<<a>b>>",
         ddNoMatter,
         {{'<', "<"},
          {'<', "<"},
          {tokenSymbol, "a"},
          {'>', ">"},
          {tokenSymbol, "b"},
          {'>', ">"},
          {'>', ">"}}},
        {"#c\nx", ddMYSQL, {{tokenSqlComment, "#c"}, {tokenSymbol, "x"}}},
        {"#c\nx", ddNoMatter, {{'#', "#"}, {tokenSymbol, "c"}, {tokenSymbol, "x"}}},
        {"{c} x", ddINFORMIX, {{tokenSqlComment, "{c}"}, {tokenSymbol, "x"}}},
        {"{c}", ddNoMatter, {{'{', "{"}, {tokenSymbol, "c"}, {'}', "}"}}},
        {"a -- note\nb",
         ddNoMatter,
         {{tokenSymbol, "a"}, {tokenSqlComment, "-- note"}, {tokenSymbol, "b"}}},
        {"a /* x\ny */ b",
         ddNoMatter,
         {{tokenSymbol, "a"}, {tokenSqlComment, "/* x\ny */"}, {tokenSymbol, "b"}}},
        {"/* open", ddNoMatter, {{tokenSqlComment, "/* open"}}},
        {"a / b", ddNoMatter, {{tokenSymbol, "a"}, {'/', "/"}, {tokenSymbol, "b"}}},
        {"'it''s' 'a''b'", ddNoMatter, {{tokenString, "'it''s'"}, {tokenString, "'a''b'"}}},
        {"'open\nnext", ddNoMatter, {{tokenString, "'open"}, {tokenSymbol, "next"}}},
        {"\"quoted\nname\" x", ddNoMatter, {{tokenString, "\"quoted\nname\""}, {tokenSymbol, "x"}}},
        {"[Order Details].x",
         ddNoMatter,
         {{tokenSymbol, "[Order Details]"}, {'.', "."}, {tokenSymbol, "x"}}},
        {"12 1.5e3 -5 - 2-3 $1F 1.5d",
         ddNoMatter,
         {{tokenInteger, "12"},
          {tokenFloat, "1.5e3"},
          {tokenInteger, "-5"},
          {tokenInteger, "-"},
          {tokenFloat, "2-3"},
          {tokenInteger, "$1F"},
          {tokenFloat, "1.5d"}}},
        {"Größe_1 > 0", ddNoMatter, {{tokenSymbol, "Größe_1"}, {'>', ">"}, {tokenInteger, "0"}}},
    };
    // Passes the SQL text to the failure message, because the table cases are otherwise told apart
    // only by their position.
    for (const Case &c : cases) {
        const auto got = Tokens(c.sql, c.drv);
        EXPECT_EQ(Show(got), Show(c.expected)) << c.sql.toStdString();
    }
}

TEST(SqlTokenizerTest, BlanksLinesAndValues)
{
    TKZSQLParser parser("select\n  1.5e3d,\r\n$1F");
    parser.NextToken();
    EXPECT_TRUE(parser.TokenSymbolIs("SELECT"));
    EXPECT_EQ(parser.NextToken(), tokenFloat);
    EXPECT_EQ(parser.TokenBlanks(), "\n  ");
    EXPECT_EQ(parser.SourceLine(), 2);
    EXPECT_EQ(parser.LinePos(), 2);
    EXPECT_EQ(parser.FloatType(), u'd');
    EXPECT_DOUBLE_EQ(parser.TokenFloat(), 1500);
    parser.NextToken();
    parser.NextToken();
    EXPECT_EQ(parser.TokenInt(), 31);
    EXPECT_EQ(parser.SourceLine(), 3);
}

TEST(SqlTokenizerTest, Errors)
{
    // `TokenComponentIdent` on "a.b." throws because no identifier follows the last dot before the
    // line break; the line number in the message is 1-based.
    TKZSQLParser parser("a.b.\n'x'");
    parser.NextToken();
    try {
        parser.TokenComponentIdent();
        FAIL();
    } catch (const SqlParserError &e) {
        EXPECT_EQ(e.message(), "Identifier expected on line 1");
    }
    TKZSQLParser second("x\n'y'");
    second.NextToken();
    second.NextToken();
    EXPECT_THROW(second.CheckToken(tokenSymbol), SqlParserError);
    try {
        second.CheckToken('(');
        FAIL();
    } catch (const SqlParserError &e) {
        // The expected character is shown between doubled quote marks.
        EXPECT_EQ(e.message(), "''('' expected on line 2");
    }
    try {
        second.CheckTokenSymbol("FROM");
        FAIL();
    } catch (const SqlParserError &e) {
        EXPECT_EQ(e.message(), "FROM expected on line 2");
    }
    try {
        // The constructor itself throws for a 5000-character line, before any token is read, and
        // reports the overlong line's number.
        TKZSQLParser tooLong("select 1\n" + QString(5000, u'x'));
        FAIL();
    } catch (const SqlParserError &e) {
        EXPECT_EQ(e.message(), "Line too long on line 2");
    }
    // `FromBytes` throws on this four-byte input, but decodes the next input so that the first
    // token is exactly the last five bytes read as UTF-8; the three leading bytes produce no
    // token.
    EXPECT_THROW(TKZSQLParser::FromBytes(QByteArray("\xFF\xFEs\0", 4)), SqlParserError);
    TKZSQLParser utf8 = TKZSQLParser::FromBytes("\xEF\xBB\xBF\xC3\xA9t\xC3\xA9");
    utf8.NextToken();
    EXPECT_EQ(utf8.TokenString(), QString::fromUtf8("\xC3\xA9t\xC3\xA9"));
}

TEST(SqlTokenizerTest, HexToBinaryReadsPairsUpToTheBrace)
{
    // After `NextToken` returns the '{', `HexToBinary` reads two hex digits per byte, skips blanks
    // and stops at '}'. Digits may be upper or lower case. A non-hex digit such as 'g' throws.
    TKZSQLParser parser("{ 0aFF 10 } x");
    parser.NextToken();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    parser.HexToBinary(out);
    EXPECT_EQ(out.data(), QByteArray("\x0a\xff\x10", 3));
    TKZSQLParser bad("{ 0g }");
    bad.NextToken();
    EXPECT_THROW(bad.HexToBinary(out), SqlParserError);
}

TEST(SqlHelpersTest, ParametersAndMacrosAreListedOnce)
{
    const QString sql = "select * from <<T>> where a=:Id and b=:name /* :no */ or c=:ID "
                        "-- :none\n and d = <<T>> and e=<<U>>";
    EXPECT_EQ(SqlParamNames(sql), QStringList({"Id", "name"}));
    EXPECT_EQ(SqlMacroTokens(sql), QStringList({"<<T>>", "<<U>>"}));
}

TEST(SqlHelpersTest, StripComments)
{
    struct Case
    {
        QString sql;
        QString expected;
    };
    const Case cases[] = {
        {"select a /* one\ntwo\nthree */ from t", "select a \n\n from t"},
        {"select a -- note\nfrom t", "select a \nfrom t"},
        {"select a/*x*/from t", "select a from t"},
        {"select a /*x*//*y\n*/ from t", "select a \n from t"},
        {"select a from t -- end  ", "select a from t  "},
        {"select 1  \n", "select 1  \n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StripComments(c.sql).toStdString(), c.expected.toStdString());
}

TEST(SqlHelpersTest, OrderByRemovalAndReplacement)
{
    struct Case
    {
        QString sql;
        QString ordering;
        QString expected;
    };
    // Only an ORDER BY at the outermost level is replaced. Those inside parentheses or earlier
    // union branches stay, and text after the clause, comments included, is dropped. One pair of
    // parentheses around the whole statement is removed. The new clause is appended after "\r\n",
    // and an empty ordering removes the clause only. The keywords match regardless of case and
    // spacing, but not inside words such as "border" or inside string literals.
    const Case cases[] = {
        {"select a, b from t order by a", "b", "select a, b from t\r\norder by b"},
        {"select a from t ORDER  BY a desc, b", "", "select a from t"},
        {"select a from t", "a", "select a from t\r\norder by a"},
        {"select a from t order by a\n/* tail */", "b", "select a from t\r\norder by b"},
        {"(select a from t order by a)", "b", "select a from t\r\norder by b"},
        {"select * from (select a from t order by a)", "b",
         "select * from (select a from t order by a)\r\norder by b"},
        {"select * from (select a from t order by a) x order by x.a", "x.b",
         "select * from (select a from t order by a) x\r\norder by x.b"},
        {"select a from t order by a union select a from u order by 1", "",
         "select a from t order by a union select a from u"},
        {"select order_no from t where border = 1", "b",
         "select order_no from t where border = 1\r\norder by b"},
        {"select 'order by' from t", "", "select 'order by' from t"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReplaceOrderBy(c.sql, c.ordering).toStdString(), c.expected.toStdString());
    EXPECT_EQ(RemoveOrderBy("select a from t order by a"), "select a from t");
}

TEST(SqlHelpersTest, SelectStatementsAreRecognised)
{
    struct Case
    {
        QString text;
        bool expected;
    };
    // Leading blanks and complete comments are skipped before the first word is tested. A comment
    // that never closes, a bare table name or empty text gives false.
    const Case cases[] = {
        {"  SELECT * from t", true}, {"/* report */ select * from t", true},
        {"/**/select 1", true},      {"update t set a = 1", false},
        {"/* a */ update t", false}, {"/* no end select", false},
        {"customers", false},        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsSelectStatement(c.text), c.expected) << c.text.toStdString();
}

} // namespace
