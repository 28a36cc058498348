#include "connect/sql_connection.h"
#include "support/sql_fixture.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A row as the report sees it: each field's value type, text and value.
struct Row
{
    QStringList Texts;
    std::vector<QVariant> Values;
    bool operator==(const Row &other) const
    {
        return Texts == other.Texts && Values == other.Values;
    }
};
using Rows = std::vector<Row>;

void PrintTo(const Row &row, std::ostream *out)
{
    *out << row.Texts.join(u'|').toStdString();
}

Row CurrentRow(RecordSet &set)
{
    Row row;
    for (int i = 0; i < set.FieldCount(); ++i) {
        const QVariant value = set.Fields(i).Value();
        row.Texts << QString::fromLatin1(value.typeName()) + u':' + set.Fields(i).AsString();
        row.Values.push_back(value);
    }
    return row;
}

// The rows from the cursor to the end.
Rows ReadOn(RecordSet &set)
{
    Rows rows;
    for (; !set.Eof(); set.Next())
        rows.push_back(CurrentRow(set));
    return rows;
}

Rows Slice(const Rows &rows, size_t from, size_t to)
{
    return Rows(rows.begin() + from, rows.begin() + to);
}

const QString AllRows = QStringLiteral("select * from t order by id");
// The rows the reader has handed over when the operations below start:
// the first chunk is read on opening, the next one taken in by the cursor.
constexpr size_t RowsPerChunk = 100;
constexpr int Walked = 150;
constexpr size_t Whole = 1'000'000;

class BackgroundRead : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        SqlSettings settings;
        settings.Driver = QStringLiteral("QSQLITE");
        settings.DatabaseName =
            BuildSQLiteDatabase(QStringLiteral(TEST_DATA_DIR "/db/arriving_rows.sql"),
                                dir.filePath(QStringLiteral("rows.sqlite")));
        connection = std::make_shared<SqlConnection>(settings);
    }

    std::unique_ptr<SqlRecordSet> Open(const QString &sql, size_t rowsPerChunk)
    {
        auto set = std::make_unique<SqlRecordSet>(connection, RecordSetEngine::ADO);
        set->SetRowsPerChunk(rowsPerChunk);
        set->SetSQL(sql);
        set->Open();
        return set;
    }

    // Opened with a reader thread that has handed over only some rows.
    std::unique_ptr<SqlRecordSet> OpenMidway(const QString &sql)
    {
        auto set = Open(sql, RowsPerChunk);
        for (int i = 0; i < Walked; ++i)
            set->Next();
        EXPECT_TRUE(set->ReadingInBackground());
        EXPECT_EQ(set->RecNo(), Walked + 1);
        return set;
    }

    QString SerialFailure(const QString &sql)
    {
        try {
            Open(sql, Whole);
        } catch (const RecordSetError &error) {
            return error.message();
        }
        ADD_FAILURE() << "no failure reading " << sql.toStdString();
        return QString();
    }

    QTemporaryDir dir;
    std::shared_ptr<SqlConnection> connection;
};

