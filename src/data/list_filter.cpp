/*
 * Checks, rewrites and sorts list-kind filters and sort orders. FilterTokens runs the text through
 * TKZParser, and RewriteListFilter rebuilds it token by token, asking the caller's fieldExists
 * which tokens are fields. SortListLines accepts only the ListItem field.
 */
#include "data/list_filter.h"

#include "data/data_errors.h"
#include "templates/kzparser.h"

#include <algorithm>

bool ContainsFieldName(const QString &text, const QStringList &fieldNames)
{
    const QString upper = text.trimmed().toUpper();
    // A substring test, so the field "ID" is found in "WIDTH > 3"; empty names never match.
    return std::any_of(fieldNames.begin(), fieldNames.end(), [&upper](const QString &name) {
        return !name.isEmpty() && upper.contains(name.toUpper());
    });
}

namespace {

// The tokens as written, comments dropped. The text goes to the tokenizer as
// UTF-8 so that no character is lost to the code page.
QStringList FilterTokens(const QString &text)
{
    QStringList tokens;
    try {
        TKZParser parser(QByteArray("\xEF\xBB\xBF") + text.toUtf8());
        // Comment tokens are dropped; every other token is kept as written.
        for (int token = parser.Token(); token != tokenEnd; token = parser.NextToken())
            if (token != tokenComment)
                tokens << parser.TokenString();
    } catch (const KZParserError &) {
        // A cut-off condition could keep records it should not.
        throw EngineError(DataText::InvalidFilterCondition);
    }
    return tokens;
}

bool IsOperatorWord(const QString &token)
{
    static const QStringList words = {"MOD", "DIV", "NOT", "AND", "OR", "XOR"};
    return words.contains(token.toUpper());
}

} // namespace

QString RewriteListFilter(const QString &text,
                          const std::function<bool(const QString &)> &fieldExists)
{
    const QStringList tokens = FilterTokens(text);
    QString result;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        QString token = tokens[i];
        if (IsOperatorWord(token)) {
            token = token.toUpper();
        } else if (fieldExists(token)) {
            // A name already written as FIELDVAL ( name is left alone; the test needs the exact
            // upper-case token FIELDVAL. If the tokens are price, >, 3, and, qty, and both names
            // are fields, the result is "FIELDVAL(price) > 3 AND FIELDVAL(qty) ".
            const bool wrapped = i >= 2 && tokens[i - 1] == QLatin1String("(") &&
                                 tokens[i - 2] == QLatin1String("FIELDVAL");
            if (!wrapped)
                token = QStringLiteral("FIELDVAL(") + token + u')';
        }
        result += token + u' ';
    }
    return result;
}

void SortListLines(QStringList &lines, const QString &sortOrder)
{
    const QString order = sortOrder.trimmed().toUpper();
    const bool descending =
        order.endsWith(QLatin1String(" DESC")) || order.endsWith(QLatin1String(" DESCENDING"));
    const qsizetype blank = order.indexOf(u' ');
    const QString field = blank < 0 ? order : order.left(blank).trimmed();
    // Only the first word must be LISTITEM; the lines are sorted stably without case and reversed
    // as a whole for descending.
    if (field != QLatin1String("LISTITEM"))
        throw EngineError(DataText::InvalidSortOrder);
    std::stable_sort(lines.begin(), lines.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    if (descending)
        std::reverse(lines.begin(), lines.end());
}
