// Reading a million rows from SQLite into a report, formatting them and
// exporting the pages as text. Reports rows per second and the peak resident
// memory of the process after the run.
#include "bench_support.h"
#include "connect/report_connection.h"
#include "export/export_document.h"
#include "model/trozedazi.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int RowCount = 1'000'000;

QTemporaryDir &Work()
{
    static QTemporaryDir dir;
    return dir;
}

// A million orders, built once per run in one transaction.
QString Database()
{
    static const QString file = [] {
        const QString path = Work().filePath(QStringLiteral("orders.sqlite"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "bench-builder");
            db.setDatabaseName(path);
            db.open();
            QSqlQuery q(db);
            q.exec("create table orders (id integer primary key, customer text, total real)");
            db.transaction();
            q.prepare("insert into orders values (?, ?, ?)");
            for (int i = 0; i < RowCount; ++i) {
                q.bindValue(0, i);
                q.bindValue(1, QStringLiteral("Customer %1").arg(i % 977));
                q.bindValue(2, (i % 100000) / 100.0);
                q.exec();
            }
            db.commit();
            db.close();
        }
        QSqlDatabase::removeDatabase("bench-builder");
        return path;
    }();
    return file;
}

// The report of the end-to-end database test, reading the orders table.
void LoadReport(TROZedazi &report)
{
    QFile file(QStringLiteral(FSC_SOURCE_DIR "/tests/data/e2e/orders_db.dtt"));
    file.open(QIODevice::ReadOnly);
    QByteArray text = file.readAll();
    const qsizetype from = text.indexOf("  DSName = ");
    const qsizetype to = text.indexOf('\n', from);
    text.replace(from, to - from, "  DSName = 'select id, customer as name, total from orders'");
    const QString copy = Work().filePath(QStringLiteral("orders.dtt"));
    QFile out(copy);
    out.open(QIODevice::WriteOnly);
    out.write(text);
    out.close();
    QStringList errors;
    report.LoadTemplate(copy, errors);
    report.SetDBName(Database());
}

void BM_ReadRows(benchmark::State &state)
{
    TROZedazi report;
    LoadReport(report);
    for (auto _ : state) {
        ConnectionHooks hooks;
        TkzDBInfoList list;
        OpenReportRecordSet(report, hooks, list);
        RecordSet &rows = *report.Dataset;
        rows.Open();
        // Every row taken in: SQLite's rows arrive from a reader thread, and
        // the record count alone need not wait for them.
        int walked = 0;
        for (rows.First(); !rows.Eof(); rows.Next())
            ++walked;
        benchmark::DoNotOptimize(walked);
        report.Dataset.reset();
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
    state.counters["peak_rss_MiB"] = PeakResidentMiB();
}
BENCHMARK(BM_ReadRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadFormatAndExportText(benchmark::State &state)
{
    const QString out = Work().filePath(QStringLiteral("orders.txt"));
    ExportOptions everyPixelAColumn;
    everyPixelAColumn.ExportHorzCellDiff = 0;
    everyPixelAColumn.ExportVertCellDiff = 0;
    for (auto _ : state) {
        TROZedazi report;
        LoadReport(report);
        ConnectionHooks hooks;
        TkzDBInfoList list;
        OpenReportRecordSet(report, hooks, list);
        report.Dataset->Open();
        report.FormatPages(100, nullptr, nullptr, nullptr);
        ExportDocument(report, out, ExportType::Text, everyPixelAColumn);
        report.Unload();
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
    state.counters["peak_rss_MiB"] = PeakResidentMiB();
    state.counters["export_MiB"] = double(QFile(out).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ReadFormatAndExportText)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
