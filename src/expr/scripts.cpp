// The per-draw step of every band and object while pages are formatted: the
// highlight condition and the OnPrint script.
#include "expr/scripts.h"

#include "expr/function_library.h"
#include "expr/functions_format.h"
#include "model/engine_state.h"
#include "model/printable.h"
#include "model/trozedazi.h"
#include "platform/rounding.h"
#include "templates/kzparser.h"

namespace Scripts {
namespace {

bool OpensWord(QChar c)
{
    return c == u' ' || c == u'(' || c == u'*' || c == u'+' || c == u'-' || c == u'/';
}

bool ClosesWord(QChar c)
{
    return c == u' ' || c == u')' || c == u'*' || c == u'+' || c == u'-' || c == u'/';
}

} // namespace

// Scans left to right and replaces a script word only when a boundary character (or the start)
// comes before it and a boundary character (or the end) comes after it; any other character is
// copied as it is. With Left 10, Top 20 and a width of 100, "LEFT+WIDTH" becomes "10+100", while
// "XLEFT" and "LEFTX" stay unchanged. The match is case-sensitive, so "left" is never replaced.
// VISIBLE always becomes True, whatever the current visibility is.
QString SubstituteGeometry(const QString &expression, const TRect &rect)
{
    const int left = rect.Left;
    const int top = rect.Top;
    const struct
    {
        QString word;
        QString value;
    } words[] = {
        {QStringLiteral("LEFT"), QString::number(left)},
        {QStringLiteral("TOP"), QString::number(top)},
        {QStringLiteral("WIDTH"), QString::number(rect.Width())},
        {QStringLiteral("HEIGHT"), QString::number(rect.Height())},
        {QStringLiteral("VISIBLE"), QStringLiteral("True")},
    };
    QString out;
    qsizetype i = 0;
    while (i < expression.size()) {
        bool replaced = false;
        const bool boundaryBefore = i == 0 || OpensWord(expression[i - 1]);
        if (boundaryBefore) {
            for (const auto &w : words) {
                const qsizetype end = i + w.word.size();
                // The first word in the table that fits wins, and the scan then resumes after it,
                // so a replaced value is never scanned again.
                if (QStringView(expression).mid(i).startsWith(w.word) &&
                    (end == expression.size() || ClosesWord(expression[end]))) {
                    out += w.value;
                    i = end;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out += expression[i++];
    }
    return out;
}

std::optional<Target> TargetOf(const QString &word)
{
    if (word == QStringLiteral("LEFT"))
        return Target::Left;
    if (word == QStringLiteral("TOP"))
        return Target::Top;
    if (word == QStringLiteral("WIDTH"))
        return Target::Width;
    if (word == QStringLiteral("HEIGHT"))
        return Target::Height;
    if (word == QStringLiteral("VISIBLE"))
        return Target::Visible;
    return std::nullopt;
}

bool Apply(Target target, const QString &value, TRect &rect, bool &visible)
{
    // Only the text TRUE, in any case, shows the object. Any other value hides it, including "
    // TRUE" with blanks, because the value is not trimmed.
    if (target == Target::Visible) {
        visible = value.toUpper() == QStringLiteral("TRUE");
        return true;
    }
    // The value comes back in the user's number format.
    auto number = expr::ParseNumber(value);
    // A value that the expression parser cannot read as a number gets a second try as
    // locale-formatted text with its blanks trimmed.
    if (!number)
        number = KzFormat::LocaleTextToFloat(value.trimmed());
    if (!number)
        return false;
    const int n = RoundHalfEven(*number);
    switch (target) {
    case Target::Left:
        // LEFT and TOP shift the rectangle by the difference from the current edge, so its size
        // stays the same. For example, Left 10 with n 30 shifts it by 20.
        rect = rect.Offset(n - rect.Left, 0);
        break;
    case Target::Top:
        rect = rect.Offset(0, n - rect.Top);
        break;
    case Target::Width:
        // WIDTH and HEIGHT keep the left or top edge and move the opposite edge.
        rect.Right = rect.Left + n;
        break;
    case Target::Height:
        rect.Bottom = rect.Top + n;
        break;
    case Target::Visible:
        break;
    }
    return true;
}

} // namespace Scripts

// The highlight is cleared on every call, so it is reset even when the steps below are skipped.
// Outside formatting, nothing runs. In the design state, the highlight, OnDraw and the script are
// all skipped. They run in this order: highlight condition, OnDraw, OnPrint.
void TKZPrintable::Prepare(TRect &OutRect, bool &AVisible)
{
    SetIsHighlighted(false);
    if (!FormattingInProgress())
        return;
    const bool designing = ObjectState() == osDesign;
    if (!HighlightCondition().isEmpty() && !designing && OwnReport())
        SetIsHighlighted(OwnReport()->ParseCondition(HighlightCondition(), this) > 0);
    if (OnDraw && !designing)
        OnDraw(*this);
    if (!OnPrint().isEmpty() && !designing)
        OnPrintEvent(OutRect, AVisible);
}

// Statements run in order, and each one sees R as the earlier statements left it. In "LEFT := LEFT
// + 5; WIDTH := WIDTH * 2", the second statement reads the already moved rectangle. The first
// statement with no ":=", an unknown target or a non-numeric value ends the script, and the
// changes made before it stay.
void TKZPrintable::OnPrintEvent(TRect &R, bool &AVisible)
{
    TROZedazi *report = OwnReport();
    if (!report)
        return;
    for (const QString &statement : SplitStatements(OnPrint().trimmed())) {
        const qsizetype assign = statement.indexOf(QStringLiteral(":="));
        if (assign < 0)
            return;
        const auto target = Scripts::TargetOf(statement.left(assign).trimmed());
        if (!target)
            return;
        const QString expression =
            Scripts::SubstituteGeometry(statement.mid(assign + 2).trimmed(), R);
        // Every statement is evaluated at report level.
        const QString value = report->ExpressionValue(ctReport, expression, this);
        if (!Scripts::Apply(*target, value, R, AVisible))
            return;
    }
}
