/*
 * Table-driven tests for text, ordinal, word, math and date functions evaluated without a report.
 * RunCases calls each function by name with raw argument texts and compares Outcome's "text/kind"
 * string, or "<unevaluated>" when the call is left standing. The expectations pair quoted text
 * with kind 2, whole numbers with 3 and floats with 4. Booleans and the results of REPLACE and IIF
 * take kind 1. A few calls are expected to throw ExpressionFailure instead of staying unevaluated.
 */
#include "expr/functions_format.h"
#include "functions_test_support.h"

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char *name;
    QStringList arguments;
    const char *outcome; // text "/" kind, or <unevaluated>
};

void RunCases(std::initializer_list<Case> cases)
{
    for (const auto &c : cases)
        EXPECT_EQ(Outcome(CallFunction(QString::fromLatin1(c.name), c.arguments)),
                  QString::fromUtf8(c.outcome))
            << c.name << "(" << c.arguments.join(", ").toStdString() << ")";
}

TEST(TextFunctions, ResultsAndKinds)
{
    // A doubled apostrophe counts as one character, so 'It''s' has length 4, and UNQUOTE removes
    // one level of quoting. SUBSTRCOUNT counts without overlap ("aaaa" holds "aa" twice), and an
    // empty needle gives 0. SUBSTR is one-based: start 0 acts as 1, a start past the end gives
    // empty text, and a non-numeric start leaves the call. IIF takes the first branch only for
    // True in any case, so "1" selects the else branch. In CAPITALIZE, '-' and an apostrophe start
    // a new word; '&', '_', '$' and digits do not.
    RunCases({
        {"STR", {"5"}, "'5'/2"},
        {"STR", {"'abc'"}, "'abc'/2"},
        {"UPPER", {"'abc'"}, "'ABC'/2"},
        {"LOWER", {"'ÄbC'"}, "'äbc'/2"},
        {"CAPITALIZE", {"'hello wORLD-wide o''neil'"}, "'Hello World-Wide O''Neil'/2"},
        {"CAPITALIZE", {"'smith&sons & co_op $x 2nd'"}, "'Smith&sons & Co_op $x 2nd'/2"},
        {"PRETTY", {"'hELLO World'"}, "'Hello world'/2"},
        {"TRIM", {"'  a b \t'"}, "'a b'/2"},
        {"TRIMLEFT", {"'  a '"}, "'a '/2"},
        {"TRIMRIGHT", {"'  a '"}, "'  a'/2"},
        {"UNQUOTE", {"''x''"}, "x/2"},
        {"UNQUOTE", {"'''x'''"}, "'x'/2"},
        {"LENGTH", {"'It''s'"}, "4/3"},
        {"LENGTH", {"''"}, "0/3"},
        {"POS", {"'b'", "'abc'"}, "2/3"},
        {"POS", {"'B'", "'abc'"}, "0/3"},
        {"POS", {"''", "'abc'"}, "0/3"},
        {"SUBSTRCOUNT", {"'aaaa'", "'aa'"}, "2/3"},
        {"SUBSTRCOUNT", {"'aaaa'", "''"}, "0/3"},
        {"CONCAT", {"'a'", "'b'"}, "ab/2"},
        {"SUBSTR", {"'abcdef'", "2", "3"}, "bcd/2"},
        {"SUBSTR", {"'abcdef'", "5", "10"}, "ef/2"},
        {"SUBSTR", {"'abcdef'", "0", "2"}, "ab/2"},
        {"SUBSTR", {"'abcdef'", "9", "2"}, "/2"},
        {"SUBSTR", {"'abcdef'", "x", "2"}, "<unevaluated>"},
        {"SUBSTR", {"'abcdef'", "2"}, "<unevaluated>"},
        {"REPLACE", {"'a-b-c'", "-", "+"}, "'a+b+c'/1"},
        {"REPLACE", {"'abc'", "'abc'", "'x'"}, "'x'/1"},
        {"IIF", {"True", "'yes'", "'no'"}, "'yes'/1"},
        {"IIF", {"true", "1", "0"}, "1/1"},
        {"IIF", {"False", "1", "0"}, "0/1"},
        {"IIF", {"1", "1", "0"}, "0/1"},
        {"IIF", {"True", "1"}, "<unevaluated>"},
        {"NOSUCHFUNCTION", {"1"}, "<unevaluated>"},
    });
}

