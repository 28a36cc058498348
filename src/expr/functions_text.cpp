// Text functions of the expression language.
#include "expr/functions.h"
#include "expr/num2letters.h"

#include <QStringView>

using expr::EvaluationContext;
using expr::FunctionCall;
using expr::FunctionResult;

namespace Functions {
namespace {

// Missing arguments read as one shared static empty text, so the functions can ask for any index
// and the returned reference stays valid.
const QString &Arg(const FunctionCall &call, int index)
{
    static const QString empty;
    return index < call.Arguments.size() ? call.Arguments[index] : empty;
}

bool HasArguments(const FunctionCall &call, int count)
{
    return call.Arguments.size() >= count;
}

// Every code unit up to the space counts as blank, control characters included; other Unicode
// spaces are kept by the trims below.
bool IsBlankOrControl(QChar c)
{
    return c.unicode() <= 32;
}

QString TrimStart(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && IsBlankOrControl(s[i]))
        ++i;
    return s.mid(i);
}

QString TrimEnd(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && IsBlankOrControl(s[n - 1]))
        --n;
    return s.left(n);
}

// Words end at blanks, DEL and the listed ASCII punctuation; "$" and "_" are not in the list, so
// "a_b" stays one word.
bool IsWordSeparator(QChar c)
{
    const char16_t u = c.unicode();
    if (u <= 32 || u == 127)
        return true;
    static const QString punctuation = QStringLiteral("!\"#%&'()*+,-./:;<=>?@[]\\^`{}|~");
    return u < 127 && punctuation.contains(c);
}

// Each character is upper-cased at a word start and lower-cased elsewhere: "o'NEIL and-CO" gives
// "O'Neil And-Co", while "&" after a letter keeps the word going, so "SMITH&SONS" gives
// "Smith&sons".
QString Capitalized(const QString &s)
{
    QString out;
    out.reserve(s.size());
    bool wordStart = true;
    for (QChar c : s) {
        out += wordStart ? c.toUpper() : c.toLower();
        // "&" glued to a word ("Smith&sons") does not start a new word.
        const bool gluedAmpersand = c == u'&' && !wordStart;
        wordStart = IsWordSeparator(c) && !gluedAmpersand;
    }
    return out;
}

FunctionResult Str(EvaluationContext &, const FunctionCall &call)
{
    return Value(Quote(Dequote(Arg(call, 0))), expr::kindString);
}

FunctionResult Upper(EvaluationContext &, const FunctionCall &call)
{
    return Value(Quote(Dequote(Arg(call, 0)).toUpper()), expr::kindString);
}

FunctionResult Lower(EvaluationContext &, const FunctionCall &call)
{
    return Value(Quote(Dequote(Arg(call, 0)).toLower()), expr::kindString);
}

FunctionResult Capitalize(EvaluationContext &, const FunctionCall &call)
{
    return Value(Quote(Capitalized(Dequote(Arg(call, 0)))), expr::kindString);
}

// Only the very first character is raised, all the rest lowered: "hELLO World" gives "Hello
// world".
FunctionResult Pretty(EvaluationContext &, const FunctionCall &call)
{
    QString s = Dequote(Arg(call, 0)).toLower();
    if (!s.isEmpty())
        s[0] = s[0].toUpper();
    return Value(Quote(s), expr::kindString);
}

FunctionResult Trim(EvaluationContext &, const FunctionCall &call)
{
    return Value(Quote(TrimEnd(TrimStart(Dequote(Arg(call, 0))))), expr::kindString);
}

FunctionResult TrimLeft(EvaluationContext &, const FunctionCall &call)
{
    return Value(Quote(TrimStart(Dequote(Arg(call, 0)))), expr::kindString);
}

FunctionResult TrimRight(EvaluationContext &, const FunctionCall &call)
{
    return Value(Quote(TrimEnd(Dequote(Arg(call, 0)))), expr::kindString);
}

// The argument is dequoted twice and not quoted again, so one further layer of quotes inside it is
// removed as well.
FunctionResult Unquote(EvaluationContext &, const FunctionCall &call)
{
    return Value(Dequote(Dequote(Arg(call, 0))), expr::kindString);
}

// Each pair of quotes left in the dequoted text counts as one character, so a text reading it''s
// has length 4.
FunctionResult Length(EvaluationContext &, const FunctionCall &call)
{
    QString s = Dequote(Arg(call, 0));
    s.replace(QStringLiteral("''"), QStringLiteral("'"));
    return Value(QString::number(s.size()), expr::kindInteger);
}

// POS(sub, text) is 1-based and gives 0 when sub is absent or empty: POS('c', 'abc') is 3.
FunctionResult Pos(EvaluationContext &, const FunctionCall &call)
{
    if (!HasArguments(call, 2))
        return Fails();
    const QString sub = Dequote(Arg(call, 0));
    const QString s = Dequote(Arg(call, 1));
    const qsizetype at = sub.isEmpty() ? -1 : s.indexOf(sub);
    return Value(QString::number(at + 1), expr::kindInteger);
}

