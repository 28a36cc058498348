/*
 * Tests ReportDataSource through a TROZedazi report, for each kind of source. Text files give one
 * ListItem per line, and caller-filled lists are shown as given. Folder listings can be sorted and
 * filtered. In-memory record sets stand in for the ADO, BDE and InterBase engines. Every test
 * moves the cursor with FirstDS, NextDS and IsDSEof and reads fields as text by name. Failures are
 * checked by their whole message through Message(). ConditionScope swaps the expression evaluator
 * so filter tests can see the conditions it is asked to judge.
 */
#include "data/report_data_source.h"
#include "model/trozedazi.h"
#include "platform/codepage.h"
#include "platform/input_limits.h"
#include "platform/memory_recordset.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The EngineError cases pass through here, so EngineError is caught as an FscError; exceptions of
// other types are not caught.
QString Message(const std::function<void()> &action)
{
    try {
        action();
    } catch (const FscError &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// Replaces the expression language for a test, to see what it is asked.
class ConditionScope
{
public:
    // The evaluator is set through a static setter, so the whole process shares it. The destructor
    // sets it empty again so later tests do not inherit it.
    explicit ConditionScope(ReportDataSource::ConditionEvaluator evaluator)
    {
        ReportDataSource::SetConditionEvaluator(std::move(evaluator));
    }
    ~ConditionScope() { ReportDataSource::SetConditionEvaluator({}); }
};

class ReportDataSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = QDir::currentPath();
        ASSERT_TRUE(m_dir.isValid());
        D = QDir(m_dir.path()).canonicalPath();
    }
    void TearDown() override { QDir::setCurrent(m_saved); }

    // Rewinds, steps to the end and collects the field's text, leaving the cursor past the last
    // record.
    QStringList Values(const QString &field)
    {
        QStringList values;
        report.FirstDS();
        for (report.RecNo = 1; !report.IsDSEof(); report.NextDS())
            values << report.DSFieldValue(field);
        return values;
    }

    QTemporaryDir m_dir;
    QString m_saved;
    QString D;
    TROZedazi report;
};

TEST_F(ReportDataSourceTest, TextFileLinesInTheCodePageOrUtf8)
{
    // CR LF, a lone CR and a lone LF each end a line. The empty line counts as a record and no
    // record follows the final CR LF, which gives 5.
    WriteBytes(D + "/ansi.txt", "caf\xE9\r\nsecond\rthird\n\nlast\r\n");
    WriteBytes(D + "/utf8.txt", "\xEF\xBB\xBF\xC3\xA9t\xC3\xA9\nx");
    report.SetDataSourceType(dstTextFile);
    report.SetDBName(D + "/ansi.txt");
    report.InitDataSource();
    EXPECT_EQ(report.RecordCount, 5);
    EXPECT_EQ(Values("listitem"),
              QStringList({QString::fromUtf8("caf\xC3\xA9"), "second", "third", "", "last"}));
    report.RecNo = 1;
    // An unknown field on a text source yields empty text rather than an error.
    EXPECT_EQ(report.DSFieldValue("Other"), "");
    EXPECT_FALSE(report.DSFieldIsNull("ListItem"));

    // A relative name is resolved against the template's folder, and "UTF8.TXT" finds utf8.txt by
    // case.
    report.TemplateFileName = D + "/report.dtt";
    report.SetDBName("UTF8.TXT");
    report.ActivateDS();
    EXPECT_EQ(Values("ListItem"), QStringList({QString::fromUtf8("\xC3\xA9t\xC3\xA9"), "x"}));
}

TEST_F(ReportDataSourceTest, TextFileFollowsTheConfiguredCodePage)
{
    if (!qgetenv("FOLIOSCOPE_CODEPAGE").isEmpty())
        GTEST_SKIP() << "FOLIOSCOPE_CODEPAGE overrides the setting";
    WriteBytes(D + "/cyr.txt", "\xCC\xE8\xF0\n");
    SetCodePageSetting("windows-1251");
    report.SetDataSourceType(dstTextFile);
    report.SetDBName(D + "/cyr.txt");
    report.ActivateDS();
    // The setting is cleared right after activation, once the lines have been read with it.
    SetCodePageSetting(QString());
    EXPECT_EQ(Values("ListItem"), QStringList{QString::fromUtf8("\xD0\x9C\xD0\xB8\xD1\x80")});
}

