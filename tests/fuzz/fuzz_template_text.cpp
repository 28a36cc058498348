// Feeds arbitrary bytes to the component text parser and the template loader
// (seeded with text templates), then writes whatever loaded back as text.
// Loading alone keeps this target fast; fuzz_template_roundtrip checks that
// the written text reads back the same.
#include "model/trozedazi.h"
#include "platform/errors.h"
#include "templates/componenttext.h"
#include "templates/templatereader.h"

#include <QByteArray>
#include <QGuiApplication>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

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
    report.GetAsText();
    return 0;
}
