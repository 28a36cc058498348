// The report's template operations hand the work to the template reader and writer.
#include "model/trozedazi.h"
#include "templates/templatereader.h"
#include "templates/templatewriter.h"

void TROZedazi::LoadTemplate(const QString &FileName, QStringList &Errors)
{
    TemplateReader(*this, &Errors).LoadFile(FileName);
}

void TROZedazi::LoadTemplate(const QString &FileName, QStringList &Errors,
                             std::vector<TemplateProblem> &Problems)
{
    TemplateReader(*this, &Errors, &Problems).LoadFile(FileName);
}

void TROZedazi::SaveTemplate(const QString &FileName)
{
    TemplateWriter(*this).Save(FileName);
}

QString TROZedazi::GetAsText()
{
    return TemplateWriter(*this).Text();
}
