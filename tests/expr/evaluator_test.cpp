/*
 * Tests ExpressionEvaluator against FakeLibrary, which answers variable lookups and function calls
 * and records every FunctionCall it gets. Fixture wires a fresh library and EvaluationContext into
 * an evaluator, and ExpectValues gives each case its own Fixture so no case sees another's state.
 * The cases cover precedence, unreducible texts left as blank-joined tokens, strings, comparisons,
 * argument collection in each ArgumentStyle and repeated evaluation. They also cover embedded <<<
 * >>> expressions with the page-count placeholder, decimal separators, failures, very deep or long
 * texts, and number formatting and reading checked against QString::number and std::from_chars.
 */
#include "expr/evaluator.h"

#include <QMap>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>

using namespace expr;

// Lets googletest print QString values as quoted text in failure messages.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A small stand-in for the function library: enough variables and functions
// to drive every path of the evaluator, with the calls it received recorded.
class FakeLibrary
{
public:
    // Every call in the order received. An inner call comes before the outer one, since the outer
    // call receives the inner call's value.
    std::vector<FunctionCall> calls;
    // Values are kept as token text with their kind, so a string keeps its quotes as the evaluator
    // writes them.
    QMap<QString, ExprValue> fields{{"Price", {"12.5", kindFloat}},
                                    {"Qty", {"3", kindInteger}},
                                    {"Name", {"'Smith'", kindString}},
                                    {"Kind", {"'A'", kindString}}};

    // Names that are variables only at the given calculation level.
    QMap<QString, std::pair<int, ExprValue>> levelVariables;
    // What COUNT gives: it counts its own calls, as a stand-in for a
    // function whose every call has an effect.
    int counted = 0;

    // Variable lookup first tries levelVariables, matching only when the context's CalcType equals
    // the stored level, then the fixed names; function calls go to Call. Both lambdas capture
    // this, so the library must outlive the evaluator, which Fixture's member order ensures.
    ExpressionEvaluator::Library Hooks()
    {
        return {[this](EvaluationContext &context, const QString &name) {
                    const auto level = levelVariables.constFind(name);
                    if (level != levelVariables.cend() && level->first == context.CalcType)
                        return std::optional<ExprValue>(level->second);
                    return Variable(name);
                },
                [this](EvaluationContext &, const FunctionCall &call) { return Call(call); }};
    }

private:
    static std::optional<ExprValue> Variable(const QString &name)
    {
        if (name == "PAGENUMBER")
            return ExprValue{"3", kindInteger};
        if (name == "PAGECOUNT")
            return ExprValue{PageCountPlaceholder, kindSymbol};
        if (name == "REPORTAUTHOR")
            return ExprValue{"Jo", kindString};
        if (name == "EMPTYSTR")
            return ExprValue{"", kindString};
        // Throwing here shows that a failure in a lookup leaves the whole evaluation.
        if (name == "BROKEN")
            throw ExpressionFailure("Cannot read BROKEN");
        // With no value, the name stays in the text as a bare word.
        return std::nullopt;
    }

    static QString Dequote(const QString &s)
    {
        // Strips one pair of surrounding quotes only, and only when both are present; a lone quote
        // is left as it is.
        return s.size() >= 2 && s.startsWith('\'') && s.endsWith('\'') ? s.mid(1, s.size() - 2) : s;
    }