// Whatever is done while rows still arrive sees the rows a read of the whole
// result on opening gives: same values of every kind, same order, same count.
TEST_F(BackgroundRead, OperationsWhileRowsArriveSeeTheWholeResult)
{
    const Rows serial = [&] {
        auto set = Open(AllRows, Whole);
        EXPECT_FALSE(set->ReadingInBackground());
        return ReadOn(*set);
    }();
    ASSERT_EQ(serial.size(), 3000u);
    ASSERT_EQ(serial[2999].Texts[6], "QString:late 3000"); // the fixture does change kinds late

    struct Case
    {
        const char *What;
        QString Sql;
        std::function<void(std::unique_ptr<SqlRecordSet> &set)> Check;
    };
    const QString byName = QStringLiteral("select * from t order by name, id");
    const Case cases[] = {
        {"Next through every row", AllRows,
         [&](auto &set) { EXPECT_EQ(ReadOn(*set), Slice(serial, Walked, serial.size())); }},
        {"record count, then every row", AllRows,
         [&](auto &set) {
             EXPECT_EQ(set->RecordCount(), 3000);
             EXPECT_TRUE(set->ReadingInBackground()); // counted, not read to the end
             EXPECT_EQ(set->RecNo(), Walked + 1);
             EXPECT_EQ(ReadOn(*set), Slice(serial, Walked, serial.size()));
         }},
        {"record count of a sorted result", byName,
         [&](auto &set) {
             EXPECT_EQ(set->RecordCount(), 3000);
             EXPECT_FALSE(set->ReadingInBackground());
         }},
        {"record count of a result cut by LIMIT and OFFSET",
         QStringLiteral("select * from t order by id limit 2000 offset 10"),
         [&](auto &set) {
             EXPECT_EQ(set->RecordCount(), 2000);
             EXPECT_TRUE(set->ReadingInBackground());
             EXPECT_EQ(ReadOn(*set), Slice(serial, 10 + Walked, 2010));
         }},
        {"Prior at a chunk border", AllRows,
         [&](auto &set) {
             set->First();
             for (size_t i = 0; i < RowsPerChunk; ++i)
                 set->Next();
             set->Prior();
             EXPECT_EQ(CurrentRow(*set), serial[RowsPerChunk - 1]);
             set->Next();
             EXPECT_EQ(CurrentRow(*set), serial[RowsPerChunk]);
             set->First();
             set->Prior();
             EXPECT_TRUE(set->Bof());
             EXPECT_EQ(CurrentRow(*set), serial[0]);
         }},
        {"a filter set midway", AllRows,
         [&](auto &set) {
             set->SetFilter(QStringLiteral("id > 2990"));
             set->SetFiltered(true);
             EXPECT_EQ(set->RecordCount(), 10);
             set->First();
             EXPECT_EQ(ReadOn(*set), Slice(serial, 2990, 3000));
         }},
        {"a sort set midway", AllRows,
         [&](auto &set) {
             set->SetSort(QStringLiteral("id DESC"));
             EXPECT_EQ(set->RecordCount(), 3000);
             set->First();
             Rows rows = ReadOn(*set);
             std::reverse(rows.begin(), rows.end());
             EXPECT_EQ(rows, serial);
         }},
        {"closed midway and opened again", AllRows,
         [&](auto &set) {
             set->Close();
             EXPECT_FALSE(set->Active());
             EXPECT_FALSE(set->ReadingInBackground());
             set->Open();
             EXPECT_EQ(ReadOn(*set), serial);
         }},
        {"destroyed midway", AllRows,
         [&](auto &set) {
             set.reset();
             auto again = Open(AllRows, RowsPerChunk);
             EXPECT_EQ(ReadOn(*again), serial);
         }},
        {"a second query on the connection midway", AllRows,
         [&](auto &set) {
             auto count = set->NewQuery();
             count->SetSQL(QStringLiteral("select count(*) as n from t where late like 'late%'"));
             count->Open();
             EXPECT_EQ(count->Fields(0).AsString(), "500");
             EXPECT_FALSE(set->ReadingInBackground());
             EXPECT_EQ(set->RecNo(), Walked + 1);
             EXPECT_EQ(ReadOn(*set), Slice(serial, Walked, serial.size()));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        std::unique_ptr<SqlRecordSet> set = OpenMidway(c.Sql);
        if (c.Sql == AllRows) {
            EXPECT_EQ(CurrentRow(*set), serial[Walked]);
        }
        c.Check(set);
    }
}

// A read that fails after its first chunk (SQLite raises the overflow at row
// 1500) gives the message a read on opening gives, when the rows past it are
// needed, and never passes for a whole result: the record set closes.
TEST_F(BackgroundRead, AFailureMidwayReachesTheCaller)
{
    const QString failing = QStringLiteral(
        "select case when id = 1500 then abs(-9223372036854775808) else id end as v from t "
        "order by id");
    const QString message = SerialFailure(failing);
    ASSERT_TRUE(message.contains(QLatin1String("integer overflow"))) << message.toStdString();

    struct Case
    {
        const char *What;
        std::function<void(SqlRecordSet &set)> Fail;
    };
    auto walk = [](SqlRecordSet &set) {
        int last = 0;
        for (; !set.Eof(); set.Next())
            last = set.Fields(0).Value().toInt();
        ADD_FAILURE() << "the walk ended at " << last;
    };
    const Case cases[] = {
        {"Next through the rows", walk},
        {"a filter set midway",
         [](SqlRecordSet &set) {
             set.SetFilter(QStringLiteral("v > 10"));
             set.SetFiltered(true);
         }},
        {"a sort set midway", [](SqlRecordSet &set) { set.SetSort(QStringLiteral("v DESC")); }},
        {"the record count, then the rows",
         [&](SqlRecordSet &set) {
             // Counting does not read the values, so it may not fail itself.
             EXPECT_EQ(set.RecordCount(), 3000);
             walk(set);
         }},
        {"a second query midway, then the rows",
         [&](SqlRecordSet &set) {
             auto other = set.NewQuery();
             other->SetSQL(QStringLiteral("select 1 as one"));
             other->Open();
             EXPECT_EQ(other->Fields(0).AsString(), "1");
             walk(set);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        std::unique_ptr<SqlRecordSet> set = OpenMidway(failing);
        try {
            c.Fail(*set);
            ADD_FAILURE() << "no failure";
        } catch (const RecordSetError &error) {
            EXPECT_EQ(error.message(), message);
        }
        EXPECT_FALSE(set->Active());
        EXPECT_EQ(set->RowCount(), 0u);
    }
}

// A filter that does not parse fails the opening after the first chunk has
// been read: no reader may go on behind a closed record set.
TEST_F(BackgroundRead, AnOpeningThatFailsLeavesNoReader)
{
    SqlRecordSet set(connection, RecordSetEngine::ADO);
    set.SetRowsPerChunk(RowsPerChunk);
    set.SetSQL(AllRows);
    set.SetFilter(QStringLiteral("id >"));
    EXPECT_THROW(set.Open(), RecordSetError);
    EXPECT_FALSE(set.Active());
    EXPECT_FALSE(set.ReadingInBackground());
}

} // namespace
