// Feeds arbitrary bytes to the binary template readers (seeded with binary
// templates) and to the component stream reader on its own.
#include "model/trozedazi.h"
#include "platform/errors.h"
#include "templates/componentstream.h"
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
        ComponentStream::Read(bytes);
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