TEST_F(ReportDataSourceTest, EmptyAndMissingTextFiles)
{
    WriteBytes(D + "/empty.txt", "");
    report.SetDataSourceType(dstTextFile);
    report.SetDBName(D + "/empty.txt");
    report.InitDataSource();
    EXPECT_TRUE(report.IsDSEmpty());
    EXPECT_EQ(report.RecordCount, 0);

    report.SetDBName(D + "/missing.txt");
    EXPECT_EQ(Message([&] { report.ActivateDS(); }),
              "KZR-00003: File does not exist:\r\n" + D + "/missing.txt");
    EXPECT_FALSE(report.DataList);
    EXPECT_FALSE(report.IsDSActive());
    EXPECT_TRUE(report.DSFieldIsNull("ListItem"));
}

// One line of 100 MB once took most of a gigabyte to hold; a line past the
// limit ends the activation with its number, wherever it stands.
TEST_F(ReportDataSourceTest, DataLinePastTheLimitIsRefused)
{
    const QByteArray longLine(InputLimits::MaxDataLineBytes + 1, 'x');
    const QByteArray fullLine(InputLimits::MaxDataLineBytes, 'x');
    WriteBytes(D + "/long.txt", "first\r\n" + fullLine + "\r\n" + longLine + "\nlast");
    WriteBytes(D + "/fits.txt", fullLine + "\r\n" + fullLine);
    report.SetDataSourceType(dstTextFile);
    report.SetDBName(D + "/long.txt");
    EXPECT_EQ(Message([&] { report.ActivateDS(); }),
              InputLimits::DataLineTooLong(D + "/long.txt", 3));
    EXPECT_FALSE(report.DataList);
    report.SetDBName(D + "/fits.txt");
    report.InitDataSource();
    EXPECT_EQ(report.RecordCount, 2);
}

TEST_F(ReportDataSourceTest, TextFileSortAndCallerFilledList)
{
    WriteBytes(D + "/fruit.txt", "pear\nApple\nbanana\n");
    report.SetDataSourceType(dstTextFile);
    report.SetDBName(D + "/fruit.txt");
    report.SetSortOrder("ListItem DESC");
    report.ActivateDS();
    EXPECT_EQ(Values("ListItem"), QStringList({"pear", "banana", "Apple"}));

    // FullPath is no field of a text source, so this order is refused and no list is left.
    report.SetSortOrder("FullPath");
    EXPECT_EQ(Message([&] { report.ActivateDS(); }), "KZR-00100: Invalid sort order.");
    EXPECT_FALSE(report.DataList);

    // A list the caller filled is shown as it stands.
    report.SetDataSourceType(dstList);
    // For dstList the sort order and filter are not applied: all three lines stay in the caller's
    // order.
    report.SetSortOrder("ListItem");
    report.SetFilter("ListItem = 'b'");
    report.DataList = QStringList{"c", "a", "b"};
    report.InitDataSource();
    EXPECT_EQ(report.RecordCount, 3);
    EXPECT_EQ(Values("ListItem"), QStringList({"c", "a", "b"}));
}

class FolderSourceTest : public ReportDataSourceTest
{
protected:
    void SetUp() override
    {
        ReportDataSourceTest::SetUp();
        WriteBytes(D + "/small.txt", QByteArray(10, 'x'));
        WriteBytes(D + "/big.TXT", QByteArray(2000, 'x'));
        WriteBytes(D + "/big.csv", QByteArray(3000, 'x'));
        QDir(D).mkpath("Sub");
        WriteBytes(D + "/Sub/inner.txt", QByteArray(5000, 'x'));
        // The listing covers files and folders of D without sub-folders: Sub, small.txt (10
        // bytes), big.TXT (2000) and big.csv (3000).
        report.SetDataSourceType(dstFolderAndFile);
        report.SetDBName(D);
        report.SetDSName("<DATASET><SOURCE>Files_And_Folders</SOURCE></DATASET>");
    }
};