    // Answers by function name; unknown names and unreadable arguments give Unevaluated, which
    // leaves the call in the text.
    FunctionResult Call(const FunctionCall &call)
    {
        calls.push_back(call);
        const QStringList &a = call.Arguments;
        if (call.Name == "STR")
            return FunctionResult::Of("'" + Dequote(a[0]) + "'", kindString);
        if (call.Name == "UPPER")
            return FunctionResult::Of("'" + Dequote(a[0]).toUpper() + "'", kindString);
        if (call.Name == "CONCAT" && a.size() == 2)
            return FunctionResult::Of(Dequote(a[0]) + Dequote(a[1]), kindString);
        if (call.Name == "IIF" && a.size() == 3)
            return FunctionResult::Of(a[0].compare("True", Qt::CaseInsensitive) == 0 ? a[1] : a[2],
                                      kindSymbol);
        if (call.Name == "INT") {
            if (const auto v = ParseNumber(a[0]))
                return FunctionResult::Of(FormatNumber(std::trunc(*v)), kindFloat);
            return FunctionResult::Unevaluated();
        }
        if (call.Name == "FIELDVAL") {
            // Tries the name as written, then with quotes removed, so FIELDVAL(Kind) and
            // FIELDVAL('Kind') both find the field.
            const QString name = fields.contains(a[0]) ? a[0] : Dequote(a[0]);
            if (!fields.contains(name))
                return FunctionResult::Unevaluated();
            return {FunctionOutcome::Value, fields[name]};
        }
        // Each call counts up, so an answer reused from an earlier evaluation would show as a
        // missing step.
        if (call.Name == "COUNT")
            return FunctionResult::Of(QString::number(++counted), kindInteger);
        // NameOnly makes the call print as the function name alone, as SUM(Amount) giving SUM
        // shows.
        if (call.Name == "SUM" || call.Name == "SUMEX")
            return FunctionResult::NameOnly();
        if (call.Name == "ORDINALNUMBER") {
            if (!ParseNumber(a[0]))
                throw ExpressionFailure("'" + a[0] + "' is not a valid integer value");
            return FunctionResult::Of("'1st'", kindString);
        }
        return FunctionResult::Unevaluated();
    }
};

struct Fixture
{
    FakeLibrary library;
    EvaluationContext context;
    // Declared after library and context, so both exist when the evaluator is built and outlive
    // it.
    ExpressionEvaluator evaluator{context, library.Hooks()};

    QString operator()(const QString &expression) { return evaluator.ExpressionValue(expression); }
};

struct Case
{
    const char *expression;
    const char *expected;
};

void ExpectValues(std::initializer_list<Case> cases)
{
    for (const Case &c : cases) {
        Fixture value;
        EXPECT_EQ(value(QString::fromUtf8(c.expression)), QString::fromUtf8(c.expected))
            << c.expression;
    }
}

TEST(Evaluator, ArithmeticAndPrecedence)
{
    // DIV and MOD truncate toward zero, so -7 DIV 2 is -3 and -7 MOD 2 is -1. Results print with
    // at most 15 significant digits, which hides the noise of 0.1 + 0.2.
    ExpectValues({
        {"2 * 3 + 4", "10"},
        {"2 + 3 * 4", "14"},
        {"10 - 2 - 3", "5"},
        {"10 - 2 + 3", "11"},
        {"(1 + 2) * 3", "9"},
        {"-3 * 2", "-6"},
        {"2*3+4", "10"},
        {"10-2-3", "5"},
        {"1 + 2 * 3 - 4 / 2", "5"},
        {"7 DIV 2", "3"},
        {"7 MOD 2", "1"},
        {"-7 MOD 2", "-1"},
        {"-7 DIV 2", "-3"},
        {"7 / 2", "3.5"},
        {"0.1 + 0.2", "0.3"},
        {"9171.5 + 0.02", "9171.52"},
        {"1.5 * 2", "3"},
        // Nothing but an operand left: the last parentheses stay.
        {"((4))", "( 4 )"},
        {"PAGENUMBER-1", "2"},
        {"PAGENUMBER * 2 + 1", "7"},
    });
}

