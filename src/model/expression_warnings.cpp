#include "model/expression_warnings.h"

#include <QRegularExpression>

namespace {

// More would only bury the first ones, which tell the story.
constexpr qsizetype MaxLines = 200;

// The kind of a failure: its message without the quoted values and numbers
// that change from record to record.
QString KindOf(const QString &objectName, const QString &message)
{
    static const QRegularExpression values(QStringLiteral("'[^']*'|\"[^\"]*\"|[0-9]+"));
    return objectName + u'\n' + QString(message).replace(values, QString());
}

} // namespace

void ExpressionWarnings::Note(const QString &objectName, const QString &message)
{
    if (m_lines.size() >= MaxLines)
        return;
    const QString kind = KindOf(objectName, message);
    if (m_kinds.contains(kind))
        return;
    m_kinds.insert(kind);
    QString text = message.simplified();
    m_lines << (objectName.isEmpty() ? text : objectName + QStringLiteral(": ") + text);
}

void ExpressionWarnings::Clear()
{
    m_lines.clear();
    m_kinds.clear();
}
