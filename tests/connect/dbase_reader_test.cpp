#include "connect/dbase_reader.h"
#include "jet_table_text.h"

#include <QFile>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString Folder = QStringLiteral(TEST_DATA_DIR "/dbase/");

QByteArray FileBytes(const QString &name)
{
    QFile file(Folder + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

struct Field
{
    const char *name;
    char type;
    int length;
};

// A dBASE III table of the given fields and records (each record the bytes
// of its fields, without the deletion mark).
QByteArray BuildTable(const std::vector<Field> &fields, const std::vector<QByteArray> &records,
                      unsigned char version = 0x83)
{
    int recordLength = 1;
    for (const Field &f : fields)
        recordLength += f.length;
    QByteArray header(32, '\0');
    header[0] = static_cast<char>(version);
    qToLittleEndian<quint32>(static_cast<quint32>(records.size()), header.data() + 4);
    qToLittleEndian<quint16>(static_cast<quint16>(32 + 32 * fields.size() + 1), header.data() + 8);
    qToLittleEndian<quint16>(static_cast<quint16>(recordLength), header.data() + 10);
    for (const Field &f : fields) {
        QByteArray d(32, '\0');
        d.replace(0, static_cast<qsizetype>(strlen(f.name)), f.name);
        d[11] = f.type;
        d[16] = static_cast<char>(f.length);
        header += d;
    }
    header += '\r';
    for (const QByteArray &r : records)
        header += ' ' + r;
    return header;
}

TEST(DbaseReader, ReadsTheFixtureTablesOfEachDialect)
{
    struct Case
    {
        const char *file;
        QString expected;
    } cases[] = {
        // dBASE III, code page 1252 in the header, one deleted record, blank
        // numbers and dates null, "?" a null logical.
        {"customers.dbf", QString::fromUtf8("ID:3,NAME:1,BALANCE:6,JOINED:9,ACTIVE:5,NOTES:16"
                                            "|1|Zoë Ärm|1234.5|2024-01-31|True|Pays by the 5th."
                                            "|3|Bob|-7.25|~|~|Second line\r\nof notes"
                                            "|4||~|1999-12-31|False|~")},
        // dBASE IV memo blocks with their length, code page 1251, 12 digits
        // need 64 bits.
        {"orders4.dbf", QString::fromUtf8("NO:25,CITY:1,RATE:6,NOTE:16"
                                          "|123456789012|Москва|0.125|Срочно"
                                          "|5|Рига|~|") +
                            QString(100, u'x')},
        // Visual FoxPro binary fields, .fpt memo and picture, null flags.
        {"foxitems.dbf", "QTY:3,WEIGHT:6,PRICE:7,STAMP:11,REMARK:16,LABEL:1,PHOTO:15"
                         "|-42|2.5|12.3456|2024-03-01 13:30:15|Fragile|box|0x89504e470d0a"
                         "|7|-0.75|-0.5|~|~|~|~"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TableText(DbaseReader::ReadFile(Folder + c.file)), c.expected) << c.file;
}

TEST(DbaseReader, DamagedAndHostileTablesFailOrStopCleanly)
{
    const QByteArray good = FileBytes("customers.dbf");
    const QByteArray memo = FileBytes("customers.dbt");
    auto patched = [&good](int at, QByteArray bytes) {
        QByteArray b = good;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    struct Case
    {
        const char *what;
        QByteArray table;
        int rows; // -1: RecordSetError expected
    } cases[] = {
        {"shorter than a header", good.left(20), -1},
        {"header length beyond the file", patched(8, QByteArray("\xff\x7f", 2)), -1},
        {"record length zero", patched(10, QByteArray("\0\0", 2)), -1},
        {"a field beyond the record", patched(32 + 16, QByteArray("\xff", 1)), -1},
        {"dBASE 7", patched(0, QByteArray("\x04", 1)), -1},
        {"no fields", patched(32, QByteArray("\r", 1)), -1},
        {"a record count far beyond the data", patched(4, QByteArray("\xff\xff\xff\xff", 4)), 3},
        {"the file ends inside the third record", good.left(good.size() - 60), 1},
        {"an end mark stops the records", patched(225 + 46, QByteArray("\x1a", 1)), 1},
    };
    for (const Case &c : cases) {
        if (c.rows < 0) {
            EXPECT_THROW(DbaseReader::Read(c.table, memo), RecordSetError) << c.what;
        } else {
            EXPECT_EQ(DbaseReader::Read(c.table, memo).Rows.size(), size_t(c.rows)) << c.what;
        }
    }
}

TEST(DbaseReader, MemoReferencesStayInsideTheMemoFile)
{
    const std::vector<Field> fields{{"M", 'M', 10}};
    // dBASE IV memo, blocks of 32 bytes: block 1 claims far more bytes than
    // the file holds; block 9 lies beyond its end; block 0 is no memo.
    QByteArray memo(32, '\0');
    qToLittleEndian<quint16>(32, memo.data() + 20);
    memo += QByteArray("\xff\xff\x08\x00\xff\xff\xff\x7f"
                       "abc",
                       11);
    memo += QByteArray(32 - 11, '\0');
    const QByteArray table = BuildTable(fields, {"         1", "         9", "         0"});
    const DesktopTable read = DbaseReader::Read(table, memo);
    ASSERT_EQ(read.Rows.size(), 3u);
    EXPECT_EQ(read.Rows[0][0].toString(), QString("abc") + QString(21, QChar(0)));
    EXPECT_TRUE(read.Rows[1][0].isNull());
    EXPECT_TRUE(read.Rows[2][0].isNull());

    // Without end marks every dBASE III block runs to the end of the file;
    // thousands of records on different blocks would multiply its size.
    const QByteArray unmarked(64 * 1024, 'x');
    std::vector<QByteArray> records;
    for (int block = 1; block < 4000; ++block)
        records.push_back(QByteArray::number(block).rightJustified(10, ' '));
    QByteArray dbaseFour = unmarked;
    qToLittleEndian<quint16>(32, dbaseFour.data() + 20);
    EXPECT_THROW(DbaseReader::Read(BuildTable(fields, records), dbaseFour), RecordSetError);

    // Records that share one block share its value and pass.
    std::vector<QByteArray> shared(4000, QByteArray("         1"));
    EXPECT_EQ(DbaseReader::Read(BuildTable(fields, shared), unmarked).Rows.size(), 4000u);
}

TEST(DbaseReader, MemoFieldsWithoutTheirMemoFileAreNull)
{
    const DesktopTable read = DbaseReader::Read(FileBytes("customers.dbf"), QByteArray());
    ASSERT_EQ(read.Rows.size(), 3u);
    for (const auto &row : read.Rows)
        EXPECT_TRUE(row[5].isNull());
}

TEST(DbaseReader, LanguageDriverBytesNameCodePages)
{
    struct Case
    {
        unsigned char id;
        int codePage;
    } cases[] = {{0x01, 437},  {0x02, 850},  {0x03, 1252}, {0x26, 866}, {0x64, 852},
                 {0xC8, 1250}, {0xC9, 1251}, {0x00, 0},    {0x57, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(DbaseReader::CodePageOfLanguageDriver(c.id), c.codePage) << int(c.id);
}

} // namespace