// A pass's result goes on to the next pass as the text it reads as: values
// holding blanks split into several, long results take the general tokenizer.
TEST(Evaluator, PassResultsGoOnAsTheirText)
{
    // Builds 1 followed by terms copies of + 1000000 * 2; 20 terms give 1 + 20 * 2000000 =
    // 40000001.
    const auto sumOfProducts = [](int terms) {
        QString text = QStringLiteral("1");
        for (int i = 0; i < terms; ++i)
            text += QStringLiteral(" + 1000000 * 2");
        return text;
    };
    const struct
    {
        QString qty;
        int kind;
        QString expression;
        QString expected;
    } cases[] = {
        {"3 4", kindInteger, "FIELDVAL(Qty) * 2", "3 8"},
        {"12", kindFloat, "1 + FIELDVAL(Qty) * 2 + 1", "26"},
        {"3", kindInteger, sumOfProducts(20), "40000001"},
        {"3", kindInteger, sumOfProducts(30), "60000001"},
    };
    for (const auto &c : cases) {
        Fixture value;
        value.library.fields["Qty"] = {c.qty, c.kind};
        EXPECT_EQ(value(c.expression), c.expected) << c.expression.left(40).toStdString();
    }
}

TEST(Evaluator, UnreducibleTextsStayAsTokens)
{
    // Whatever cannot be reduced prints as its tokens joined by single blanks, as 2 * - 3 and 1e -
    // 5 show.
    ExpectValues({
        // Division by zero and DIV on floats are failures of the operator.
        {"7 DIV 0", "7 DIV 0"},
        {"7 MOD 0", "7 MOD 0"},
        {"1 / 0", "1 / 0"},
        {"7.5 DIV 2", "7.5 DIV 2"},
        // Strings and numbers do not mix.
        {"'a' + 1", "'a' + 1"},
        {"1 + 'a'", "1 + 'a'"},
        // A unary minus only at the very start.
        {"2 * -3", "2 * - 3"},
        // Floats written with an exponent split at their sign.
        {"1e-5", "1e - 5"},
        {"1 +", "1 +"},
    });
}

TEST(Evaluator, StringsAndQuotes)
{
    // Adjacent strings join, #13 becomes a carriage return between two quoted pieces, and unknown
    // bare words stay as written.
    ExpectValues({
        {"'abc'", "abc"},
        // A lone string keeps its quotes once a doubled quote inside it is undone.
        {"'it''s'", "'it's'"},
        {"''", "'"},
        {"'ab' + 'cd'", "abcd"},
        {"'Page ' + STR(PAGENUMBER)", "Page 3"},
        {"UPPER('abc')", "ABC"},
        {"'a' + 'b' + 'c'", "abc"},
        {"'x''y' + 'z'", "x'yz"},
        {"REPORTAUTHOR", "Jo"},
        {"EMPTYSTR", ""},
        {"", ""},
        {"Hello", "Hello"},
        {"Hello world", "Hello world"},
        {"'Hello' 'world'", "Helloworld"},
        {"'a'#13'b'", "a'\r'b"},
    });
}

TEST(Evaluator, ComparisonsAndBooleans)
{
    // Booleans print as True and False. true OR false AND false reads as true OR (false AND
    // false), and a boolean plus a number stays unreduced.
    ExpectValues({
        {"PAGENUMBER = 1", "False"},
        {"PAGENUMBER = 3", "True"},
        {"PAGENUMBER >= 2", "True"},
        {"PAGENUMBER <= 2", "False"},
        {"PAGENUMBER <> 2", "True"},
        {"PAGENUMBER < 2.5", "False"},
        {"'b' > 'a'", "True"},
        {"'a' = 'a'", "True"},
        {"'a' >= 'b'", "False"},
        {"'a' <> 'b'", "True"},
        {"true AND false", "False"},
        {"true AND true", "True"},
        {"NOT false", "True"},
        {"NOT TRUE", "False"},
        {"true OR false AND false", "True"},
        {"true XOR true", "False"},
        {"false = true", "False"},
        {"true > false", "True"},
        {"(1 = 1) AND true", "True"},
        {"(1 = 1) + 1", "True + 1"},
        // Comparisons only span a whole expression.
        {"1 = 1 AND 2 = 2", "1 = 1 AND 2 = 2"},
        {"'a' = 1", "'a' = 1"},
    });
}

