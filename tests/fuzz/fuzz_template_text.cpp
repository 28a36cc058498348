// Feeds arbitrary bytes to the component text parser and the template loader
// (seeded with text templates). It only loads, which keeps it fast:
// fuzz_template_roundtrip writes the same inputs back as text and checks that
// they read back the same.
#include "model/properties.h"
#include "model/trozedazi.h"
#include "platform/errors.h"
#include "templates/componenttext.h"
#include "templates/templatereader.h"

#include <QByteArray>
#include <QGuiApplication>
#include <cstdint>

// A smaller quarantine than the default 256 MB: a freed block is still held
// back for the next 64 MB of frees, which spans a score of inputs even at the
// largest size (loading 64 KB of template allocates a few megabytes), so a
// use after free within an input or from one input into the next is still
// caught; the default only spreads the same work over four times as many
// fresh pages, each one a page fault.
extern "C" const char *__asan_default_options()
{
    return "quarantine_size_mb=64";
}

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
        ComponentText::ParseAll(QString::fromLatin1(bytes), &SharedName);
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
