// Read rates of the folder readers: delimited text with guessed and with
// schema-typed columns, and dBASE tables with a memo file.
#include "connect/dbase_reader.h"
#include "connect/jet_text_reader.h"

#include <QtEndian>
#include <benchmark/benchmark.h>

namespace {

QByteArray SalesCsv(int rows)
{
    QByteArray bytes = "Id,Customer,Amount,Day,Note\r\n";
    for (int i = 0; i < rows; ++i)
        bytes += QByteArray::number(i) + ",Customer " + QByteArray::number(i % 500) + ',' +
                 QByteArray::number(i * 0.25) + ",2024-" + QByteArray::number(1 + i % 12) + '-' +
                 QByteArray::number(1 + i % 28) + ",\"note, " + QByteArray::number(i) + "\"\r\n";
    return bytes;
}

void BM_TextGuessedTypes(benchmark::State &state)
{
    const QByteArray bytes = SalesCsv(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(JetTextReader::Parse(bytes, TextFormat()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_TextGuessedTypes)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_TextSchemaTypes(benchmark::State &state)
{
    const QByteArray bytes = SalesCsv(static_cast<int>(state.range(0)));
    TextFormat format;
    format.Columns = {{"Id", ftInteger, 0},
                      {"Customer", ftString, 30},
                      {"Amount", ftFloat, 0},
                      {"Day", ftDateTime, 0},
                      {"Note", ftString, 40}};
    format.DateTimeFormat = QStringLiteral("yyyy-m-d");
    for (auto _ : state)
        benchmark::DoNotOptimize(JetTextReader::Parse(bytes, format));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_TextSchemaTypes)->Arg(100000)->Unit(benchmark::kMillisecond);

// A dBASE III table (number, character, date, logical, memo) and its memo
// file with one block per ten records.
std::pair<QByteArray, QByteArray> SalesDbase(int rows)
{
    struct Field
    {
        const char *name;
        char type;
        int length;
        int decimals;
    };
    const Field fields[] = {{"ID", 'N', 8, 0},  {"CUSTOMER", 'C', 20, 0}, {"AMOUNT", 'N', 12, 2},
                            {"DAY", 'D', 8, 0}, {"PAID", 'L', 1, 0},      {"NOTE", 'M', 10, 0}};
    const int recordLength = 1 + 8 + 20 + 12 + 8 + 1 + 10;
    QByteArray table(32, '\0');
    table[0] = char(0x83);
    table[29] = 0x03;
    qToLittleEndian<quint32>(quint32(rows), table.data() + 4);
    qToLittleEndian<quint16>(quint16(32 + 32 * 6 + 1), table.data() + 8);
    qToLittleEndian<quint16>(quint16(recordLength), table.data() + 10);
    for (const Field &f : fields) {
        QByteArray d(32, '\0');
        d.replace(0, qsizetype(strlen(f.name)), f.name);
        d[11] = f.type;
        d[16] = char(f.length);
        d[17] = char(f.decimals);
        table += d;
    }
    table += '\r';
    QByteArray memo(512, '\0');
    for (int i = 0; i < rows; ++i) {
        QByteArray block = "0";
        if (i % 10 == 0) {
            block = QByteArray::number(memo.size() / 512);
            memo += "A longer note for record " + QByteArray::number(i) + "\x1a\x1a";
            memo += QByteArray(512 - memo.size() % 512, '\0');
        }
        table += ' ' + QByteArray::number(i).rightJustified(8) +
                 ("Customer " + QByteArray::number(i % 500)).leftJustified(20) +
                 QByteArray::number(i * 0.25, 'f', 2).rightJustified(12) + "2024" +
                 QByteArray::number(1 + i % 12).rightJustified(2, '0') +
                 QByteArray::number(1 + i % 28).rightJustified(2, '0') + (i % 2 ? 'T' : 'F') +
                 block.rightJustified(10);
    }
    return {table, memo};
}

void BM_DbaseTable(benchmark::State &state)
{
    const auto [table, memo] = SalesDbase(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(DbaseReader::Read(table, memo));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * (table.size() + memo.size()));
}
BENCHMARK(BM_DbaseTable)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