TEST(Evaluator, FunctionsAndTheArgumentCollector)
{
    // An unclosed call prints as its tokens, INT (. INT(7 / 2) + 1 truncates 3.5 to 3 and adds 1.
    ExpectValues({
        {"IIF(1 = 1, 'yes', 'no')", "'yes'"},
        {"IIF(1 = 2, 1, 0)", "0"},
        {"IIF(FIELDVAL(Kind) = 'A', 1, 0)", "1"},
        {"FIELDVAL(Price) * FIELDVAL(Qty)", "37.5"},
        {"FIELDVAL(Name)", "Smith"},
        {"FIELDVAL(NoSuchField)", "FIELDVAL ( NoSuchField )"},
        {"FIELDVAL('NoSuchField')", "FIELDVAL(NoSuchField)"},
        {"INT(7 / 2) + 1", "4"},
        {"INT(INT(2.5) * 3)", "6"},
        {"CONCAT('a', 'b')", "ab"},
        {"SUM(Amount)", "SUM"},
        {"SUM(Amount) + 1", "SUM + 1"},
        {"STR(1 + 2)", "3"},
        {"INT(", "INT ("},
        // A function name without arguments is an operand.
        {"INT", "INT"},
    });
}

TEST(Evaluator, CollectedArguments)
{
    // Separate splits at the commas and evaluates each piece, and Raw keeps the pieces
    // unevaluated. Single evaluates the whole text as one argument, as INT(1, 2) receiving 1 , 2
    // shows. Collected joins the pieces with the ParamBreak text.
    const struct
    {
        const char *expression;
        ArgumentStyle style;
        const char *collected;
        QStringList arguments;
    } cases[] = {
        {"CONCAT(a, b)", ArgumentStyle::Separate, "a<ParamBreak>'b'", {"a", "'b'"}},
        {"IIF(FIELDVAL(Kind) = 'A', 1, 0)",
         ArgumentStyle::Separate,
         "FIELDVAL('Kind')='A'<ParamBreak>1<ParamBreak>0",
         {"True", "1", "0"}},
        // The condition of a conditional aggregate is collected unevaluated.
        {"SUMEX(Amount, FIELDVAL(Kind) = 'A')",
         ArgumentStyle::Raw,
         "Amount<ParamBreak>FIELDVAL(Kind)='A'",
         {"Amount", "FIELDVAL(Kind)='A'"}},
        {"INT(1, 2)", ArgumentStyle::Single, "1,2", {"1 , 2"}},
        // Words and numbers next to each other keep a blank between them.
        {"IIF(PAGENUMBER MOD 2 = 1, 1 DIV 1, 0)",
         ArgumentStyle::Separate,
         "3 MOD 2=1<ParamBreak>1 DIV 1<ParamBreak>0",
         {"True", "1", "0"}},
        // A "<" inside an argument: the arguments are still split only at the commas.
        {"IIF(1 < 2, 'y', 'n')",
         ArgumentStyle::Separate,
         "1<2<ParamBreak>'y'<ParamBreak>'n'",
         {"True", "'y'", "'n'"}},
        {"STR()", ArgumentStyle::Single, "", {""}},
        {"STR(PAGENUMBER + 1)", ArgumentStyle::Single, "3+1", {"4"}},
        // An argument whose evaluation fails: empty for one argument, as
        // collected for several.
        {"STR(ORDINALNUMBER('x'))", ArgumentStyle::Single, "ORDINALNUMBER('x')", {""}},
        {"CONCAT(ORDINALNUMBER('x'), 1)",
         ArgumentStyle::Separate,
         "ORDINALNUMBER('x')<ParamBreak>1",
         {"ORDINALNUMBER('x')", "1"}},
    };
    for (const auto &c : cases) {
        Fixture value;
        // Evaluated only to record the calls; the last call recorded is the outermost one.
        value(c.expression);
        ASSERT_FALSE(value.library.calls.empty()) << c.expression;
        const FunctionCall &call = value.library.calls.back();
        EXPECT_EQ(call.Style, c.style) << c.expression;
        EXPECT_EQ(call.Collected, c.collected) << c.expression;
        EXPECT_EQ(call.Arguments, c.arguments) << c.expression;
        // RawArguments must equal Collected split at ParamBreak, which also ties the marker
        // written in the expected texts to the ParamBreak text.
        EXPECT_EQ(call.RawArguments, QString(c.collected).split(ParamBreak)) << c.expression;
    }
}

