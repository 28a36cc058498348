// Feeds arbitrary bytes to the component text parser and the template loader
// (seeded with text templates). It only loads, which keeps it fast:
// fuzz_template_roundtrip writes the same inputs back as text and checks that
// they read back the same.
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
    }
    return 0;
}