// Matches do not overlap because the search resumes after each match: SUBSTRCOUNT('aaaa', 'aa') is
// 2; an empty search text gives 0.
FunctionResult SubstrCount(EvaluationContext &, const FunctionCall &call)
{
    if (!HasArguments(call, 2))
        return Fails();
    const QString s = Dequote(Arg(call, 0));
    const QString sub = Dequote(Arg(call, 1));
    int count = 0;
    if (!sub.isEmpty()) {
        for (qsizetype at = s.indexOf(sub); at >= 0; at = s.indexOf(sub, at + sub.size()))
            ++count;
    }
    return Value(QString::number(count), expr::kindInteger);
}

// The joined text is left unquoted, unlike the results of STR or UPPER.
FunctionResult Concat(EvaluationContext &, const FunctionCall &call)
{
    if (!HasArguments(call, 2))
        return Fails();
    return Value(Dequote(Arg(call, 0)) + Dequote(Arg(call, 1)), expr::kindString);
}

// The 1-based start is raised to at least 1 and the count cut to what remains: SUBSTR('abcdef', 0,
// 3) gives 'abc', SUBSTR('abc', 2, 10) gives 'bc'; a start past the end or a count of 0 or less
// gives an empty text.
FunctionResult Substr(EvaluationContext &, const FunctionCall &call)
{
    if (!HasArguments(call, 3))
        return Fails();
    const QString s = Dequote(Arg(call, 0));
    const auto from = ParseInteger(Arg(call, 1));
    const auto count = ParseInteger(Arg(call, 2));
    if (!from || !count)
        return Fails();
    const qint64 start = std::max<qint64>(*from, 1) - 1;
    if (*count <= 0 || start >= s.size())
        return Value(QString(), expr::kindString);
    return Value(s.mid(start, std::min<qint64>(*count, s.size() - start)), expr::kindString);
}

// Works on the arguments as written, quotes included, and returns the text as a symbol rather than
// a string; an empty search text leaves it unchanged.
FunctionResult Replace(EvaluationContext &, const FunctionCall &call)
{
    if (!HasArguments(call, 3))
        return Fails();
    QString s = Arg(call, 0);
    if (!Arg(call, 1).isEmpty())
        s.replace(Arg(call, 1), Arg(call, 2));
    return Value(s, expr::kindSymbol);
}

// Only a first argument equal to "True" in any letter case picks the second argument; anything
// else, "1" included, picks the third, returned as written.
FunctionResult Iif(EvaluationContext &, const FunctionCall &call)
{
    if (!HasArguments(call, 3))
        return Fails();
    const bool holds = Arg(call, 0).compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
    return Value(holds ? Arg(call, 1) : Arg(call, 2), expr::kindSymbol);
}

// An empty argument gives a quoted empty text; a text that is not an integer after trimming throws
// instead of failing the call.
FunctionResult OrdinalNumber(EvaluationContext &, const FunctionCall &call)
{
    const QString &text = Arg(call, 0);
    if (text.isEmpty())
        return Value(EscapeAndQuote(QString()), expr::kindString);
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok)
        throw expr::ExpressionFailure(
            QStringLiteral("'%1' is not a valid integer value").arg(text));
    const uint32_t u = static_cast<uint32_t>(n);
    QString suffix = QStringLiteral("th");
    // 4 through 20 all keep "th", which covers 11, 12 and 13; elsewhere the last digit decides: 1
    // gives "1st", 22 gives "22nd", 13 gives "13th".
    if (u < 4 || u > 20) {
        switch (u % 10) {
        case 1:
            suffix = QStringLiteral("st");
            break;
        case 2:
            suffix = QStringLiteral("nd");
            break;
        case 3:
            suffix = QStringLiteral("rd");
            break;
        default:
            break;
        }
    }
    return Value(EscapeAndQuote(QString::number(u) + suffix), expr::kindString);
}

// The amount is the second argument: blank reads as 0 and a comma becomes the decimal point, so
// NUMTOWORDS('', '12,5') reads 12.5; the first argument is the format.
FunctionResult NumToWords(EvaluationContext &, const FunctionCall &call)
{
    if (!HasArguments(call, 2))
        return Fails();
    QString amount = Dequote(Arg(call, 1)).trimmed();
    if (amount.isEmpty())
        amount = QStringLiteral("0");
    amount.replace(u',', u'.');
    const auto x = expr::ParseNumber(amount);
    if (!x)
        return Fails();
    const auto words = Num2Letters::NumberToWords(Dequote(Arg(call, 0)), *x);
    if (!words)
        return Fails();
    // Quoted so that the words stay one value inside larger expressions.
    return Value(EscapeAndQuote(*words), expr::kindString);
}

const Entry kText[] = {
    {"STR", Str},
    {"UPPER", Upper},
    {"LOWER", Lower},
    {"CAPITALIZE", Capitalize},
    {"PRETTY", Pretty},
    {"TRIM", Trim},
    {"TRIMLEFT", TrimLeft},
    {"TRIMRIGHT", TrimRight},
    {"UNQUOTE", Unquote},
    {"LENGTH", Length},
    {"POS", Pos},
    {"SUBSTRCOUNT", SubstrCount},
    {"CONCAT", Concat},
    {"SUBSTR", Substr},
    {"REPLACE", Replace},
    {"IIF", Iif},
    {"ORDINALNUMBER", OrdinalNumber},
    {"NUMTOWORDS", NumToWords},
};

} // namespace

std::span<const Entry> TextFunctions()
{
    return kText;
}

} // namespace Functions
