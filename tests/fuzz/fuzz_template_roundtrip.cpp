// The text round trip (seeded with text templates): whatever loads from
// arbitrary bytes must write text that reads back without
// errors and, once written again, stays the same. (The first rewrite may
// still move toward defaults: a value the storage rules leave out, such as a
// zero band height, reads back as the default.)
#include "model/trozedazi.h"
#include "platform/errors.h"
#include "templates/componenttext.h"
#include "templates/templatereader.h"

#include <QByteArray>
#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

namespace {

// Loads the text the report writes, as a saved template would be; returns the new text.
QString Rewrite(const QString &text)
{
    TROZedazi report;
    QStringList errors;
    TemplateReader(report, &errors).LoadBytes(text.toLatin1(), QStringLiteral("/fuzz/again.dtt"));
    if (!errors.isEmpty())
        std::abort();
    return report.GetAsText();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    try {
        ComponentText::ParseAll(QString::fromLatin1(bytes));
    } catch (const FscError &) {
    }
    TROZedazi report;
    QStringList errors;
    try {
        TemplateReader(report, &errors).LoadBytes(bytes, QStringLiteral("/fuzz/input.dtt"));
    } catch (const FscError &) {
        return 0;
    }
    // Saving stamps the engine's own version, which decides what the text carries.
    report.SetEngineVersion(EngineOwnVersion);
    const QString once = Rewrite(report.GetAsText());
    if (Rewrite(once) != once)
        std::abort();
    return 0;
}
