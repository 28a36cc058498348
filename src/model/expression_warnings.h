#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// Failures that expressions met while formatting and that the run got past,
// such as an argument too deeply nested that was left blank. Each object
// tells each kind of failure once, as "Object: message"; unattended runs
// write them on standard error and the window counts them with the
// report's warnings, so that no blank in a report goes unexplained.
class ExpressionWarnings
{
public:
    void Note(const QString &objectName, const QString &message);
    const QStringList &Lines() const { return m_lines; }
    void Clear();

private:
    QStringList m_lines;
    QSet<QString> m_kinds;
};
