/*
 * Evaluates expression texts by repeated rewriting. ExpressionValue first replaces each
 * "<<<...>>>" embedded expression with its value, or, when there is none, evaluates the whole text
 * once. EvaluateText memoizes nested argument texts and hands off to EvaluateTextOnce.
 * EvaluateTextOnce runs the pass loop: it tokenizes, or reuses the previous pass's list,
 * substitutes variables, reduces through ReducePass, Reduce, ReduceOperator, CallFunction and
 * TryParenthesis, then joins the entries back into text. All of these share the nesting depth kept
 * by NestingGuard, the m_work budget and the memo, so one runaway argument limits the entire
 * evaluation.
 */
#include "expr/evaluator.h"

#include "expr/text_plans.h"
#include "model/trozedazi.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace expr {

namespace {

// Hostile texts must not hang or grow without bound: real expressions need
// a few dozen passes and nest a few levels deep.
constexpr int MaxPasses = 2000;
constexpr int MaxEmbeddedExpressions = 2000;
constexpr int MaxNesting = 64;
// Bounds the text that the embedded-expression loop keeps rewriting, the joined output of a pass,
// and the total characters held in the memo.
constexpr qsizetype MaxTextLength = 1 << 20;
// Token visits allowed for one whole evaluation; a real expression needs a
// few hundred. Beyond it the evaluation stops reducing and returns what it
// has, so hostile nesting cannot take cubic time.
constexpr qint64 MaxWork = 2'000'000;

// "<<<" and ">>>" delimit embedded expressions. While the loop runs, a value holding the
// page-count placeholder is wrapped in the "{{{ }}}" pair instead, so the loop's marker search
// does not find it again.
const QString OpenMarker = QStringLiteral("<<<");
const QString CloseMarker = QStringLiteral(">>>");
const QString OpenHold = QStringLiteral("{{{");
const QString CloseHold = QStringLiteral("}}}");
const QString TrueWord = QStringLiteral("True");
const QString FalseWord = QStringLiteral("False");

// An operator sign or an operator word in any case; what passes end with.
bool CountsAsOperator(const QString &t)
{
    // No operator is longer than three characters, so longer or empty texts are rejected before
    // any comparison.
    if (t.isEmpty() || t.size() > 3)
        return false;
    const char16_t first = t.front().unicode();
    if (t.size() == 1) {
        switch (first) {
        case u'*':
        case u'+':
        case u'-':
        case u'/':
        case u'<':
        case u'=':
        case u'>':
            return true;
        default:
            // An ASCII character not listed above is no operator. A single non-ASCII character
            // still reaches the upper-case check below.
            if (first < 0x80)
                return false;
        }
    } else if (t.size() == 2 && (first == u'<' || first == u'>')) {
        if (t == "<>"_L1 || t == ">="_L1 || t == "<="_L1)
            return true;
    }
    // Any non-ASCII character sends the text to the upper-case comparison, because upper-casing
    // can turn it into one of the ASCII operator words.
    for (const QChar c : t) {
        if (c.unicode() >= 0x80) // upper cases of some letters are plain letters
            return IsOperatorWord(t.toUpper());
    }
    // Every operator word starts with one of these letters.
    if (!QLatin1StringView("MmDdNnAaOoXx").contains(QChar(first)))
        return false;
    // Case-insensitive, so "mod", "Mod" and "MOD" all count.
    for (const char *word : {"MOD", "DIV", "NOT", "AND", "OR", "XOR"}) {
        if (t.compare(QLatin1StringView(word), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Exactly the six comparison signs. Two-character forms count only when already joined into one
// entry.
bool IsComparison(const QString &t)
{
    if (t.isEmpty() || t.size() > 2)
        return false;
    return t == ">"_L1 || t == "<"_L1 || t == "="_L1 || t == "<>"_L1 || t == ">="_L1 ||
           t == "<="_L1;
}

QString Dequoted(const QString &t)
{
    // Removes the first and last characters only when IsQuoted holds, so "'ab'" becomes "ab" and
    // unquoted text is returned as it is.
    return IsQuoted(t) ? t.mid(1, t.size() - 2) : t;
}

bool IsOneOf(const QString &t, std::initializer_list<QLatin1StringView> words)
{
    for (const QLatin1StringView w : words)
        if (t == w)
            return true;
    return false;
}

// Integers as the language reads them: decimal or "$" hexadecimal.
std::optional<qint64> ParseInteger(const QString &text)
{
    // Examples: "$1F" gives 31, "-$10" gives -16, " 42 " gives 42 after trimming. Anything QString
    // cannot parse in the chosen base gives nullopt.
    bool ok = false;
    const QString t = text.trimmed();
    qint64 value = 0;
    if (t.startsWith(u'$'))
        value = QStringView(t).mid(1).toLongLong(&ok, 16);
    else if (t.startsWith("-$"_L1))
        value = -QStringView(t).mid(2).toLongLong(&ok, 16);
    else
        value = t.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

// The operator before L is the output entry before L, and counts only when
// it is not the first output entry.
bool OperatorBeforeBindsTighter(const Entries &out, const QString &op)
{
    // out ends with [..., before, L]. With fewer than three entries, the operator slot is the
    // first entry or is missing, so it cannot bind. Trace "10 - 2 * 3 + 1": "-" is deferred
    // because "*" follows, "*" gives out=[10,-,6], and at "+" the entry before is "-", so 6+1 is
    // not folded and the next pass computes 10-6 first.
    if (out.size() < 3)
        return false;
    const QString &before = out[out.size() - 2].Text;
    if (op == "+"_L1)
        return IsOneOf(before, {"-"_L1, "*"_L1, "/"_L1, "MOD"_L1, "DIV"_L1, "AND"_L1});
    if (op == "-"_L1)
        return IsOneOf(before, {"-"_L1, "+"_L1, "*"_L1, "/"_L1, "MOD"_L1, "DIV"_L1, "AND"_L1});
    if (op == "AND"_L1)
        return IsOneOf(before, {"MOD"_L1, "DIV"_L1, "*"_L1, "/"_L1, "NOT"_L1});
    // Any other operator (OR, XOR) uses the same list as "-".
    return IsOneOf(before, {"-"_L1, "+"_L1, "*"_L1, "/"_L1, "MOD"_L1, "DIV"_L1, "AND"_L1});
}

bool TighterAfter(const Entries &in, size_t rightIndex)
{
    // Looks at the entry after the right operand. A size_t wrap to 0 counts as missing, and an
    // operator that is the last input entry has nothing to bind, so both give false. Trace "1 + 2
    // * 3": the right operand is at index 2, index 3 is "*" and is not last, so "+" waits.
    const size_t after = rightIndex + 1;
    if (after == 0 || after + 1 >= in.size())
        return false; // missing, or the last input entry
    const Entry &e = in[after];
    return !IsString(e) && IsOneOf(e.Text, {"*"_L1, "/"_L1, "MOD"_L1, "DIV"_L1, "AND"_L1});
}

std::optional<Entry> Arithmetic(const QString &op, const Entry &l, const Entry &r)
{
    // Both operands are parsed as doubles. Non-numeric text gives nullopt, and the operator then
    // stays in the list.
    const auto a = ParseNumber(l.Text);
    const auto b = ParseNumber(r.Text);
    if (!a || !b)
        return std::nullopt;
    double value = 0;
    if (op == "*"_L1)
        value = *a * *b;
    else if (op == "/"_L1) {
        // Division by zero and non-finite results such as overflow leave the operation unreduced
        // instead of producing inf or nan.
        if (*b == 0)
            return std::nullopt;
        value = *a / *b;
    } else if (op == "+"_L1)
        value = *a + *b;
    else
        value = *a - *b;
    if (!std::isfinite(value))
        return std::nullopt;
    return Entry{FormatNumber(value), kindFloat};
}

std::optional<Entry> IntegerDivision(const QString &op, const Entry &l, const Entry &r)
{
    // Both operands must parse as integers, decimal or "$" hex. A zero divisor and min/-1, whose
    // quotient overflows qint64, give nullopt.
    const auto a = ParseInteger(l.Text);
    const auto b = ParseInteger(r.Text);
    if (!a || !b || *b == 0 || (*a == std::numeric_limits<qint64>::min() && *b == -1))
        return std::nullopt;
    // C++ integer semantics: 7 DIV 2 is 3, -7 DIV 2 is -3, and -7 MOD 2 is -1, since the remainder
    // takes the sign of the dividend.
    const qint64 value = op == "DIV"_L1 ? *a / *b : *a % *b;
    return Entry{QString::number(value), kindInteger};
}

std::optional<Entry> Compare(const QString &op, const Entry &l, const Entry &r)
{
    // Maps a three-way order (negative, zero, positive) to the operator's verdict. Anything other
    // than the five named signs is treated as "<=".
    const auto verdict = [&](int order) {
        if (op == "="_L1)
            return order == 0;
        if (op == "<>"_L1)
            return order != 0;
        if (op == "<"_L1)
            return order < 0;
        if (op == ">"_L1)
            return order > 0;
        if (op == ">="_L1)
            return order >= 0;
        return order <= 0;
    };
    if (IsString(l) && IsString(r)) {
        // Strings compare case-sensitively by UTF-16 code units, so 'B' < 'a'.
        const int order = QString::compare(l.Text, r.Text, Qt::CaseSensitive);
        return Entry{verdict(order) ? TrueWord : FalseWord, kindString};
    }
    if (IsNumber(l) && IsNumber(r)) {
        const auto a = ParseNumber(l.Text);
        const auto b = ParseNumber(r.Text);
        if (!a || !b)
            return std::nullopt;
        const int order = *a < *b ? -1 : (*a > *b ? 1 : 0);
        return Entry{verdict(order) ? TrueWord : FalseWord, kindSymbol};
    }
    // Booleans order as False=0 and True=1, so "True > False" is True. Mixed kinds fall through to
    // nullopt and stay unreduced.
    if (IsBoolText(l.Text) && IsBoolText(r.Text)) {
        const int order = int(IsTrueText(l.Text)) - int(IsTrueText(r.Text));
        return Entry{verdict(order) ? TrueWord : FalseWord, kindSymbol};
    }
    return std::nullopt;
}

// A distinct type so that EvaluateText can rethrow it without storing it in the memo.
class NestingTooDeep : public ExpressionFailure
{
public:
    NestingTooDeep() : ExpressionFailure(QStringLiteral("Expression nested too deeply")) {}
};

struct NestingGuard
{
    // Counts one level of nesting for the guard's lifetime. The increment is undone before
    // throwing, because the destructor does not run for an object whose constructor threw, and the
    // depth would otherwise stay raised.
    explicit NestingGuard(int &depth) : m_depth(depth)
    {
        if (++m_depth > MaxNesting) {
            --m_depth;
            throw NestingTooDeep();
        }
    }
    ~NestingGuard() { --m_depth; }
    int &m_depth;
};

} // namespace

// Installs the built-in variable and function hooks. The flag lets CallThrough call planned
// handlers directly.
ExpressionEvaluator::ExpressionEvaluator(EvaluationContext &context)
    : ExpressionEvaluator(context, Library{&SystemVariableValue, &CallLibraryFunction})
{
    m_builtInLibrary = true;
}

ExpressionEvaluator::ExpressionEvaluator(EvaluationContext &context, Library library)
    : m_context(context), m_library(std::move(library))
{
}

QString ExpressionEvaluator::ExpressionValue(const QString &expression)
{
    // Cleared so that a previous expression's token count is not used in the quote stripping at
    // the end.
    m_wholeTokenCount.reset();
    QString text = expression;
    bool embedded = false;
    // At most MaxEmbeddedExpressions markers are replaced, and replacing stops once the text
    // exceeds MaxTextLength.
    for (int count = 0; count < MaxEmbeddedExpressions && text.size() <= MaxTextLength; ++count) {
        // Most texts hold no "<" at all, which is much cheaper to find out.
        const qsizetype open = text.contains(u'<') ? text.indexOf(OpenMarker) : -1;
        if (open < 0)
            break;
        // The close marker is searched from the start. If it comes before the first open marker,
        // as in ">>> <<<", the loop stops and the text is kept as it is.
        const qsizetype close = text.indexOf(CloseMarker);
        if (open < 0 || close < 0 || close < open)
            break;
        embedded = true;
        // The marker text includes both delimiters; three characters are cut from each end to get
        // the inner expression.
        const QString marker = text.mid(open, close + CloseMarker.size() - open);
        QString value = EvaluateText(marker.mid(3, marker.size() - 6), false).Text;
        // Kept recognisable so that the second evaluation after formatting
        // finds the expression again.
        if (value.contains(PageCountPlaceholder))
            value = OpenHold + value + CloseHold;
        // QString::replace replaces every occurrence, so identical embedded expressions are all
        // filled in by one evaluation.
        text.replace(marker, value);
    }

    QString result;
    bool literal = false;
    // With embedded expressions, the substituted text is the result and is not evaluated again as
    // a whole.
    if (embedded) {
        result = text;
        if (result.contains(PageCountPlaceholder)) {
            result.replace(OpenHold, OpenMarker);
            result.replace(CloseHold, CloseMarker);
        }
    } else {
        TextResult r = EvaluateText(text, true);
        result = std::move(r.Text);
        literal = r.Literal;
    }

    // A literal string result loses its quotes. A numeric result gets the user's separator
    // instead, for example "3.5" becomes "3,5" with ",".
    if (literal)
        result = Dequoted(result);
    else if (m_separator != "."_L1 && ParseNumber(result))
        result.replace(u'.', m_separator);
    // Doubled quotes collapse: "it''s" becomes "it's".
    if (result.contains(u'\''))
        result.replace(QStringLiteral("''"), QStringLiteral("'"));
    // Remaining outer quotes are removed only when both the expression and the result are a single
    // token. The expression's count comes from its first pass when one ran.
    if (IsQuoted(result) && result.size() > 1 &&
        (m_wholeTokenCount ? *m_wholeTokenCount : TokenCountOf(text)) == 1 &&
        TokenCountOf(result) == 1)
        result = result.mid(1, result.size() - 2);
    return result;
}

QString ExpressionEvaluator::EvaluateText(const QString &text)
{
    // Always evaluated as a part, never as a whole expression, so the result is never marked
    // literal.
    return EvaluateText(text, false).Text;
}

ExpressionEvaluator::TextResult ExpressionEvaluator::EvaluateText(const QString &text, bool whole)
{
    // Only arguments of arguments holding parentheses can be the nested calls
    // worth remembering.
    if (whole || m_depth < 2 || !text.contains(u'('))
        return EvaluateTextOnce(text, whole);
    // A memo entry holds only for the CalcType it was made under. A stored failure is thrown again
    // as ExpressionFailure with the same message.
    const auto known = m_memo.constFind(text);
    if (known != m_memo.constEnd() && known->CalcType == m_context.CalcType) {
        if (known->Failure)
            throw ExpressionFailure(*known->Failure);
        return {known->Text, false};
    }
    Memo memo;
    try {
        memo.Text = EvaluateTextOnce(text, false).Text;
    } catch (const NestingTooDeep &) {
        throw; // depends on where the text stands, not on the text
    } catch (const FscError &e) {
        memo.Failure = e.message();
    }
    memo.CalcType = m_context.CalcType;
    // The memo grows by the characters of each key and value. Past MaxTextLength it is emptied
    // completely before the new entry is inserted, so the entry just computed always survives.
    m_memoSize += text.size() + memo.Text.size();
    if (m_memoSize > MaxTextLength) {
        m_memo.clear();
        m_memoSize = 0;
    }
    const Memo &stored = *m_memo.insert(text, std::move(memo));
    if (stored.Failure)
        throw ExpressionFailure(*stored.Failure);
    return {stored.Text, false};
}

ExpressionEvaluator::TextResult ExpressionEvaluator::EvaluateTextOnce(const QString &text,
                                                                      bool whole)
{
    // Raises the shared depth for the whole pass loop, including every argument evaluated inside
    // it.
    NestingGuard guard(m_depth);
    QString current = text;
    QString lastOut;
    bool passDone = false;
    bool goOn = true;
    // Set when the last pass's list is what its text would read back as.
    bool outReadsBack = false;
    Entries out;
    // Stops when a pass marks its result final, when a pass leaves the text unchanged, or after
    // MaxPasses. An empty text never enters the loop and yields an empty result.
    for (int pass = 0; goOn && current != lastOut && pass < MaxPasses; ++pass) {
        if (passDone)
            current = lastOut;
        // Over budget, the text reached so far is returned as it stands.
        if (m_work > MaxWork) {
            lastOut = current;
            break;
        }
        passDone = true;

        PassFlags flags;
        Entries scratch;
        std::shared_ptr<TextPlan> plan;
        // Takes the previous pass's list directly instead of re-tokenizing its joined text. out is
        // empty until ReducePass refills it.
        if (outReadsBack)
            scratch.swap(out);
        const Entries &tokens = outReadsBack ? scratch : TokensOf(current, scratch, &plan);
        // Recorded on the first pass only, when the tokens are still the expression's own.
        if (whole && pass == 0)
            m_wholeTokenCount = static_cast<int>(tokens.size());
        // One value that is not a name (a quoted text, a number) is the result as it stands.
        if (tokens.size() == 1 && tokens.front().Kind != kindSymbol) {
            m_work += 2;
            return SingleValue(tokens.front(), current, text, whole);
        }
        Entries own;
        // Substitution changes names only: a list without one (a pass over
        // numbers and operators) stands as it is.
        const bool named = std::any_of(tokens.begin(), tokens.end(),
                                       [](const Entry &e) { return e.Kind == kindSymbol; });
        // Three cases: a list with no names is used as is; a plan marked Derived is substituted
        // through its recorded name positions; otherwise every token is substituted into own.
        const Entries &substituted = !named                  ? tokens
                                     : plan && plan->Derived ? Substitute(*plan, flags, own)
                                                             : (own = Substitute(tokens, flags));
        // Each pass charges its list length plus one against the shared work budget.
        m_work += static_cast<qint64>(substituted.size()) + 1;
        if (substituted.size() == 1)
            return SingleValue(substituted.front(), current, text, whole);

        // The plan's collected calls hold only for its own substituted list.
        const TextPlan *calls = plan && &substituted == &plan->Substituted ? plan.get() : nullptr;
        out = ReducePass(substituted, flags, calls);

        // These counts decide whether the joined output is final. Operators are counted by text,
        // independent of kind.
        int identifiers = 0, numbers = 0, strings = 0, quoted = 0, operators = 0;
        // One entry, the usual end, is shared rather than copied.
        QString joined = out.size() == 1 ? out.front().Text : QString();
        if (out.size() > 1) {
            // Space for every entry's text plus one blank between each pair of entries.
            qsizetype length = static_cast<qsizetype>(out.size()) - 1;
            for (const Entry &e : out)
                length += e.Text.size();
            joined.reserve(length);
        }
        for (const Entry &e : out) {
            if (out.size() > 1) {
                if (&e != &out.front())
                    joined += u' ';
                joined += e.Text;
            }
            if (e.Kind == kindSymbol)
                ++identifiers;
            else if (IsNumber(e))
                ++numbers;
            else if (IsString(e)) {
                ++strings;
                if (e.Text.contains(u'\''))
                    ++quoted;
            }
            if (CountsAsOperator(e.Text))
                ++operators;
        }
        // Final when no operands remain, when no operators remain, or when only one operator and
        // one string are left.
        const bool final = identifiers + numbers + strings == 0 || operators == 0 ||
                           (operators == 1 && strings == 1 && identifiers + numbers == 0);
        if (final) {
            // When a string entry holds a quote, the final text is rebuilt with no blanks and with
            // strings dequoted: ["'ab'", "'cd'"] gives "abcd".
            if (quoted > 0) {
                joined.clear();
                for (const Entry &e : out)
                    joined += IsString(e) ? Dequoted(e.Text) : e.Text;
            }
            goOn = false;
        }
        lastOut = std::move(joined);
        // The next pass reuses out only while evaluation continues and SplitsBackTheSame confirms
        // the joined text would split into the same list.
        outReadsBack = goOn && SplitsBackTheSame(out, lastOut.size());

        if ((out.size() == 1 && IsString(out.front())) || !goOn || lastOut.size() > MaxTextLength)
            break;
        // Any list other than two entries, or two names, goes on to another pass unless the
        // page-count placeholder is being held.
        if (out.size() != 2 || (out[0].Kind == kindSymbol && out[1].Kind == kindSymbol)) {
            if (flags.HoldsPageCount())
                break;
            continue;
        }
        const auto wordy = [](const Entry &e) { return e.Kind == kindSymbol || IsString(e); };
        const Entry &a = out[0];
        const Entry &b = out[1];
        // A pair such as a name and a number has no operator between them and cannot reduce
        // further.
        if ((wordy(a) && wordy(b)) || (IsNumber(a) && wordy(b)) || (wordy(a) && IsNumber(b)))
            break;
        if (flags.HoldsPageCount())
            break;
    }
    // Only a whole evaluation ending in one string entry is marked literal.
    return {lastOut, whole && out.size() == 1 && IsString(out.front())};
}

ExpressionEvaluator::TextResult ExpressionEvaluator::SingleValue(const Entry &only,
                                                                 const QString &current,
                                                                 const QString &text, bool whole)
{
    // The single token stands for the untouched whole text only on the whole expression's first
    // pass. If it matches the text up to blanks, the text itself is returned unmarked.
    const bool isWhole = whole && current == text;
    if (isWhole && only.Text.trimmed() == current.trimmed())
        return {current, false};
    return {only.Text, isWhole && IsString(only)};
}

Entries ExpressionEvaluator::Substitute(const Entries &tokens, PassFlags &flags)
{
    // RecordDependent is passed by reference and accumulates. Any variable value holding the
    // page-count placeholder marks the pass.
    return SubstituteTokens(tokens, flags.RecordDependent, [&](size_t, const Entry &t) {
        std::optional<ExprValue> value = m_library.Variable(m_context, t.Text);
        if (value && value->Text.contains(PageCountPlaceholder))
            flags.PlaceholderSeen = true;
        return value;
    });
}

// The plan's list with the values of the names that are variables; the
// plan's own list, uncopied, when none is.
const Entries &ExpressionEvaluator::Substitute(const TextPlan &plan, PassFlags &flags, Entries &own)
{
    // The list is copied only when the first variable is found. Each replaced entry gets Word 0,
    // as a value made while evaluating.
    flags.RecordDependent += plan.RecordDependent;
    bool copied = false;
    for (const size_t index : plan.Names) {
        std::optional<ExprValue> value = m_library.Variable(m_context, plan.Tokens[index].Text);
        if (!value)
            continue;
        if (!copied) {
            own = plan.Substituted;
            copied = true;
        }
        if (value->Text.contains(PageCountPlaceholder))
            flags.PlaceholderSeen = true;
        own[index] = {std::move(value->Text), value->Kind};
    }
    return copied ? own : plan.Substituted;
}

Entries ExpressionEvaluator::ReducePass(const Entries &input, const PassFlags &flags,
                                        const TextPlan *plan)
{
    // While the placeholder is held and no record-dependent value appears, the list passes through
    // unreduced, so the placeholder stays in the text.
    if (flags.HoldsPageCount())
        return input;
    Entries out;
    out.reserve(input.size());
    for (size_t i = 0; i < input.size();) {
        const Entry &w = input[i];
        // Only sign kinds, names or words longer than one character, numbers and comparison signs
        // start a reduction. Any other entry, such as "(" or a one-letter name, is copied through.
        const bool reduced = w.Kind == '*' || w.Kind == '+' || w.Kind == '-' || w.Kind == '/' ||
                             (w.Kind == kindSymbol && w.Text.size() > 1) || IsNumber(w) ||
                             IsComparison(w.Text);
        if (!reduced) {
            out.push_back(w);
            ++i;
            continue;
        }
        i = Reduce(input, i, out, plan);
    }
    return out;
}

// Reduces input entry i into out; returns the index of the next entry to
// look at.
size_t ExpressionEvaluator::Reduce(const Entries &in, size_t i, Entries &out, const TextPlan *plan)
{
    const Entry &w = in[i];
    const Entry *left = out.empty() ? nullptr : &out.back();
    const Entry *right = i + 1 < in.size() ? &in[i + 1] : nullptr;

    // NOT takes only the boolean to its right and consumes both entries. Any other right operand
    // leaves NOT in place for a later pass.
    if (w.Text == "NOT"_L1) {
        if (right && IsBoolText(right->Text)) {
            out.push_back({IsTrueText(right->Text) ? FalseWord : TrueWord, kindSymbol});
            return i + 2;
        }
        out.push_back(w);
        return i + 1;
    }

    // The left operand is the last output entry. AND is blocked only by a tighter operator before
    // it, while OR and XOR also wait for a tighter one after. Trace "True OR False AND True": OR
    // waits, AND gives False, and the next pass gives True.
    if (w.Text == "AND"_L1 || w.Text == "OR"_L1 || w.Text == "XOR"_L1) {
        if (left && right && IsBoolText(left->Text) && IsBoolText(right->Text) &&
            !OperatorBeforeBindsTighter(out, w.Text) &&
            (w.Text == "AND"_L1 || !TighterAfter(in, i + 1))) {
            const bool a = IsTrueText(left->Text);
            const bool b = IsTrueText(right->Text);
            const bool value = w.Text == "AND"_L1 ? a && b : (w.Text == "OR"_L1 ? a || b : a != b);
            out.pop_back();
            out.push_back({value ? TrueWord : FalseWord, kindSymbol});
            return i + 2;
        }
        out.push_back(w);
        return i + 1;
    }

    // A leading lone "-" joins the following number: "- 5" becomes "-5". A number that already
    // holds "-" is left alone, so no "--" is built.
    if (IsNumber(w) && w.Text == "-"_L1 && i == 0) {
        if (right && IsNumber(*right) && !right->Text.contains(u'-')) {
            out.push_back({u'-' + right->Text, right->Kind});
            return i + 2;
        }
        out.push_back(w);
        return i + 1;
    }

    // A negative number after a number is split into a subtraction for the next pass: "3 -2"
    // becomes "3 - 2", which gives 1. Elsewhere, "( -2 )" collapses to -2.
    if (IsNumber(w) && w.Text.size() > 1 && w.Text.startsWith(u'-') && i != 0) {
        size_t next = i + 1;
        if (IsNumber(in[i - 1]))
            out.push_back({QStringLiteral("- ") + w.Text.mid(1), w.Kind});
        else if (!TryParenthesis(w, in, next, out))
            out.push_back(w);
        return next;
    }

    if (w.Kind == kindFloat && w.Text.size() > 1 &&
        (w.Text.endsWith(u'+') || w.Text.endsWith(u'-')) && right) {
        // A float text ending in a sign is split into the number and a separate sign, for example
        // "2.5-" becomes "2.5 -".
        out.push_back({w.Text.chopped(1) + u' ' + w.Text.back(), w.Kind});
        return i + 1;
    }

    // A name counts as a call only when "(" follows directly and NamesFunction accepts it.
    if (w.Kind == kindSymbol && right && right->Kind == '(' && NamesFunction(w))
        return CallFunction(in, i, out, plan);

    return ReduceOperator(in, i, out);
}

size_t ExpressionEvaluator::ReduceOperator(const Entries &in, size_t i, Entries &out)
{
    const Entry &w = in[i];
    size_t next = i + 1;
    // With no left operand or no right entry, the entry is copied, and a name is turned into a
    // string kind.
    if (out.empty() || next >= in.size()) {
        out.push_back({w.Text, w.Kind == kindSymbol ? int(kindString) : w.Kind});
        return next;
    }
    if (TryParenthesis(w, in, next, out))
        return next;

    const Entry &left = out.back();
    const Entry *right = &in[next];
    // A lone "-" counts as a number but is never an arithmetic operand.
    const bool plainNumbers =
        IsNumber(left) && IsNumber(*right) && left.Text != "-"_L1 && right->Text != "-"_L1;
    std::optional<Entry> result;
    Entry op = w;

    // MOD and DIV reduce only integer operands. Two floats stay unreduced.
    if (w.Text == "MOD"_L1 || w.Text == "DIV"_L1) {
        if (left.Kind == kindInteger && right->Kind == kindInteger && left.Text != "-"_L1 &&
            right->Text != "-"_L1)
            result = IntegerDivision(w.Text, left, *right);
    } else if (w.Kind == '*' || w.Kind == '/') {
        if (plainNumbers)
            result = Arithmetic(w.Text, left, *right);
    } else if ((w.Kind == '+' || w.Text == "-"_L1) && plainNumbers) {
        if (!TighterAfter(in, next) && !OperatorBeforeBindsTighter(out, w.Text))
            result = Arithmetic(w.Text, left, *right);
    } else if (w.Kind == '+' && IsString(left) && IsString(*right)) {
        const int kind = left.Kind == kindWideString || right->Kind == kindWideString
                             ? kindWideString
                             : kindString;
        // String concatenation: 'ab' + 'cd' gives 'abcd', wide when either side is wide.
        result = Entry{u'\'' + Dequoted(left.Text) + Dequoted(right->Text) + u'\'', kind};
    } else {
        // A comparison split over two tokens is joined, so ">" "=" becomes ">=", and the right
        // operand moves one entry further.
        if ((w.Text == ">"_L1 && right->Text == "="_L1) ||
            (w.Text == "<"_L1 && (right->Text == "="_L1 || right->Text == ">"_L1))) {
            op.Text += right->Text;
            ++next;
            right = next < in.size() ? &in[next] : nullptr;
        }
        if (right && IsComparison(op.Text)) {
            // A comparison reduces only when it is the whole rest of the expression or sits
            // directly inside parentheses. Trace "( 1 < 2 )": out=[(,1], ")" follows, Compare
            // gives True, and TryParenthesis drops both parentheses.
            const bool outer = out.size() == 1 && next + 1 == in.size();
            const bool grouped = out.size() >= 2 && out[out.size() - 2].Kind == '(' &&
                                 next + 1 < in.size() && in[next + 1].Kind == ')';
            if (outer || grouped)
                result = Compare(op.Text, left, *right);
        }
    }

    // On success the left operand is replaced and the right one skipped. Otherwise the operator,
    // possibly joined, is kept for the next pass.
    if (result) {
        out.pop_back();
        ++next;
    } else {
        result = op;
    }
    if (!TryParenthesis(*result, in, next, out))
        out.push_back(std::move(*result));
    return next;
}

// "(" value ")" becomes the value; when a function name stands before the
// "(", the call is rebuilt as one text for the next pass.
bool ExpressionEvaluator::TryParenthesis(const Entry &value, const Entries &in, size_t &next,
                                         Entries &out) const
{
    // Only numbers and booleans collapse out of parentheses. Anything else keeps its brackets for
    // a later pass.
    if (!IsNumber(value) && !IsBoolText(value.Text))
        return false;
    if (out.empty() || out.back().Kind != '(' || next >= in.size() || in[next].Kind != ')')
        return false;
    out.pop_back();
    ++next;
    // With a function name before the "(", the call is rebuilt as one text, for example "F" "("
    // "3" ")" becomes "F(3)" as a string.
    if (!out.empty() && IsFunctionName(out.back().Text)) {
        QString call = out.back().Text + u'(' + value.Text + u')';
        out.pop_back();
        out.push_back({std::move(call), kindString});
    } else {
        out.push_back({value.Text, kindInteger});
    }
    return true;
}

size_t ExpressionEvaluator::CallFunction(const Entries &in, size_t i, Entries &out,
                                         const TextPlan *plan)
{
    // Over budget, the name is copied through and its arguments are reduced as ordinary tokens.
    if (m_work > MaxWork) {
        out.push_back(in[i]);
        return i + 1;
    }
    FunctionCall call;
    call.Name = in[i].Text;
    // A plan's collected call is used only when the plan marks this position as known. Otherwise
    // the arguments are collected afresh.
    const CallPlan *known = plan && plan->Calls[i].Known ? &plan->Calls[i] : nullptr;
    call.Style = known ? known->Style : StyleOf(call.Name);
    std::optional<CollectedCall> fresh;
    if (!known)
        fresh = CollectArguments(in, i, call.Style);
    const CollectedCall &collected = known ? static_cast<const CollectedCall &>(*known) : *fresh;
    m_work += collected.Work;
    const size_t next = collected.Next;
    call.Collected = collected.Collected;
    call.RawArguments = collected.RawArguments;
    const auto shortcut = [known](qsizetype k) {
        return known ? &known->Shortcuts[static_cast<size_t>(k)] : nullptr;
    };
    // Raw arguments are passed as written. Separate evaluates each argument, keeping the raw text
    // of one that fails. Single evaluates the collected text as one argument, using an empty text
    // on failure.
    switch (call.Style) {
    case ArgumentStyle::Raw:
        call.Arguments = call.RawArguments;
        break;
    case ArgumentStyle::Separate: {
        QVarLengthArray<QString, 4> arguments;
        for (qsizetype k = 0; k < call.RawArguments.size(); ++k) {
            const QString &argument = call.RawArguments.at(k); // no detach from the plan
            try {
                arguments.append(EvaluateArgument(argument, shortcut(k)));
            } catch (const FscError &e) {
                NoteGotPast(m_context, e.message());
                arguments.append(argument);
            }
        }
        call.Arguments = ArgumentList(known, arguments);
        break;
    }
    case ArgumentStyle::Single: {
        QVarLengthArray<QString, 4> arguments;
        try {
            arguments.append(EvaluateArgument(call.Collected, shortcut(0)));
        } catch (const FscError &e) {
            NoteGotPast(m_context, e.message());
            arguments.append(QString());
        }
        call.Arguments = ArgumentList(known, arguments);
        break;
    }
    }

    FunctionResult result = CallThrough(known, call);
    // A value replaces the whole call. UnevaluatedArgumentsConsumed keeps only the name and skips
    // the arguments. Unevaluated keeps the name and lets the following tokens be reduced on their
    // own.
    switch (result.Outcome) {
    case FunctionOutcome::Value:
        out.push_back({std::move(result.Result.Text), result.Result.Kind});
        return next;
    case FunctionOutcome::UnevaluatedArgumentsConsumed:
        out.push_back(in[i]);
        return next;
    case FunctionOutcome::Unevaluated:
        break;
    }
    out.push_back(in[i]);
    return i + 1;
}

// The evaluated arguments as a list. A planned call mostly gets the same
// arguments on every evaluation: it hands out the list it kept from the last
// one instead of making a new one. Long arguments are not kept.
QStringList ExpressionEvaluator::ArgumentList(const CallPlan *known,
                                              const QVarLengthArray<QString, 4> &arguments)
{
    // Equal contents return the kept list, so callers receive the same shared list as last time.
    if (known && std::equal(arguments.begin(), arguments.end(), known->LastArguments.begin(),
                            known->LastArguments.end()))
        return known->LastArguments;
    QStringList list(arguments.begin(), arguments.end());
    // Lists whose arguments total more than 256 characters are not kept on the plan.
    constexpr qsizetype MaxKeptLength = 256;
    qsizetype length = 0;
    for (const QString &argument : arguments)
        length += argument.size();
    if (known && length <= MaxKeptLength)
        known->LastArguments = list;
    return list;
}

FunctionResult ExpressionEvaluator::CallThrough(const CallPlan *known, FunctionCall &call)
{
    // Unplanned calls and custom libraries always go through the library hook.
    if (!known || !m_builtInLibrary)
        return m_library.Call(m_context, call);
    // The lookup runs once per plan. A miss is remembered too, and the call then stays
    // unevaluated.
    if (!known->FunctionLooked) {
        known->Function = FindLibraryFunction(call.Name);
        known->FunctionLooked = true;
    }
    if (!known->Function)
        return FunctionResult::Unevaluated();
    // Each planned call site gets its own Memory to keep state between evaluations.
    call.Memory = &known->Memory;
    return known->Function(m_context, call);
}

// An argument that is one value or one name is what a pass over it would
// give, without the pass; the work and nesting are counted as the pass would.
QString ExpressionEvaluator::EvaluateArgument(const QString &argument,
                                              const ArgumentShortcut *shortcut)
{
    // Without a usable shortcut, or over budget, the argument goes through a full evaluation.
    if (!shortcut || shortcut->What == ArgumentShortcut::Kind::None || m_work > MaxWork)
        return EvaluateText(argument, false).Text;
    // The guard and the two work units make a shortcut argument cost what a one-token pass would,
    // so depth limits trip at the same place.
    NestingGuard guard(m_depth);
    m_work += 2;
    if (shortcut->What == ArgumentShortcut::Kind::Value)
        return shortcut->Text;
    std::optional<ExprValue> value = m_library.Variable(m_context, shortcut->Text);
    // A name that is not a variable stays as the name itself.
    return value ? std::move(value->Text) : shortcut->Text;
}

void NoteGotPast(const EvaluationContext &context, const QString &message)
{
    // Without an asking report there is nowhere to note the warning. A blank object name asked by
    // the report is noted as "Report".
    if (!context.Report)
        return;
    QString name = context.Object ? context.Object->Name() : QString();
    if (name.isEmpty() && context.AskedByReport)
        name = QStringLiteral("Report");
    context.Report->ExprWarnings.Note(name, message);
}

std::optional<double> ExpressionEvaluator::ConditionNumber(const QString &value,
                                                           const QString &separator)
{
    // Blank text counts as 0. "true" is recognised by IsTrueText, and "false" in any case counts
    // as 0.
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return 0.0;
    if (IsTrueText(trimmed))
        return 1.0;
    if (trimmed.compare("false"_L1, Qt::CaseInsensitive) == 0)
        return 0.0;
    if (separator == "."_L1)
        return ParseNumber(trimmed);
    // With a separator other than ".", any text holding "." is rejected. With ",", "3,5" gives 3.5
    // while "3.5" gives nullopt.
    if (trimmed.contains(u'.'))
        return std::nullopt;
    QString local = trimmed;
    local.replace(separator, QStringLiteral("."));
    return ParseNumber(local);
}

} // namespace expr
