// The per-text half of the evaluator: tokenizing with a cache, the word
// lists of the language, the substitution walk and the argument collector,
// and the plans that keep what these give for a text between evaluations.
#include "expr/text_plans.h"

#include "templates/kzparser.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>

using namespace Qt::Literals::StringLiterals;

namespace expr {

namespace {

constexpr qsizetype MaxCachedTextLength = 512;
constexpr int MaxCachedTexts = 4096;

const QSet<QString> &FunctionNames()
{
    static const QSet<QString> names = [] {
        QSet<QString> s;
        for (const char *n : {"INT",
                              "ABS",
                              "FRAC",
                              "SQRT",
                              "ROUND",
                              "POWER",
                              "EXP",
                              "LN",
                              "COS",
                              "SIN",
                              "TAN",
                              "ATAN",
                              "FORMATDATETIME",
                              "NUMTOWORDS",
                              "ORDINALNUMBER",
                              "FILECREATED",
                              "FILELASTMODIFIED",
                              "FILELASTACCESSED",
                              "FILESIZE",
                              "EXTRACTFILENAME",
                              "EXTRACTFILEEXT",
                              "EXTRACTFILEDIR",
                              "EXTRACTFILEPATH",
                              "POS",
                              "SUBSTR",
                              "SUBSTRCOUNT",
                              "REPLACE",
                              "STR",
                              "UPPER",
                              "LOWER",
                              "CAPITALIZE",
                              "PRETTY",
                              "CONCAT",
                              "LENGTH",
                              "TRIM",
                              "TRIMLEFT",
                              "TRIMRIGHT",
                              "UNQUOTE",
                              "FIELDVAL",
                              "PARAMVAL",
                              "ISNULL",
                              "FIELDEXISTS",
                              "NVL",
                              "IIF",
                              "QUERYRES",
                              "COMPAREDATETIME",
                              "ADDDATETIME",
                              "DATETIMEDIFF",
                              "MIN",
                              "MAX",
                              "SUM",
                              "AVERAGE",
                              "COUNT",
                              "MINEX",
                              "MAXEX",
                              "SUMEX",
                              "AVERAGEEX",
                              "COUNTEX"})
            s.insert(QString::fromLatin1(n));
        return s;
    }();
    return names;
}

bool IsRecordDependent(const QString &word)
{
    return IsConditionalAggregate(word) || word == "FIELDVAL"_L1 || word == "PARAMVAL"_L1 ||
           word == "ISNULL"_L1 || word == "QUERYRES"_L1;
}

} // namespace

bool IsFunctionName(const QString &word)
{
    return FunctionNames().contains(word);
}

bool NamesFunction(const Entry &e)
{
    return (e.Word & wordScanned) ? (e.Word & wordFunction) != 0 : IsFunctionName(e.Text);
}

bool IsOperatorWord(const QString &word)
{
    return word == "MOD"_L1 || word == "DIV"_L1 || word == "NOT"_L1 || word == "AND"_L1 ||
           word == "OR"_L1 || word == "XOR"_L1;
}

bool IsConditionalAggregate(const QString &word)
{
    return word == "MINEX"_L1 || word == "MAXEX"_L1 || word == "SUMEX"_L1 ||
           word == "AVERAGEEX"_L1 || word == "COUNTEX"_L1;
}

ArgumentStyle StyleOf(const QString &name)
{
    static const QSet<QString> separate = {
        "POS",    "POWER",      "ADDDATETIME", "COMPAREDATETIME", "DATETIMEDIFF", "FORMATDATETIME",
        "NVL",    "NUMTOWORDS", "SUBSTRCOUNT", "CONCAT",          "SUBSTR",       "IIF",
        "REPLACE"};
    if (IsConditionalAggregate(name))
        return ArgumentStyle::Raw;
    return separate.contains(name) ? ArgumentStyle::Separate : ArgumentStyle::Single;
}

// Asked of nearly every value in every pass: the length rules most texts
// out before any comparison.
bool IsTrueText(const QString &t)
{
    return t.size() == 4 && t.compare("true"_L1, Qt::CaseInsensitive) == 0;
}

bool IsBoolText(const QString &t)
{
    return IsTrueText(t) || (t.size() == 5 && t.compare("false"_L1, Qt::CaseInsensitive) == 0);
}

bool IsQuoted(const QString &t)
{
    return t.size() >= 2 && t.startsWith(u'\'') && t.endsWith(u'\'');
}

namespace {

bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

bool FuseAtJoin(const QString &collected, const QString &piece)
{
    return !collected.isEmpty() && !piece.isEmpty() && IsWordChar(collected.back()) &&
           IsWordChar(piece.front());
}

unsigned WordFlags(const Entry &e)
{
    if (e.Kind != kindSymbol)
        return 0;
    unsigned flags = wordScanned;
    if (IsFunctionName(e.Text))
        flags |= wordFunction;
    if (IsOperatorWord(e.Text))
        flags |= wordOperator;
    if (IsConditionalAggregate(e.Text))
        flags |= wordConditionalAggregate;
    if (IsRecordDependent(e.Text))
        flags |= wordRecordDependent;
    return flags;
}

bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool IsPlainTextChar(QChar c)
{
    switch (c.unicode()) {
    case u' ':
    case u'.':
    case u'-':
    case u'*':
    case u'/':
    case u'+':
    case u'(':
    case u')':
    case u',':
    case u'<':
    case u'>':
    case u'=':
        return true;
    default:
        return IsAsciiDigit(c);
    }
}

// The kind of one blank-free word of a plain text as the tokenizer reads it:
// digits (an integer), digits "." digits (a float), a lone "-" (the
// tokenizer takes it for the start of a number) or a one-character operator.
std::optional<int> PlainKind(QStringView word)
{
    if (word.size() == 1) {
        const char16_t c = word.front().unicode();
        if (c != u'.' && c != u'-' && c != u' ' && IsPlainTextChar(word.front()) &&
            !IsAsciiDigit(word.front()))
            return int(c);
    }
    if (word == u"-")
        return int(kindInteger);
    int digits = 0;
    int dots = 0;
    bool digitAfterDot = false;
    for (const QChar c : word) {
        if (IsAsciiDigit(c)) {
            ++digits;
            digitAfterDot = dots > 0;
        } else if (c == u'.' && digits > 0 && dots == 0) {
            ++dots;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0 || (dots > 0 && !digitAfterDot))
        return std::nullopt;
    return dots > 0 ? int(kindFloat) : int(kindInteger);
}

constexpr qsizetype MaxPlainLength = 256;

// Between passes a text comes back with the record's numbers in it ("5 *
// 0.25"), and call arguments are often one number: new texts for every
// record. Such plain texts are split here exactly as the tokenizer would
// split them, so they cost no tokenizer run and do not crowd the cache.
bool SplitPlainText(const QString &text, Entries &entries)
{
    if (text.isEmpty() || text.size() > MaxPlainLength)
        return false;
    qsizetype blanks = 0;
    for (const QChar c : text) {
        if (!IsPlainTextChar(c))
            return false;
        blanks += c == u' ';
    }
    entries.clear();
    entries.reserve(static_cast<size_t>(blanks) + 1);
    const QStringView all(text);
    for (qsizetype start = 0; start < all.size();) {
        qsizetype end = all.indexOf(u' ', start);
        if (end < 0)
            end = all.size();
        if (end > start) {
            const QStringView word = all.sliced(start, end - start);
            const std::optional<int> kind = PlainKind(word);
            if (!kind)
                return false;
            entries.push_back({word.toString(), *kind});
        }
        start = end + 1;
    }
    return !entries.empty();
}

// The parts between the breaks put in at the given positions.
QStringList SplitAtBreaks(const QString &collected, const std::vector<qsizetype> &breaks)
{
    QStringList parts;
    parts.reserve(static_cast<qsizetype>(breaks.size()) + 1);
    qsizetype start = 0;
    for (const qsizetype at : breaks) {
        parts.append(collected.sliced(start, at - start));
        start = at + ParamBreak.size();
    }
    parts.append(collected.sliced(start));
    return parts;
}

Entries Tokenized(const QString &text)
{
    Entries entries;
    const TokenList list = BuildTokenList(text);
    entries.reserve(list.size());
    for (const TokenListEntry &e : list) {
        entries.push_back({e.Text, e.Kind});
        entries.back().Word = WordFlags(entries.back());
    }
    return entries;
}

ArgumentShortcut ShortcutOf(const QString &argument)
{
    // Texts with "(" may be answered from the evaluator's memo of nested
    // calls, which counts work differently; empty texts go through a pass.
    if (argument.isEmpty() || argument.contains(u'('))
        return {};
    Entries tokens;
    if (!SplitPlainText(argument, tokens))
        tokens = Tokenized(argument);
    if (tokens.size() != 1)
        return {};
    const Entry &only = tokens.front();
    if (only.Kind != kindSymbol || (only.Word & (wordFunction | wordOperator)))
        return {ArgumentShortcut::Kind::Value, only.Text};
    return {ArgumentShortcut::Kind::Name, only.Text};
}

CallPlan PlanCall(const Entries &in, size_t i)
{
    CallPlan plan;
    const ArgumentStyle style = StyleOf(in[i].Text);
    static_cast<CollectedCall &>(plan) = CollectArguments(in, i, style);
    plan.Known = true;
    plan.Style = style;
    if (style == ArgumentStyle::Single)
        plan.Shortcuts.push_back(ShortcutOf(plan.Collected));
    else if (style == ArgumentStyle::Separate)
        for (const QString &argument : std::as_const(plan.RawArguments))
            plan.Shortcuts.push_back(ShortcutOf(argument));
    return plan;
}

void Derive(TextPlan &plan)
{
    plan.Substituted =
        SubstituteTokens(plan.Tokens, plan.RecordDependent, [&plan](size_t index, const Entry &) {
            plan.Names.push_back(index);
            return std::optional<ExprValue>();
        });
    const Entries &in = plan.Substituted;
    plan.Calls.resize(in.size());
    for (size_t i = 0; i + 1 < in.size(); ++i) {
        if (in[i].Kind == kindSymbol && in[i + 1].Kind == '(' && NamesFunction(in[i]))
            plan.Calls[i] = PlanCall(in, i);
    }
    plan.Derived = true;
}

// The plan of a text, made on its first use. A report evaluates the same few
// text objects for every record: their texts are found again by where their
// characters lie before any hashing. A text that owns its characters cannot
// have them changed while it is held here, so the same place means the same
// text.
const std::shared_ptr<TextPlan> &PlanOf(const QString &text)
{
    struct Recent
    {
        QString Text;
        std::shared_ptr<TextPlan> Plan;
    };
    thread_local std::array<Recent, 8> recent;
    thread_local size_t nextRecent = 0;
    const bool holdable = text.data_ptr().isMutable();
    if (holdable) {
        for (const Recent &r : recent)
            if (r.Text.constData() == text.constData() && r.Text.size() == text.size())
                return r.Plan;
    }
    thread_local QHash<QString, std::shared_ptr<TextPlan>> cache;
    auto it = cache.find(text);
    if (it == cache.end()) {
        if (cache.size() >= MaxCachedTexts)
            cache.clear();
        auto fresh = std::make_shared<TextPlan>();
        fresh->Tokens = Tokenized(text);
        it = cache.insert(text, std::move(fresh));
    }
    if (!holdable)
        return *it;
    Recent &slot = recent[nextRecent];
    nextRecent = (nextRecent + 1) % recent.size();
    slot = {text, *it};
    return slot.Plan;
}

} // namespace

const Entries &TokensOf(const QString &text, Entries &scratch, std::shared_ptr<TextPlan> *plan)
{
    if (SplitPlainText(text, scratch))
        return scratch;
    if (text.size() > MaxCachedTextLength) {
        scratch = Tokenized(text);
        return scratch;
    }
    const std::shared_ptr<TextPlan> &found = PlanOf(text);
    if (!found->Derived && ++found->Uses >= 2)
        Derive(*found);
    if (plan)
        *plan = found;
    return found->Tokens;
}

bool SplitsBackTheSame(const Entries &entries, qsizetype joinedLength)
{
    if (entries.empty() || joinedLength > MaxPlainLength)
        return false;
    return std::all_of(entries.begin(), entries.end(), [](const Entry &e) {
        return PlainKind(e.Text) == e.Kind; // no kind for empty or blank texts
    });
}

int TokenCountOf(const QString &text)
{
    Entries scratch;
    return static_cast<int>(TokensOf(text, scratch).size());
}

Entries SubstituteTokens(const Entries &tokens, int &recordDependent, const AskVariable &ask)
{
    Entries out;
    out.reserve(tokens.size());
    bool inAggregate = false;
    bool inCondition = false;
    int depth = 0;
    for (size_t index = 0; index < tokens.size(); ++index) {
        const Entry &t = tokens[index];
        if (!inAggregate) {
            if (t.Word & wordConditionalAggregate) {
                inAggregate = true;
                depth = 0;
            }
        } else {
            if (t.Kind == '(') {
                ++depth;
            } else if (t.Kind == ')') {
                if (inCondition)
                    --depth;
            } else if (t.Kind == ',' && depth == 1 && !inCondition) {
                inCondition = true;
            }
            if (inCondition && depth == 0)
                inAggregate = inCondition = false;
        }
        if (t.Word & wordRecordDependent)
            ++recordDependent;
        // A conditional aggregate's condition is evaluated per record later.
        if (inCondition || t.Kind != kindSymbol || (t.Word & (wordFunction | wordOperator))) {
            out.push_back(t);
            continue;
        }
        if (std::optional<ExprValue> value = ask(index, t)) {
            out.push_back({std::move(value->Text), value->Kind});
            continue;
        }
        out.push_back({t.Text, kindString});
    }
    return out;
}

CollectedCall CollectArguments(const Entries &in, size_t i, ArgumentStyle style)
{
    CollectedCall call;
    const bool splitAtCommas = style != ArgumentStyle::Single;
    size_t j = i + 2;
    int depth = 0;
    bool first = true;
    // Where the breaks went in; only an argument holding "<" could hold
    // break text of its own and need the general split.
    std::vector<qsizetype> breaks;
    bool breakLookalike = false;
    for (; j < in.size(); ++j, ++call.Work) {
        const Entry &t = in[j];
        if (t.Kind == '(') {
            ++depth;
        } else if (t.Kind == ')') {
            if (depth == 0) {
                ++j;
                break;
            }
            --depth;
        } else if (t.Kind == ',' && depth == 0 && splitAtCommas) {
            breaks.push_back(call.Collected.size());
            call.Collected += ParamBreak;
            first = false;
            continue;
        }
        // Bare True and False stay Boolean words: IIF(c, TRUE, FALSE) must give
        // TRUE, which a script can assign to VISIBLE; only the quoted words
        // are meant to stay texts.
        const bool quote = !first && IsString(t) && !IsQuoted(t.Text) && !IsBoolText(t.Text);
        const QString piece = quote ? u'\'' + t.Text + u'\'' : t.Text;
        // Joined without blanks, "x MOD 2" would read back as "xMOD2".
        if (FuseAtJoin(call.Collected, piece))
            call.Collected += u' ';
        call.Collected += piece;
        breakLookalike = breakLookalike || piece.contains(u'<');
        first = false;
    }
    call.Next = j;

    if (!splitAtCommas)
        call.RawArguments = QStringList{call.Collected};
    else if (breakLookalike)
        call.RawArguments = call.Collected.split(ParamBreak);
    else
        call.RawArguments = SplitAtBreaks(call.Collected, breaks);
    return call;
}

} // namespace expr