// The same texts evaluated again and again, as for every record: what is kept
// of a text between evaluations must not carry over values, variables or
// calls from the evaluation before.
TEST(Evaluator, RepeatedTextsFollowTheirRecordAndContext)
{
    // Each case builds a new Fixture, so any carried-over value these checks catch would have to
    // come from state kept beyond one evaluator.
    const struct
    {
        const char *expression;
        int calcType;
        const char *qty;
        const char *expected;
    } records[] = {
        {"FIELDVAL(Qty) * 1.2", 0, "3", "3.6"},
        {"FIELDVAL(Qty) * 1.2", 0, "'x'", "'x' * 1.2"},
        {"FIELDVAL(Qty) * 1.2", 0, "10", "12"},
        {"IIF(FIELDVAL(Qty) > 2, 'many', 'few')", 0, "3", "'many'"},
        {"IIF(FIELDVAL(Qty) > 2, 'many', 'few')", 0, "1", "'few'"},
        {"IIF(FIELDVAL(Qty) > 2, Qty, Kind)", 0, "1", "'Kind'"},
        {"STR(FIELDVAL(Qty))", 0, "7", "7"},
        // A name that is a variable at one level only: the text must be
        // substituted anew at each level.
        {"STR(Level)", 0, "1", "Level"},
        {"STR(Level)", 2, "1", "Group"},
        {"IIF(Level = 'Group', 'g', 'r')", 2, "1", "'g'"},
        {"IIF(Level = 'Group', 'g', 'r')", 0, "1", "'r'"},
        {"STR(Level) + STR(Level)", 2, "1", "GroupGroup"},
        {"STR(Level) + STR(Level)", 0, "1", "LevelLevel"},
        {"Level", 2, "1", "Group"},
        {"Level", 0, "1", "Level"},
    };
    std::vector<FunctionCall> firstCalls;
    for (int round = 0; round < 3; ++round) {
        for (size_t i = 0; i < std::size(records); ++i) {
            const auto &r = records[i];
            Fixture value;
            // Level is a variable only at CalcType 2, where it reads Group; at 0 it stays the bare
            // word Level.
            value.library.levelVariables.insert("Level", {2, ExprValue{"'Group'", kindString}});
            // A leading quote marks Qty as a string, so 'x' * 1.2 cannot be reduced; all other
            // texts are integers.
            value.library.fields["Qty"] = {r.qty, r.qty[0] == '\'' ? kindString : kindInteger};
            value.context.CalcType = r.calcType;
            EXPECT_EQ(value(r.expression), r.expected) << r.expression << " round " << round;
            // Every round collects and evaluates the calls exactly as the first.
            if (round == 0) {
                firstCalls.insert(firstCalls.end(), value.library.calls.begin(),
                                  value.library.calls.end());
                continue;
            }
            // Every call of a later round must match some first-round call in name, collected
            // text, raw arguments and evaluated arguments.
            for (const FunctionCall &call : value.library.calls) {
                const auto same = std::find_if(firstCalls.begin(), firstCalls.end(), [&](auto &c) {
                    return c.Name == call.Name && c.Collected == call.Collected &&
                           c.RawArguments == call.RawArguments && c.Arguments == call.Arguments;
                });
                EXPECT_NE(same, firstCalls.end())
                    << r.expression << ": " << call.Collected.toStdString();
            }
        }
    }

    // A function with an effect is called once per evaluation, never
    // answered from an earlier one; a text changed between records is
    // evaluated as the new text.
    Fixture value;
    for (int n = 1; n <= 3; ++n) {
        // COUNT counts up across both texts. For n = 1 the first text gives 1 * 2 = 2 and the
        // second 2 * 3 = 6; for n = 2 they give 6 and 12. That makes six calls in all.
        EXPECT_EQ(value("COUNT(Item) * 2"), QString::number(2 * (2 * n - 1)));
        EXPECT_EQ(value("COUNT(Item) * 3"), QString::number(3 * 2 * n));
    }
    EXPECT_EQ(value.library.counted, 6);
}