TEST(TextFunctions, OrdinalsAndWords)
{
    // NUMTOWORDS writes the whole part as words and the fraction as two digits. A comma fraction
    // is read ("1,5" gives 50), while non-numeric text and 1e30 leave the call.
    RunCases({
        {"ORDINALNUMBER", {"1"}, "'1st'/2"},
        {"ORDINALNUMBER", {"2"}, "'2nd'/2"},
        {"ORDINALNUMBER", {"3"}, "'3rd'/2"},
        {"ORDINALNUMBER", {"4"}, "'4th'/2"},
        {"ORDINALNUMBER", {"12"}, "'12th'/2"},
        {"ORDINALNUMBER", {"20"}, "'20th'/2"},
        {"ORDINALNUMBER", {"22"}, "'22nd'/2"},
        {"ORDINALNUMBER", {"111"}, "'111st'/2"},
        {"ORDINALNUMBER", {"0"}, "'0th'/2"},
        {"ORDINALNUMBER", {"-1"}, "'4294967295th'/2"},
        {"ORDINALNUMBER", {""}, "''/2"},
        {"NUMTOWORDS", {"''", "12.5"}, "'twelve 50'/2"},
        {"NUMTOWORDS", {"'N dollars 00 cents'", "'1,5'"}, "'one dollars 50 cents'/2"},
        {"NUMTOWORDS", {"''", ""}, "'null 00'/2"},
        {"NUMTOWORDS", {"''", "abc"}, "<unevaluated>"},
        {"NUMTOWORDS", {"''", "1e30"}, "<unevaluated>"},
    });
    // Not an integer: the failure leaves the whole evaluation.
    EXPECT_THROW(CallFunction("ORDINALNUMBER", {"1.5"}), expr::ExpressionFailure);
    // Quoted text is not an integer either, so it also throws rather than staying unevaluated.
    EXPECT_THROW(CallFunction("ORDINALNUMBER", {"'1'"}), expr::ExpressionFailure);
}

TEST(MathFunctions, ResultsAndFailures)
{
    // INT truncates toward zero, and FRAC keeps the sign. ROUND sends halves to the even
    // neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2. Out-of-domain input and overflow (EXP
    // 1000) leave the call. POWER takes a quoted base but not a quoted exponent.
    RunCases({
        {"INT", {"-2.7"}, "-2/4"},
        {"INT", {"2.7"}, "2/4"},
        {"ABS", {"-3.5"}, "3.5/4"},
        {"FRAC", {"-2.25"}, "-0.25/4"},
        {"SQRT", {"16"}, "4/4"},
        {"SQRT", {"-1"}, "<unevaluated>"},
        {"ROUND", {"2.5"}, "2/4"},
        {"ROUND", {"3.5"}, "4/4"},
        {"ROUND", {"-2.5"}, "-2/4"},
        {"EXP", {"0"}, "1/4"},
        {"EXP", {"1000"}, "<unevaluated>"},
        {"LN", {"1"}, "0/4"},
        {"LN", {"0"}, "<unevaluated>"},
        {"COS", {"0"}, "1/4"},
        {"SIN", {"0"}, "0/4"},
        {"TAN", {"0"}, "0/4"},
        {"ATAN", {"0"}, "0/4"},
        {"POWER", {"2", "10"}, "1024/4"},
        {"POWER", {"'2'", "3"}, "8/4"},
        {"POWER", {"2", "'3'"}, "<unevaluated>"},
        {"INT", {"abc"}, "<unevaluated>"},
        {"INT", {""}, "<unevaluated>"},
    });
}

TEST(DateFunctions, DatesAndDayCounts)
{
    // Default settings read dates as month/day/year. COMPAREDATETIME returns -1, 0 or 1.
    // DATETIMEDIFF gives days with fractions, so 18:00 is 0.75. Plain numbers are day counts, with
    // 45356 being 3/5/2024. ADDDATETIME lands on the 2024 leap day, and a midnight result prints
    // without its time.
    TFormatSettings us;
    FormatSettingsScope scope(us);
    RunCases({
        {"COMPAREDATETIME", {"'3/5/2024'", "'3/5/2024'"}, "0/3"},
        {"COMPAREDATETIME", {"'3/6/2024'", "'3/5/2024 11:00:00 PM'"}, "1/3"},
        {"COMPAREDATETIME", {"'3/5/2024'", "'3/6/2024'"}, "-1/3"},
        {"DATETIMEDIFF", {"'3/6/2024'", "'3/5/2024'"}, "1/4"},
        {"DATETIMEDIFF", {"'3/5/2024 6:00:00 PM'", "'3/5/2024'"}, "0.75/4"},
        {"DATETIMEDIFF", {"45359", "45357.5"}, "1.5/4"},
        {"ADDDATETIME", {"'3/5/2024'", "1.5"}, "'3/6/2024 12:00:00 PM'/2"},
        {"ADDDATETIME", {"'2/28/2024'", "1"}, "'2/29/2024'/2"},
        {"ADDDATETIME", {"45356", "1"}, "'3/6/2024'/2"},
        {"FORMATDATETIME", {"'3/5/2024'", "'yyyy-mm-dd'"}, "'2024-03-05'/2"},
        {"FORMATDATETIME", {"''3/5/2024''", "''dd mmm''"}, "'05 Mar'/2"},
        {"FORMATDATETIME", {"45356", "'yyyy'"}, "'2024'/2"},
        {"FORMATDATETIME", {"'3/5/2024'", "'\"on\" dddd'"}, "'on Tuesday'/2"},
        // Not a date: an empty second argument fails, an empty first gives empty.
        {"COMPAREDATETIME", {"abc", "''"}, "<unevaluated>"},
        {"DATETIMEDIFF", {"''", "'3/5/2024'"}, "/2"},
        {"DATETIMEDIFF", {"abc", "'3/5/2024'"}, "<unevaluated>"},
        {"ADDDATETIME", {"'3/5/2024'", "abc"}, "<unevaluated>"},
        {"FORMATDATETIME", {"'3/5/2024'"}, "<unevaluated>"},
    });
}

} // namespace