TEST_F(FolderSourceTest, ListsFoldersFirstAndReadsFields)
{
    report.InitDataSource();
    EXPECT_EQ(report.RecordCount, 4);
    // The folder comes first, then names in case-insensitive order, so big.csv precedes big.TXT. A
    // folder's size is 0 and its type is empty.
    EXPECT_EQ(Values("ItemName"), QStringList({"Sub", "big.csv", "big.TXT", "small.txt"}));
    EXPECT_EQ(Values("ItemSize"), QStringList({"0", "3000", "2000", "10"}));
    EXPECT_EQ(Values("FileFolderMark"), QStringList({"0", "1", "1", "1"}));
    EXPECT_EQ(Values("ItemType"), QStringList({"", "CSV", "TXT", "TXT"}));
    EXPECT_EQ(Values("FullPath").first(), D + "/Sub");
    // Field names match case-insensitively, and a field the listing does not know reads as a
    // string.
    EXPECT_EQ(report.DSFieldDataType("itemsize"), ftInteger);
    EXPECT_EQ(report.DSFieldDataType("ItemCreated"), ftDateTime);
    EXPECT_EQ(report.DSFieldDataType("Anything"), ftString);
    EXPECT_EQ(report.DSFieldSize("ItemType"), 20);
    EXPECT_EQ(report.DSFieldSize("FullPath"), 255);
    EXPECT_TRUE(report.DSFieldExists("itemname"));
    EXPECT_FALSE(report.DSFieldExists("ListItem"));
}

TEST_F(FolderSourceTest, SubfoldersSortAndFilter)
{
    // The "*.txt" mask also matches big.TXT and reaches Sub/inner.txt. Sorting by size DESC gives
    // 5000, 2000, then 10.
    report.SetDSName("<DATASET><SOURCE>FILES</SOURCE><OPTIONS><INCLUDESUBFOLDERS>1"
                     "</INCLUDESUBFOLDERS><FILEMASK>*.txt</FILEMASK></OPTIONS></DATASET>");
    report.SetSortOrder("ItemSize DESC");
    report.ActivateDS();
    EXPECT_EQ(Values("ItemName"), QStringList({"inner.txt", "big.TXT", "small.txt"}));

    QStringList seen;
    // The evaluator runs once per listed item with the rewritten condition and answers in text.
    // Three items give three calls.
    ConditionScope scope([&seen](TROZedazi &r, const QString &expression) {
        seen << expression;
        const bool keep =
            r.DSFieldValue("ItemSize").toLongLong() > 1000 && r.DSFieldValue("ItemType") == "TXT";
        return keep ? QStringLiteral("True") : QStringLiteral("False");
    });
    report.SetFilter("ItemSize > 1000 and ItemType = 'TXT'");
    EXPECT_FALSE(report.IsDSActive()) << "a new filter drops the listing";
    report.ActivateDS();
    EXPECT_EQ(Values("ItemName"), QStringList({"inner.txt", "big.TXT"}));
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen.first(), "FIELDVAL(ItemSize) > 1000 AND FIELDVAL(ItemType) = 'TXT' ");
}

TEST_F(FolderSourceTest, BrokenInputLeavesNoListBehind)
{
    struct Case
    {
        QString dbName;
        QString description;
        QString filter;
        QString sort;
        QString expected;
    };
    const QString good = "<DATASET><SOURCE>FILES</SOURCE></DATASET>";
    // Each case breaks a different input: the folder, the description, the sort or the filter. "1
    // = 1" names no field, and an unclosed quote cannot be split into tokens.
    const Case cases[] = {
        {D + "/nope", good, "", "", "KZR-00002: Folder does not exist:\r\n" + D + "/nope"},
        {D, "<DATASET><SOURCE>FILE</SOURCE></DATASET>", "", "",
         "KZR-00001: Invalid XML decsription of the dataset."},
        {D, "<DATASET></DATASET>", "", "", "KZR-00001: Invalid XML decsription of the dataset."},
        {D, good, "", "Size", "KZR-00100: Invalid sort order."},
        {D, good, "1 = 1", "", "KZR-00101: Invalid filter condition."},
        {D, good, "ItemName = 'open", "", "KZR-00101: Invalid filter condition."},
    };
    for (const Case &c : cases) {
        report.SetDBName(c.dbName);
        report.SetDSName(c.description);
        report.SetFilter(c.filter);
        report.SetSortOrder(c.sort);
        EXPECT_EQ(Message([&] { report.ActivateDS(); }), c.expected);
        EXPECT_FALSE(report.DataList) << c.expected.toStdString();
    }
}

TEST_F(FolderSourceTest, FailingConditionDropsTheUnfilteredList)
{
    // The evaluator's own error reaches the caller unchanged, and the listing is dropped with it.
    ConditionScope scope(
        [](TROZedazi &, const QString &) -> QString { throw EngineError("Cond\nbroken"); });
    report.SetFilter("ItemSize > 1");
    EXPECT_EQ(Message([&] { report.ActivateDS(); }), "Cond\nbroken");
    EXPECT_FALSE(report.DataList);
}

