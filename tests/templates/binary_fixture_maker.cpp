// Makes the binary copies of our text templates that sit beside them in
// tests/data/templates, and the fuzzers' seed corpora. Run it after changing
// a text template or the writer:
//   build/tests/templates/templates_test --gtest_also_run_disabled_tests
//       --gtest_filter='BinaryFixtures.DISABLED_Write'   (on one line)
#include "model/trozedazi.h"
#include "template_helpers.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

const char *const BinaryCopies[] = {"grouped_totals", "pictures_shapes", "legacy_colours"};

TEST(BinaryFixtures, DISABLED_Write)
{
    const QDir templates(QStringLiteral(TEST_DATA_DIR "/templates"));
    const QDir corpus(QStringLiteral(FSC_SOURCE_DIR "/tests/fuzz/corpus"));
    corpus.mkpath(QStringLiteral("template_text"));
    corpus.mkpath(QStringLiteral("template_binary"));
    for (const char *name : BinaryCopies) {
        TROZedazi report;
        ASSERT_TRUE(
            LoadInto(report, templates.filePath(QLatin1String(name) + QStringLiteral(".dtt")))
                .isEmpty());
        report.SetFormat(QStringLiteral("Binary"));
        report.SaveTemplate(
            templates.filePath(QLatin1String(name) + QStringLiteral(".binary.dtt")));
    }
    for (const QString &file : templates.entryList({QStringLiteral("*.dtt")}, QDir::Files)) {
        QFile source(templates.filePath(file));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        const bool text = bytes.startsWith("object") || bytes.startsWith("[");
        QFile seed(corpus.filePath(
            (text ? QStringLiteral("template_text/") : QStringLiteral("template_binary/")) + file));
        ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
        seed.write(bytes);
    }
}

} // namespace
