// Read rates of the desktop readers: delimited text with guessed and with
// schema-typed columns, dBASE tables with a memo file, and an Excel (.xlsx)
// sheet.
#include "bench_support.h"
#include "connect/dbase_reader.h"
#include "connect/excel_reader.h"
#include "connect/jet_text_reader.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <benchmark/benchmark.h>
#include <minizip/zip.h>

namespace {

// Writes a header and CRLF-terminated rows whose Note is quoted and contains a comma, so the
// parser has to honour quotes. Row 5 reads 5,Customer 5,1.25,2024-6-6,"note, 5", with month and
// day written without leading zeros.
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
    // The text is built once outside the loop, so only parsing is timed.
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
    // The columns are listed in the same order as the CSV header, with Day read as a date-time.
    format.Columns = {{"Id", ftInteger, 0},
                      {"Customer", ftString, 30},
                      {"Amount", ftFloat, 0},
                      {"Day", ftDateTime, 0},
                      {"Note", ftString, 40}};
    // Single m and d match the unpadded months and days that SalesCsv writes.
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
    // One column descriptor: name, type letter, width in bytes and decimal places.
    struct Field
    {
        const char *name;
        char type;
        int length;
        int decimals;
    };
    const Field fields[] = {{"ID", 'N', 8, 0},  {"CUSTOMER", 'C', 20, 0}, {"AMOUNT", 'N', 12, 2},
                            {"DAY", 'D', 8, 0}, {"PAID", 'L', 1, 0},      {"NOTE", 'M', 10, 0}};
    // One deletion-flag byte plus the six field widths gives 60 bytes per record.
    const int recordLength = 1 + 8 + 20 + 12 + 8 + 1 + 10;
    // The 32-byte header is followed by one 32-byte descriptor per field and a terminator byte.
    QByteArray table(32, '\0');
    table[0] = char(0x83);
    table[29] = 0x03;
    // The counts are stored little-endian: record count at offset 4, header length at 8 and record
    // length at 10.
    qToLittleEndian<quint32>(quint32(rows), table.data() + 4);
    // 32 + 32 × 6 + 1 = 225, which covers the header, six descriptors and the '\r' appended after
    // them.
    qToLittleEndian<quint16>(quint16(32 + 32 * 6 + 1), table.data() + 8);
    qToLittleEndian<quint16>(quint16(recordLength), table.data() + 10);
    for (const Field &f : fields) {
        // Within a descriptor the name starts at offset 0, the type is at 11, the width at 16 and
        // the decimals at 17.
        QByteArray d(32, '\0');
        d.replace(0, qsizetype(strlen(f.name)), f.name);
        d[11] = f.type;
        d[16] = char(f.length);
        d[17] = char(f.decimals);
        table += d;
    }
    table += '\r';
    // The memo file opens with one zeroed 512-byte block, so the first note goes into block 1.
    QByteArray memo(512, '\0');
    for (int i = 0; i < rows; ++i) {
        QByteArray block = "0";
        // Records 0, 10, 20 and so on get a note; the others store block "0". The block number is
        // taken before appending: record 0 gets 1, and after padding to 1024 bytes record 10 gets
        // 2.
        if (i % 10 == 0) {
            block = QByteArray::number(memo.size() / 512);
            // Two 0x1A bytes close the note text.
            memo += "A longer note for record " + QByteArray::number(i) + "\x1a\x1a";
            // A note is always shorter than 512 bytes, so this padding brings the file up to
            // exactly the next block boundary.
            memo += QByteArray(512 - memo.size() % 512, '\0');
        }
        // A leading space marks the record as not deleted. ID is right-justified in 8 bytes,
        // customer left-justified in 20, and the amount has two decimals right-justified in 12.
        // The date is eight digits with zero-padded month and day, PAID is T for odd records, and
        // the block number is right-justified in 10.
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
    // Table and memo are built once; only Read is timed.
    const auto [table, memo] = SalesDbase(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(DbaseReader::Read(table, memo));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // Bytes processed counts both the table and the memo.
    state.SetBytesProcessed(state.iterations() * (table.size() + memo.size()));
}
BENCHMARK(BM_DbaseTable)->Arg(100000)->Unit(benchmark::kMillisecond);

// A workbook with one sheet "Sales" of the same columns as the text table:
// shared strings, numbers and dates with a date style.
bool WriteSalesWorkbook(const QString &path, int rows)
{
    // Row 1 holds four shared-string cells pointing at indexes 0–3, the column names, so data rows
    // are numbered from 2.
    std::string sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/"
                        "2006/main\"><sheetData><row r=\"1\"><c t=\"s\"><v>0</v></c><c "
                        "t=\"s\"><v>1</v></c><c t=\"s\"><v>2</v></c><c t=\"s\"><v>3</v></c></row>";
    std::string strings = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                          "main\"><si><t>Id</t></si><si><t>Customer</t></si><si><t>Amount</t>"
                          "</si><si><t>Day</t></si>";
    // Shared strings 4 to 503 are "Customer 0" to "Customer 499", which is why row i's customer
    // cell refers to 4 + i % 500.
    for (int c = 0; c < 500; ++c)
        strings += "<si><t>Customer " + std::to_string(c) + "</t></si>";
    strings += "</sst>";
    for (int i = 0; i < rows; ++i)
        sheet += "<row r=\"" + std::to_string(i + 2) + "\"><c><v>" + std::to_string(i) +
                 "</v></c><c t=\"s\"><v>" + std::to_string(4 + i % 500) + "</v></c><c><v>" +
                 std::to_string(i * 0.25) + "</v></c><c s=\"1\"><v>" +
                 std::to_string(45292 + i % 365) + "</v></c></row>";
    sheet += "</sheetData></worksheet>";
    // Each pair is an entry path inside the archive and the XML written to it. The workbook's
    // single sheet "Sales" reaches sheet1.xml through relationship rId1.
    const std::pair<const char *, std::string> parts[] = {
        {"xl/workbook.xml",
         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
         "<sheets><sheet name=\"Sales\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/styles.xml", "<styleSheet><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/>"
                          "</cellXfs></styleSheet>"},
        {"xl/sharedStrings.xml", strings},
        {"xl/worksheets/sheet1.xml", sheet},
    };
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    // Once a step fails, the && chain skips every later zip call for the remaining parts, although
    // the loop itself still runs to the end.
    bool ok = zip != nullptr;
    for (const auto &[name, content] : parts) {
        ok = ok && zipOpenNewFileInZip64(zip, name, nullptr, nullptr, 0, nullptr, 0, nullptr,
                                         Z_DEFLATED, Z_DEFAULT_COMPRESSION, 1) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, content.data(), unsigned(content.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // The archive is closed only if it was opened. The result is true only when that close and
    // every part succeeded.
    return zip && zipClose(zip, nullptr) == ZIP_OK && ok;
}

void BM_ExcelXlsxSheet(benchmark::State &state)
{
    // The directory and the workbook inside it live until the function returns, which is after the
    // timed loop.
    QTemporaryDir dir;
    const QString path = dir.filePath("sales.xlsx");
    // If the workbook could not be written, the benchmark is marked skipped and returns before the
    // timed loop.
    if (!WriteSalesWorkbook(path, static_cast<int>(state.range(0)))) {
        state.SkipWithError("the workbook could not be written");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ExcelWorkbook(path).ReadTable("Sales$"));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // Bytes processed uses the size of the compressed .xlsx file, not the size of the XML inside
    // it.
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
    state.counters["peak_rss_MiB"] = PeakResidentMiB();
}
BENCHMARK(BM_ExcelXlsxSheet)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