// --- database kinds ---------------------------------------------------------------------

std::shared_ptr<MemoryRecordSet> Customers(RecordSetEngine engine)
{
    // Anna carries trailing blanks, Amount comes as text with either a dot or a comma, and Carl's
    // amount is null. The set is open before it is returned.
    auto set = std::make_shared<MemoryRecordSet>(engine);
    set->SetFieldDefs({{"Id", ftInteger, 4}, {"Name", ftString, 30}, {"Amount", ftFMTBcd, 12}});
    set->AppendRow({1, "Anna  ", QString("10.50")});
    set->AppendRow({2, "Bob", QString("1,25")});
    set->AppendRow({3, "Carl ", QVariant()});
    set->SetSQL("select * from customers order by Id");
    set->Open();
    return set;
}

TEST(DatabaseFieldTextTest, TrailingBlanksAndDecimalSeparators)
{
    struct Case
    {
        QString text;
        int type;
        bool ado;
        QChar separator;
        QString expected;
    };
    // Trailing blanks and tabs are cut only for ADO strings and wide strings; fixed chars keep
    // them. FMTBcd text takes the given separator, so "1,25" becomes "1.25" with '.' and stays
    // with ','. BCD text is left alone.
    const Case cases[] = {
        {"Anna  \t", ftString, true, u'.', "Anna"},  {"Anna  ", ftWideString, true, u'.', "Anna"},
        {"Anna  ", ftString, false, u'.', "Anna  "}, {"  x  ", ftFixedChar, true, u'.', "  x  "},
        {"1,25", ftFMTBcd, false, u'.', "1.25"},     {"1,25", ftFMTBcd, false, u',', "1,25"},
        {"1,25", ftBCD, false, u'.', "1,25"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AdjustDatabaseFieldText(c.text, c.type, c.ado, c.separator), c.expected)
            << c.text.toStdString() << " type " << c.type;
}

TEST(DatabaseSourceTest, CursorAndFields)
{
    TROZedazi report;
    report.SetDataSourceType(dstADO);
    auto set = Customers(RecordSetEngine::ADO);
    report.Dataset = set;
    report.FirstDS();
    // "name" finds Name case-insensitively, and the ADO trim removes Anna's blanks.
    EXPECT_EQ(report.DSFieldValue("name"), "Anna");
    EXPECT_EQ(report.DSFieldValue("Amount"), "10.50");
    report.NextDS();
    EXPECT_EQ(report.DSFieldValue("Amount"), "1.25");
    report.NextDS();
    EXPECT_TRUE(report.DSFieldIsNull("Amount"));
    // IsDSEof turns true only after stepping past the third record.
    EXPECT_FALSE(report.IsDSEof());
    report.NextDS();
    EXPECT_TRUE(report.IsDSEof());
    report.PriorDS();
    EXPECT_EQ(report.DSFieldValue("Id"), "2");
    // Unlike a text source, a database source throws for an unknown field.
    EXPECT_THROW(report.DSFieldValue("Missing"), RecordSetError);
    EXPECT_EQ(report.DSFieldDataType("AMOUNT"), ftFMTBcd);

    QStringList fields{"kept"};
    // GetFieldList appends the set's fields after what the list already holds.
    report.GetFieldList(fields);
    EXPECT_EQ(fields, QStringList({"kept", "Id", "Name", "Amount"}));

    // A name in brackets, double quotes or backticks is found case-insensitively; single quotes do
    // not count as quoting.
    for (const char *name : {"Name", "[Name]", "\"name\"", "`NAME`"})
        EXPECT_EQ(report.DSFieldSize(name), 30) << name;
    EXPECT_THROW(report.DSFieldSize("[Nope]"), RecordSetError);
    EXPECT_THROW(report.DSFieldSize("'Name'"), RecordSetError);

    // Under dstBDE the same set keeps Anna's blanks. DeactivateDS closes the set and ActivateDS
    // reopens it.
    report.SetDataSourceType(dstBDE);
    report.ActivateDS();
    report.FirstDS();
    EXPECT_EQ(report.DSFieldValue("Name"), "Anna  ") << "only ADO sources trim";
    report.DeactivateDS();
    EXPECT_FALSE(set->Active());
    report.ActivateDS();
    EXPECT_TRUE(report.IsDSActive());
}

TEST(DatabaseSourceTest, FilterGoesToTheRecordSetAndIsUndone)
{
    TROZedazi report;
    report.SetDataSourceType(dstADO);
    auto set = Customers(RecordSetEngine::ADO);
    report.Dataset = set;

    // A condition without a field is refused before it reaches the set. A broken one gets the
    // KZR-01001 prefix followed by the set's own message. Either way the set is left unfiltered.
    report.SetFilter("1 = 1");
    EXPECT_EQ(Message([&] { report.ApplyFilter(); }), "KZR-00101: Invalid filter condition.");
    EXPECT_FALSE(set->Filtered());

    report.SetFilter("Id >");
    const QString error = Message([&] { report.ApplyFilter(); });
    EXPECT_TRUE(error.startsWith("KZR-01001: Filter error:\r\n")) << error.toStdString();
    EXPECT_GT(error.size(), QString("KZR-01001: Filter error:\r\n").size());
    EXPECT_FALSE(set->Filtered());

    // The filter is trimmed before it is handed to the set. RemoveFilterOnUnload records that the
    // report set it, so RemoveSortAndFilter takes it off again.
    report.SetFilter(" Id > 1 ");
    report.ApplyFilter();
    EXPECT_TRUE(set->Filtered());
    EXPECT_EQ(set->Filter(), "Id > 1");
    EXPECT_EQ(set->RecordCount(), 2);
    EXPECT_TRUE(report.RemoveFilterOnUnload);
    report.RemoveSortAndFilter();
    EXPECT_FALSE(set->Filtered());
    EXPECT_EQ(set->Filter(), "");

    // A record set the caller had filtered the same way stays filtered.
    set->SetFilter("Id > 1");
    set->SetFiltered(true);
    // The set already carries this same filter, so the report does not mark it for removal and the
    // caller's filter survives.
    report.ApplyFilter();
    EXPECT_FALSE(report.RemoveFilterOnUnload);
    report.RemoveSortAndFilter();
    EXPECT_TRUE(set->Filtered());
}

// The count is worked out when first read; read only after the report was
// unloaded (its filter undone) or after its record set went, it is still the
// count of the records the report was formatted from.
TEST(DatabaseSourceTest, RecordCountReadLateIsThatOfTheFormattedRecords)
{
    struct Case
    {
        const char *name;
        std::function<void(TROZedazi &, std::shared_ptr<RecordSet> &)> between;
        int32_t count;
        int setCount; // the record set's own count afterwards; -1 when it went
    };
    // "Id > 1" keeps 2 of the 3 rows. After Unload the set shows all 3 again, yet the report still
    // answers 2, even once the set is gone. A count assigned before the first read wins.
    const std::vector<Case> cases = {
        {"read at once", [](TROZedazi &, std::shared_ptr<RecordSet> &) {}, 2, 2},
        {"read after unload", [](TROZedazi &r, std::shared_ptr<RecordSet> &) { r.Unload(); }, 2, 3},
        {"read after the record set went",
         [](TROZedazi &r, std::shared_ptr<RecordSet> &set) {
             r.Unload();
             r.Dataset.reset();
             set.reset();
         },
         2, -1},
        {"set again before it was read",
         [](TROZedazi &r, std::shared_ptr<RecordSet> &) { r.RecordCount = 7; }, 7, 2},
    };
    for (const Case &c : cases) {
        TROZedazi report;
        report.SetDataSourceType(dstADO);
        std::shared_ptr<RecordSet> set = Customers(RecordSetEngine::ADO);
        report.Dataset = set;
        report.SetFilter("Id > 1");
        report.InitDataSource();
        c.between(report, set);
        EXPECT_EQ(int32_t(report.RecordCount), c.count) << c.name;
        EXPECT_EQ(set ? set->RecordCount() : -1, c.setCount) << c.name;
    }
}

TEST(DatabaseSourceTest, SortByEngine)
{
    struct Case
    {
        RecordSetEngine engine;
        QString sortOrder;
        QString sort, index, sql;
        QStringList ids;
    };
    // The ';'-separated order is translated for each engine. ADO gets Sort with commas, a BDE
    // table gets IndexFieldNames with semicolons. BDE queries and InterBase have "\r\norder by"
    // and the fields added to the SQL, replacing the old ORDER BY. Under ADO, "Name DESC" gives
    // Carl, Bob, Anna, which are ids 3, 2, 1.
    const Case cases[] = {
        {RecordSetEngine::ADO,
         "Name DESC;Id",
         "Name DESC,Id",
         "",
         "select * from customers order by Id",
         {"3", "2", "1"}},
        {RecordSetEngine::BDETable,
         "Name,Id",
         "",
         "Name;Id",
         "select * from customers order by Id",
         {"1", "2", "3"}},
        {RecordSetEngine::BDEQuery,
         "Name;Id",
         "",
         "",
         "select * from customers\r\norder by Name,Id",
         {"1", "2", "3"}},
        {RecordSetEngine::InterBase,
         "Amount",
         "",
         "",
         "select * from customers\r\norder by Amount",
         {"1", "2", "3"}},
    };
    for (const Case &c : cases) {
        TROZedazi report;
        report.SetDataSourceType(c.engine == RecordSetEngine::InterBase ? dstInterbase : dstBDE);
        auto set = Customers(c.engine);
        report.Dataset = set;
        report.SetSortOrder(c.sortOrder);
        report.InitDataSource();
        EXPECT_EQ(set->Sort(), c.sort);
        EXPECT_EQ(set->IndexFieldNames(), c.index);
        EXPECT_EQ(set->SQL(), c.sql);
        EXPECT_TRUE(set->Active());
        EXPECT_EQ(report.RecordCount, 3);
        QStringList ids;
        for (report.FirstDS(); !report.IsDSEof(); report.NextDS())
            ids << report.DSFieldValue("Id");
        EXPECT_EQ(ids, c.ids) << c.sortOrder.toStdString();
        report.RemoveSortAndFilter();
        EXPECT_EQ(set->Sort(), "");
        EXPECT_EQ(set->IndexFieldNames(), "");
        // For the query engines, undoing the sort leaves the SQL without any ORDER BY; the other
        // engines keep their SQL as it was.
        EXPECT_EQ(set->SQL(),
                  c.engine == RecordSetEngine::BDEQuery || c.engine == RecordSetEngine::InterBase
                      ? "select * from customers"
                      : "select * from customers order by Id");
    }
}

TEST(DatabaseSourceTest, SortErrors)
{
    TROZedazi report;
    report.SetDataSourceType(dstADO);
    auto set = Customers(RecordSetEngine::ADO);
    report.Dataset = set;
    report.SetSortOrder("Nothing here");
    // An order naming no known field is refused with KZR-00100. A known field with "DOWN" passes
    // that check but is refused by the set with the KZR-01000 prefix, and Sort stays empty.
    EXPECT_EQ(Message([&] { report.ApplySortOrder(); }), "KZR-00100: Invalid sort order.");
    report.SetSortOrder("Name DOWN");
    const QString error = Message([&] { report.ApplySortOrder(); });
    EXPECT_TRUE(error.startsWith("KZR-01000: Sort error:\r\n")) << error.toStdString();
    EXPECT_EQ(set->Sort(), "");
}

TEST(DatabaseSourceTest, OneValueQueries)
{
    TROZedazi report;
    report.SetDataSourceType(dstADO);
    int type = -1;
    // With no Dataset the answer is empty text.
    EXPECT_EQ(report.QueryFirstValue("select 1", type), "");

    auto set = Customers(RecordSetEngine::ADO);
    QString asked;
    set->SetQueryFactory([&asked]() {
        auto query = std::make_unique<MemoryRecordSet>(RecordSetEngine::ADO);
        query->SetFieldDefs({{"Total", ftFloat, 8}});
        query->AppendRow({12.5});
        return query;
    });
    report.Dataset = set;
    // The surrounding blanks and quotes are stripped and the query comes from the set's factory.
    // The first value is returned as text, and type receives that field's type.
    EXPECT_EQ(report.QueryFirstValue("  'select sum(Amount) from customers'  ", type), "12.5");
    EXPECT_EQ(type, ftFloat);
    EXPECT_EQ(report.QueryFirstValue("   ", type), "");
}

TEST(DatabaseSourceTest, ServerDatabasesCountOneRecord)
{
    TROZedazi report;
    report.SetDataSourceType(dstBDE);
    auto set = Customers(RecordSetEngine::BDEQuery);
    report.Dataset = set;
    EXPECT_FALSE(report.DatabaseSQLBased());
    // DatabaseSQLBased follows the set's flag. With it on, InitDataSource counts 1 record instead
    // of the set's 3.
    set->SetDatabaseIsSQLBased(true);
    EXPECT_TRUE(report.DatabaseSQLBased());
    report.InitDataSource();
    EXPECT_EQ(report.RecordCount, 1);
}

} // namespace
