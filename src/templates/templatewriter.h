#pragma once

#include <QByteArray>
#include <QString>

class TROZedazi;

// Writes a report as a template: the report block, the objects on the page
// itself, then each band followed by its objects, each holding only what the
// storage rules let through.
class TemplateWriter
{
public:
    explicit TemplateWriter(TROZedazi &report);

    // The text form, as SaveTemplate writes it when Format is not "Binary".
    QString Text() const;
    // The binary component-stream form, numbered with the report's version.
    QByteArray Binary() const;
    // Replaces the file with the form the report's Format names; the report
    // takes the engine's own version first.
    void Save(const QString &fileName);

private:
    TROZedazi &m_report;
};
