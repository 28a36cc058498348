// The report's entry points into the expression language: the report hands
// each evaluation to an ExpressionEvaluator with the asking object as context.
#include "expr/evaluator.h"
#include "expr/functions_format.h"
#include "model/printables.h"
#include "model/trozedazi.h"

QString expr::FailurePrefix(const TROZedazi &report, const TKZComponent *component)
{
    if (!component)
        return {};
    QString name = component->Name();
    if (component == &report && name.isEmpty())
        name = QStringLiteral("Report.Grouping Expression");
    return name + QStringLiteral(":\r\n");
}

namespace {

QString UserDecimalSeparator()
{
    return QString(FormatSettings().DecimalSeparator);
}

// The evaluator starts out with "."; only another separator is handed over,
// which spares a text per evaluation in the usual case.
void UseUserDecimalSeparator(expr::ExpressionEvaluator &evaluator)
{
    const QChar separator = FormatSettings().DecimalSeparator;
    if (separator != u'.')
        evaluator.SetDecimalSeparator(QString(separator));
}

} // namespace

QString TROZedazi::ExpressionValue(int CalcType, const QString &sExpression,
                                   TKZComponent *Component)
{
    expr::EvaluationContext context;
    context.Report = this;
    context.CalcType = CalcType;
    context.Object = dynamic_cast<TKZPrintable *>(Component);
    context.AskedByReport = Component == this;
    expr::ExpressionEvaluator evaluator(context);
    UseUserDecimalSeparator(evaluator);
    try {
        return evaluator.ExpressionValue(sExpression);
    } catch (const expr::ExpressionFailure &failure) {
        RaiseDataError(expr::FailurePrefix(*this, Component) + failure.message());
    }
}

double TROZedazi::ParseCondition(const QString &Condition, TKZComponent *Component)
{
    const auto *expression = dynamic_cast<const TKZExpression *>(Component);
    const QString value =
        ExpressionValue(expression ? expression->CalcType() : 0, Condition, Component);
    const auto number = expr::ExpressionEvaluator::ConditionNumber(value, UserDecimalSeparator());
    if (!number)
        RaiseDataError(expr::FailurePrefix(*this, Component) +
                       QStringLiteral("'%1' is not a valid floating point value").arg(value));
    return *number;
}