TEST(Evaluator, EmbeddedExpressionsAndThePageCount)
{
    Fixture value;
    const QString first = value("Page <<<PAGENUMBER>>> of <<<PAGECOUNT>>>");
    // With the page count not yet known, the embedded expression stays wrapped in <<< >>> around
    // the placeholder; the caller replaces the placeholder and evaluates again.
    EXPECT_EQ(first, "Page 3 of <<<" + PageCountPlaceholder + ">>>");
    QString second = first;
    second.replace(PageCountPlaceholder, "12");
    EXPECT_EQ(value(second), "Page 3 of 12");

    // An expression holding the page count is kept whole for the second
    // evaluation, with the other variables already substituted.
    const QString held = value("<<<PAGECOUNT - PAGENUMBER>>> left");
    EXPECT_EQ(held, "<<<" + PageCountPlaceholder + " - 3>>> left");
    second = held;
    second.replace(PageCountPlaceholder, "12");
    // With 12 pages the held expression reads 12 - 3 = 9.
    EXPECT_EQ(value(second), "9 left");

    EXPECT_EQ(value("PAGECOUNT"), PageCountPlaceholder);
    // In >>> <<<1>>> the markers break into single characters, and after an unclosed <<< the text
    // is still reduced, 1 + 1 to 2.
    ExpectValues({
        {"Total: <<<2 * 3>>> and <<<2 * 3>>>", "Total: 6 and 6"},
        {"<<<'a'>>>", "a"},
        {"<<<>>>x", "x"},
        {">>> <<<1>>>", "> > > < < < 1 > > >"},
        {"<<<1 + 1", "< < < 2"},
    });
}

TEST(Evaluator, DecimalSeparatorOfTheUser)
{
    Fixture value;
    // Numbers print with the user's separator, but text inside a string literal is left alone;
    // ConditionNumber accepts only the separator it is given.
    value.evaluator.SetDecimalSeparator(",");
    EXPECT_EQ(value("1.5"), "1,5");
    EXPECT_EQ(value("3 / 2"), "1,5");
    EXPECT_EQ(value("'1.5 kg'"), "1.5 kg");
    EXPECT_EQ(ExpressionEvaluator::ConditionNumber("1,5", ","), 1.5);
    EXPECT_EQ(ExpressionEvaluator::ConditionNumber("1.5", ","), std::nullopt);
}

TEST(Evaluator, ConditionNumbers)
{
    // Blank texts read 0, and True and FALSE read 1 and 0 without regard to case. Numbers may
    // carry surrounding blanks, and anything else gives no number.
    const std::pair<QString, std::optional<double>> cases[] = {
        {"", 0.0},    {"  ", 0.0},    {"True", 1.0},         {"FALSE", 0.0},
        {"2.5", 2.5}, {" -1 ", -1.0}, {"abc", std::nullopt}, {"1 + 'a'", std::nullopt},
    };
    for (const auto &[text, number] : cases)
        EXPECT_EQ(ExpressionEvaluator::ConditionNumber(text, "."), number) << text.toStdString();
}

