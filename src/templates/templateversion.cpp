/*
 * Turns template version text into four numbers and back, and judges whether a version may be
 * loaded. Text templates give their version through FromHeader or FromText, binary ones through
 * FromNumber; Parse hands the text to the report's parser, and ToNumber, UsesComponentStream and
 * AbortMessage work on the resulting numbers. No function keeps state between calls.
 */
#include "templates/templateversion.h"

#include "model/trozedazi.h"
#include "platform/errors.h"

#include <QRegularExpression>
#include <QStringTokenizer>

namespace TemplateVersion {

QString FromHeader(const QString &text)
{
    bool inSection = false;
    // Line by line in place: a list of every line would cost as much as the text.
    for (QStringView line : qTokenize(text, QLatin1Char('\n'))) {
        line = line.trimmed();
        // A bracketed line starts a section, and any other section name turns inSection off again,
        // so a ReportVersion key outside "Report Template" is passed over.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inSection = line.mid(1, line.size() - 2)
                            .trimmed()
                            .compare(QLatin1String("Report Template"), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        if (line.left(eq).trimmed().compare(QLatin1String("ReportVersion"), Qt::CaseInsensitive) !=
            0)
            continue;
        QString value = line.mid(eq + 1).trimmed().toString();
        if (value.size() == 2)
            value = QStringLiteral("1.%1.%2").arg(value[0]).arg(value[1]);
        return value;
    }
    return {};
}

QString FromText(const QString &text)
{
    const qsizetype at = text.indexOf(QLatin1String("EngineVersion"), 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    // 13 is the length of "EngineVersion", so pos starts just after the word; only spaces and tabs
    // may stand between it and the "=".
    qsizetype pos = at + 13;
    while (pos < text.size() && (text[pos] == QLatin1Char(' ') || text[pos] == QLatin1Char('\t')))
        ++pos;
    if (pos >= text.size() || text[pos] != QLatin1Char('='))
        return {};
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), pos);
    if (lineEnd < 0)
        return {};
    QString value = text.mid(pos + 1, lineEnd - pos - 1).trimmed();
    if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) &&
        value.endsWith(QLatin1Char('\'')))
        value = value.mid(1, value.size() - 2);
    return value;
}

QString FromNumber(int32_t number)
{
    QString digits = QString::number(number);
    if (digits.size() >= 8 || number > 99999)
        throw EngineError(KzrText::InvalidFileStructure);
    digits.insert(1, QLatin1Char('.'));
    if (number < 1000)
        return QStringLiteral("1.") + digits;
    digits.insert(3, QLatin1Char('.'));
    digits.insert(5, QLatin1Char('.'));
    return digits;
}

int32_t ToNumber(const Numbers &version)
{
    // {1,5,0,1} gives 1501; a part above 9 spills into the next digit, so {1,4,10,0} also gives
    // 1500.
    return version[0] * 1000 + version[1] * 100 + version[2] * 10 + version[3];
}

Numbers Parse(const QString &version)
{
    return TROZedazi::ParseEngineVersion(version);
}

bool UsesComponentStream(const Numbers &version)
{
    // {1,5,0,0} and {2,0,0,0} pass; {1,4,9,9} does not.
    return version[0] > 1 || (version[0] == 1 && version[1] > 4);
}

QString AbortMessage(const Numbers &version, const QString &versionText)
{
    const int32_t major = version[0];
    // For example {1,3,0,0} and {1,4,0,1} are unknown, while {1,4,2,0} goes on to the comparison
    // with the engine's own version.
    if (major < 1 || major > 90 || (major == 1 && (version[1] < 4 || version[3] > 0)))
        return QStringLiteral("Abort: Report version is unknown");
    const Numbers own = Parse(EngineOwnVersion);
    // std::array compares part by part from the major number, so {1,5,0,0} is above {1,4,9,9}.
    if (version > own)
        return QStringLiteral("Abort: Report Version = ") + versionText;
    return {};
}

} // namespace TemplateVersion
