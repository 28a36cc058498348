// End to end: a template from the input, run over a small fixed record set,
// formatted into pages and exported as text. Formatting stops after a few
// pages, so that a template that makes endless pages stays quick. Load,
// data and export errors are expected; crashes, hangs, overflows and runaway
// memory are findings.
#include "export/export_document.h"
#include "model/screen.h"
#include "model/trozedazi.h"
#include "platform/errors.h"
#include "platform/memory_recordset.h"
#include "templates/templatereader.h"

#include <QDate>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QVariant>
#include <cstddef>
#include <cstdint>

namespace {

constexpr int MaxPages = 6;

std::shared_ptr<MemoryRecordSet> Records()
{
    auto data = std::make_shared<MemoryRecordSet>();
    data->SetFieldDefs({{QStringLiteral("Region"), ftString, 12},
                        {QStringLiteral("Item"), ftString, 20},
                        {QStringLiteral("Qty"), ftInteger, 4},
                        {QStringLiteral("Price"), ftFloat, 8},
                        {QStringLiteral("Day"), ftDate, 0}});
    for (int i = 0; i < 7; ++i)
        data->AppendRow({QStringLiteral("Region %1").arg(i / 3), QStringLiteral("Item %1").arg(i),
                         i + 1, i * 2.5, QDate(2024, 1, 1).addDays(i * 40)});
    data->Open();
    return data;
}

// One folder per process, removed when the run ends, so that runs leave
// nothing behind in the temporary folder.
QString ScratchPath()
{
    static QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("fsc_fuzz_e2e_XXXXXX")));
    static const QString path = folder.filePath(QStringLiteral("export.txt"));
    return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    ScreenMetrics::OverrideScreenDpi(96, 96);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    TROZedazi report;
    QStringList errors;
    try {
        TemplateReader(report, &errors).LoadBytes(bytes, QStringLiteral("/fuzz/input.dtt"));
    } catch (const FscError &) {
        return 0;
    }
    // Whatever source the template names, the records are the fixed ones.
    report.SetDataSourceType(dstADO);
    report.Dataset = Records();
    report.OnAfterFormatPage = [](TROZedazi &, int page, bool &stop) {
        if (page >= MaxPages)
            stop = true;
    };
    try {
        if (report.FormatPages(100, nullptr, nullptr, nullptr))
            ExportDocument(report, ScratchPath(), ExportType::Text, ExportOptions{});
    } catch (const FscError &) {
    }
    report.Unload();
    return 0;
}