TEST(Evaluator, FailuresLeaveTheEvaluation)
{
    // A failure thrown by a lookup or a top-level function leaves the whole evaluation, even from
    // inside <<< >>>. Inside an argument it is got past, as CollectedArguments shows.
    const std::pair<QString, QString> cases[] = {
        {"BROKEN", "Cannot read BROKEN"},
        {"1 + BROKEN", "Cannot read BROKEN"},
        {"<<<BROKEN>>>", "Cannot read BROKEN"},
        {"ORDINALNUMBER('x')", "''x'' is not a valid integer value"},
    };
    for (const auto &[expression, message] : cases) {
        Fixture value;
        try {
            value(expression);
            ADD_FAILURE() << "no failure for " << expression.toStdString();
        } catch (const ExpressionFailure &e) {
            EXPECT_EQ(e.message(), message);
        }
    }
}

TEST(Evaluator, HostileTextsEnd)
{
    const QString deepParentheses = QString(3000, '(') + "1" + QString(3000, ')');
    QString deepCalls;
    for (int i = 0; i < 200; ++i)
        deepCalls += "INT(\n";
    deepCalls += "1" + QString(200, ')');
    QString longSum = "1";
    for (int i = 0; i < 3000; ++i)
        longSum += "\n+ 1";
    const QString texts[] = {
        deepParentheses,
        deepCalls,
        longSum,
        QString(5000, 'x'),
        QString(2000, '<') + QString(2000, '>'),
        "<<<'<<<'>>>>>>",
        QString("<<<<<<>>>>>>").repeated(300),
        "SUMEX(" + QString(1000, '('),
        QString("NOT ").repeated(300) + "true",
        QString("'a' + ").repeated(1000) + "'b'",
        QString(QChar(0)) + "1",
    };
    for (const QString &text : texts) {
        Fixture value;
        // Each text must only end without throwing; no result is checked here.
        EXPECT_NO_THROW(value(text)) << text.left(30).toStdString();
    }
    Fixture value;
    // The 3000 terms, split by line breaks, still add up: 1 + 3000 = 3001.
    EXPECT_EQ(value(longSum), "3001");
}

TEST(EvaluatorNumbers, FormatAndParse)
{
    // FormatNumber keeps at most 15 significant digits and uses an exponent, with at least two
    // exponent digits, for large or small magnitudes. For example, 1234567890123456 has 16 digits
    // and prints as 1.23456789012346e+15, 0.00001 prints as 1e-05, and negative zero prints as 0.
    const std::pair<double, const char *> formats[] = {
        {3, "3"},
        {0.5, "0.5"},
        {-6, "-6"},
        {1500, "1500"},
        {-0.0, "0"},
        {1e21, "1e+21"},
        // At most 15 significant digits: binary noise never shows.
        {0.1 + 0.2, "0.3"},
        {9171.519999999999, "9171.52"},
        {49972552.16000002, "49972552.16"},
        {1.0 / 3, "0.333333333333333"},
        {-2.5e-7, "-2.5e-07"},
        {999999999999999.0, "999999999999999"},
        {1234567890123456.0, "1.23456789012346e+15"},
        {1e17, "1e+17"},
        {0.0001, "0.0001"},
        {-0.000123, "-0.000123"},
        {0.00001, "1e-05"},
        {1234567.5, "1234567.5"},
        {123456789012.25, "123456789012.25"},
        {2e15, "2e+15"},
        {1e15 + 0.5, "1e+15"},
    };
    for (const auto &[number, text] : formats)
        EXPECT_EQ(FormatNumber(number), text);

    // ParseNumber allows surrounding blanks, a sign, and a point with no digits on one side. It
    // refuses commas, a $ prefix, a bare sign, an exponent marker with no digits and an
    // overflowing exponent, while an underflowing one reads as 0.
    const std::pair<const char *, std::optional<double>> parses[] = {
        {"1.5", 1.5},          {" 2 ", 2.0},          {"-3", -3.0},
        {"+4", 4.0},           {"1.", 1.0},           {".5", 0.5},
        {"1e3", 1000.0},       {"1E-2", 0.01},        {"1e", std::nullopt},
        {"abc", std::nullopt}, {"1,5", std::nullopt}, {"$1F", std::nullopt},
        {"", std::nullopt},    {"-", std::nullopt},   {"1e999", std::nullopt},
        {"1e-999", 0.0},
    };
    for (const auto &[text, number] : parses)
        EXPECT_EQ(ParseNumber(text), number) << text;
}

// Numbers with few decimals print by scaling rather than through the
// general digit search: the text must be the fifteen-digit one all the same.
TEST(NumberText, FewDecimalsPrintAsFifteenDigitsDo)
{
    // A fixed seed makes the 200000 cases the same on every run.
    std::mt19937_64 random(1215);
    for (int i = 0; i < 200000; ++i) {
        const int decimals = int(random() % 8) + 1;
        const double scale = std::pow(10.0, decimals);
        // A random integer from -1000000000 up to 999999999 divided by 10 to the power of 1 to 8.
        double value = double(qint64(random() % 2000000000) - 1000000000) / scale;
        if (i % 5 == 0) // near the ends of the fixed layout and of fifteen digits
            value = std::ldexp(double(random() % 100000 + 1), int(random() % 80) - 60);
        if (value == 0)
            continue;
        // The reference is Qt's g format with 15 digits, so whichever path FormatNumber takes must
        // give that same text.
        ASSERT_EQ(FormatNumber(value), QString::number(value, 'g', 15)) << value;
    }
    for (const double value : {0.0001, 0.00009999, 99999999999999.9, 999999999999999.9, 0.1 + 0.2,
                               1.0 / 3, -2.675, 1e-4 + 1e-19})
        EXPECT_EQ(FormatNumber(value), QString::number(value, 'g', 15)) << value;
}

// Short plain decimals take a quicker path than other numbers: they must read
// as exactly the double the general reader gives, negative zero included.
TEST(NumberText, ShortDecimalsReadAsTheGeneralReaderReadsThem)
{
    // std::from_chars does not accept a leading plus sign, so it is skipped before reading.
    const auto general = [](const std::string &text) {
        double value = 0;
        const char *from = text.data() + (text[0] == '+' ? 1 : 0);
        std::from_chars(from, text.data() + text.size(), value);
        return value;
    };
    std::mt19937_64 random(1214);
    for (int i = 0; i < 200000; ++i) {
        const int digits = int(random() % 17) + 1; // 16 and 17 go the general way
        // Indexes divisible by 3 give negative texts; of the rest, those divisible by 7 carry a
        // plus sign.
        std::string text = i % 3 == 0 ? "-" : (i % 7 == 0 ? "+" : "");
        // A point at index 0 gives a leading point; a point at index digits is never written,
        // which leaves a whole number.
        const int point = int(random() % (digits + 1));
        for (int d = 0; d < digits; ++d) {
            if (d == point)
                text += '.';
            text += char('0' + random() % 10);
        }
        const std::optional<double> read = ParseNumber(QString::fromStdString(text));
        ASSERT_TRUE(read) << text;
        const double expected = general(text);
        // Bits are compared rather than values, so reading 0.0 where the general reader gives -0.0
        // fails, though == would pass.
        ASSERT_EQ(std::memcmp(&*read, &expected, sizeof expected), 0) << text;
    }
    EXPECT_TRUE(std::signbit(*ParseNumber("-0.00")));
    // A second point, a lone point or sign, and an inner blank all read as no number.
    EXPECT_EQ(ParseNumber("1.2.3"), std::nullopt);
    EXPECT_EQ(ParseNumber("."), std::nullopt);
    EXPECT_EQ(ParseNumber("+"), std::nullopt);
    EXPECT_EQ(ParseNumber("1 2"), std::nullopt);
}

} // namespace
