/*
 * Exercises MemoryRecordSet as an in-memory record set: field definitions and rows are set, the
 * set is opened, and a cursor walks the rows whose fields are read by position or by name in any
 * case. Filter, sort and index-name texts are parsed when they are set; bad text throws
 * RecordSetError and leaves the previous text and row order in place. Other tests cover the text
 * FieldValueText gives for each field type, parameter lookup, field lookup after definitions
 * change, and field texts that must follow rows which are replaced. Most tests share the People
 * fixture and the Names helper.
 */
#include "platform/memory_recordset.h"

#include <QDate>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace {

// Five people with a text, an integer, a float, a date and a boolean column;
// Eve's salary and birth date are NULL.
std::unique_ptr<MemoryRecordSet> People(RecordSetEngine engine = RecordSetEngine::ADO)
{
    // The engine defaults to ADO; the BDETable engine is used by the index-name test, where
    // IsTable reports true.
    auto set = std::make_unique<MemoryRecordSet>(engine);
    set->SetFieldDefs({{"Name", ftString, 20},
                       {"Age", ftInteger, 4},
                       {"Salary", ftFloat, 8},
                       {"Born", ftDate, 8},
                       {"Active", ftBoolean, 2}});
    set->AppendRow({"Anna", 34, 2500.5, QDate(1990, 3, 1), true});
    set->AppendRow({"bob", 25, 1800.0, QDate(1999, 7, 15), false});
    set->AppendRow({"Carl O'Neil", 41, 3100.25, QDate(1983, 1, 20), true});
    set->AppendRow({"Dora", 25, 2200.0, QDate(1999, 2, 1), true});
    // An invalid QVariant stores NULL: the field reads as null with empty text, matches "= NULL",
    // and sorts first ascending and last descending.
    set->AppendRow({"Eve", 52, QVariant(), QVariant(), false});
    set->Open();
    return set;
}

// Starts again from First and reads until Eof, so the result follows the current filter and sort
// and leaves the cursor at Eof; asking for "name" in lower case relies on field names being
// matched without case.
QStringList Names(RecordSet &set)
{
    QStringList names;
    for (set.First(); !set.Eof(); set.Next())
        names << set.FieldByName("name").AsString();
    return names;
}

TEST(MemoryRecordSetTest, CursorWalksRecordsAndStopsAtTheEnds)
{
    auto set = People();
    EXPECT_EQ(set->RecordCount(), 5);
    set->First();
    EXPECT_TRUE(set->Bof());
    EXPECT_FALSE(set->Eof());
    // RecNo counts from 1, and an empty open set reports 0.
    EXPECT_EQ(set->RecNo(), 1);
    for (int i = 0; i < 4; ++i)
        set->Next();
    EXPECT_FALSE(set->Eof());
    EXPECT_EQ(set->Fields(0).AsString(), "Eve");
    set->Next();
    // Next past the last row sets Eof but leaves the fields on that row; Prior from there goes to
    // the fourth row, so the Eof position counts as one beyond the last.
    EXPECT_TRUE(set->Eof());
    EXPECT_EQ(set->Fields(0).AsString(), "Eve") << "Eof stays on the last record";
    set->Prior();
    EXPECT_FALSE(set->Eof());
    EXPECT_EQ(set->Fields(0).AsString(), "Dora");
}

TEST(MemoryRecordSetTest, EmptyAndClosedRecordSets)
{
    MemoryRecordSet set;
    set.SetFieldDefs({{"A", ftString, 10}});
    // Moving the cursor of a set that is not open throws; once open, an empty set is at Eof with
    // null fields.
    EXPECT_THROW(set.First(), RecordSetError);
    set.Open();
    set.First();
    EXPECT_TRUE(set.IsEmpty());
    EXPECT_TRUE(set.Eof());
    EXPECT_TRUE(set.Fields(0).IsNull());
    EXPECT_EQ(set.RecNo(), 0);
}

TEST(MemoryRecordSetTest, FieldsAreFoundWithoutCaseAndGiveTheirText)
{
    auto set = People();
    set->First();
    EXPECT_EQ(set->FieldByName("AGE").DataType(), ftInteger);
    // Floats print without trailing zeros, dates as year-month-day and booleans as True or False.
    EXPECT_EQ(set->FieldByName("Salary").AsString(), "2500.5");
    EXPECT_EQ(set->FieldByName("Born").AsString(), "1990-03-01");
    EXPECT_EQ(set->FieldByName("Active").AsString(), "True");
    EXPECT_EQ(set->FindField("nope"), nullptr);
    // FindField returns nullptr for an unknown name, whereas FieldByName throws.
    EXPECT_THROW(set->FieldByName("nope"), RecordSetError);
    EXPECT_EQ(set->FieldDefAt(0).Size, 20);
    for (int i = 0; i < 4; ++i)
        set->Next();
    EXPECT_TRUE(set->FieldByName("Salary").IsNull());
    EXPECT_EQ(set->FieldByName("Salary").AsString(), "");
}

// Lookups are remembered per name as asked (the very string asked again, too);
// a change of the field definitions must not leave an old answer behind.
TEST(MemoryRecordSetTest, FieldLookupFollowsChangedDefinitions)
{
    MemoryRecordSet set;
    const QString heldAge = QString::fromLatin1("AGE");
    const QString heldName = QString::fromLatin1("name");
    set.SetFieldDefs({{"Name", ftString, 20}});
    // A miss for "AGE" is asked here and again after the redefinition, where it must now find the
    // second field; the held strings repeat each lookup with the very same QString object, so a
    // remembered answer tied to that string must be dropped when definitions change.
    EXPECT_EQ(set.FindField("AGE"), nullptr);
    EXPECT_EQ(set.FindField("name"), &set.Fields(0));
    EXPECT_EQ(set.FindField(heldAge), nullptr);
    EXPECT_EQ(set.FindField(heldName), &set.Fields(0));
    set.SetFieldDefs({{"Id", ftInteger, 4}, {"Age", ftInteger, 4}});
    EXPECT_EQ(set.FindField("AGE"), &set.Fields(1));
    EXPECT_EQ(set.FindField("name"), nullptr);
    EXPECT_EQ(set.FindField(heldAge), &set.Fields(1));
    EXPECT_EQ(set.FindField(heldName), nullptr);
    set.AddFieldDef("NAME", ftString, 10);
    EXPECT_EQ(set.FindField("name"), &set.Fields(2));
    EXPECT_EQ(set.FindField(heldName), &set.Fields(2));
    // A thousand distinct misses come before the "id" lookup, so lookups must still answer
    // correctly after many remembered names.
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(set.FindField(QStringLiteral("missing%1").arg(i)), nullptr);
    EXPECT_EQ(set.FindField("id"), &set.Fields(0));
}

// A field read more than once per record keeps its text for the row; rows
// replaced under the same position must not show the old text, whether the
// field keeps its text or not.
TEST(MemoryRecordSetTest, FieldTextFollowsChangedRows)
{
    // Reading once, twice and three times per row makes sure the case where the field keeps its
    // text is reached, whatever read count starts that.
    for (const int readsPerRecord : {1, 2, 3}) {
        SCOPED_TRACE(readsPerRecord);
        MemoryRecordSet set;
        set.SetFieldDefs({{"Price", ftFloat, 8}});
        set.AppendRow({1.5});
        set.AppendRow({2.5});
        set.Open();
        set.First();
        // The reference is taken once and used across ClearRows, AppendRow and Close, so the same
        // field object must show the current row, or empty text when there is none.
        RecordField &price = set.FieldByName("Price");
        auto expectText = [&](const char *text) {
            for (int i = 0; i < readsPerRecord; ++i)
                EXPECT_EQ(price.AsString(), text);
        };
        expectText("1.5");
        set.Next();
        expectText("2.5");
        set.ClearRows();
        // After ClearRows no row is current, so the text is empty; the rows appended next sit at
        // the old positions and must not show 1.5 or 2.5.
        expectText("");
        set.AppendRow({7.25});
        set.AppendRow({8.75});
        set.First();
        expectText("7.25");
        set.Next();
        expectText("8.75");
        set.Prior();
        expectText("7.25");
        set.Close();
        expectText("");
    }
}

TEST(MemoryRecordSetTest, ValueTexts)
{
    struct Case
    {
        QVariant value;
        TFieldType type;
        QString expected;
    };
    // Whole floats drop their fraction, FMTBcd keeps the text as given with its trailing zero, a
    // date-time at midnight prints the date alone, memo bytes are read as UTF-8, and strings keep
    // their trailing spaces.
    const Case cases[] = {
        {3.0, ftFloat, "3"},
        {0.1, ftFloat, "0.1"},
        {-12.75, ftCurrency, "-12.75"},
        {qlonglong(5000000000), ftLargeint, "5000000000"},
        {QString("12.50"), ftFMTBcd, "12.50"},
        {QDateTime(QDate(2012, 3, 5), QTime(14, 30)), ftDateTime, "2012-03-05 14:30:00"},
        {QDateTime(QDate(2012, 3, 5), QTime(0, 0)), ftDateTime, "2012-03-05"},
        {QTime(8, 5, 9), ftTime, "08:05:09"},
        {1, ftBoolean, "True"},
        {QByteArray("memo \xc3\xa9"), ftMemo, QString::fromUtf8("memo \xc3\xa9")},
        {QString("kept  "), ftString, "kept  "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FieldValueText(c.value, c.type), c.expected) << c.value.toString().toStdString();
}

// Floating values keep fifteen significant digits, the form of "%.15g" except
// that a value lying exactly halfway rounds away from zero.
TEST(MemoryRecordSetTest, FloatTexts)
{
    struct Case
    {
        double value;
        QString expected;
    };
    // For example 0.1 + 0.2 is stored just above 0.3 and prints as 0.3 at fifteen digits; 1e15
    // needs sixteen digits, so it switches to exponent form; 763287067388048.5 lies exactly
    // halfway and goes away from zero to ...049, and 36603815374805.25 keeps one decimal and
    // rounds .25 up to .3.
    const Case cases[] = {
        {0.5, "0.5"},
        {2.5, "2.5"},
        {0.25, "0.25"},
        {-0.0, "0"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {1e15 - 1, "999999999999999"},
        {1e15, "1e+15"},
        {1000000000000000.5, "1e+15"},
        {999999999999999.5, "1e+15"},
        {763287067388048.5, "763287067388049"},
        {-763287067388048.5, "-763287067388049"},
        {36603815374805.25, "36603815374805.3"},
        {123456789012345.6, "123456789012346"},
        {1e16, "1e+16"},
        {9007199254740992.0, "9.00719925474099e+15"},
        {1e21, "1e+21"},
        {-1.5e300, "-1.5e+300"},
        {1.7976931348623157e308, "1.79769313486232e+308"},
        {2.2250738585072014e-308, "2.2250738585072e-308"},
        {5e-324, "4.94065645841247e-324"},
        {1e-5, "1e-05"},
        {0.00015, "0.00015"},
        {-1e-7, "-1e-07"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FieldValueText(c.value, ftFloat), c.expected) << c.value;
}

// Bit patterns over the whole range and values halfway between fifteen-digit
// neighbours give the text of Qt's own fifteen-digit conversion.
TEST(MemoryRecordSetTest, FloatTextsMatchQtConversion)
{
    // A fixed seed keeps the values the same on every run. Random bits reinterpreted as doubles
    // cover every exponent and are kept only when finite and not whole. The x.5 values below 2e15
    // and the x.25 values below 2e13 are exact in a double and land halfway between fifteen-digit
    // neighbours whenever the whole part has fifteen or fourteen digits.
    std::mt19937_64 random(7);
    std::vector<double> values;
    for (int i = 0; i < 20000; ++i) {
        const quint64 bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value) && value != std::trunc(value))
            values.push_back(value);
        values.push_back(static_cast<double>(random() % 2000000000000000) + 0.5);
        values.push_back(static_cast<double>(random() % 20000000000000) + 0.25);
    }
    for (double value : values)
        ASSERT_EQ(FieldValueText(value, ftFloat), QString::number(value, 'g', 15)) << value;
}

TEST(MemoryRecordSetTest, FilterSyntax)
{
    struct Case
    {
        const char *filter;
        QStringList expected;
    };
    // Text comparisons ignore case, quotes may be single or double, and a doubled single quote
    // stands for one quote. LIKE takes * and % as wildcards, while a dot is literal, so 'a.n*'
    // matches nothing. AND binds tighter than OR, so the mixed case reads as 41 OR (25 AND the
    // named row), and parentheses override that.
    const Case cases[] = {
        {"Age = 25", {"bob", "Dora"}},
        {"Age <> 25", {"Anna", "Carl O'Neil", "Eve"}},
        {"Age > 34", {"Carl O'Neil", "Eve"}},
        {"Age >= 34", {"Anna", "Carl O'Neil", "Eve"}},
        {"Age < 30", {"bob", "Dora"}},
        {"Age <= 34", {"Anna", "bob", "Dora"}},
        {"Salary > 2200.0", {"Anna", "Carl O'Neil"}},
        {"Salary < -1", {}},
        {"Name = 'BOB'", {"bob"}},
        {"Name = \"anna\"", {"Anna"}},
        {"Name = 'Carl O''Neil'", {"Carl O'Neil"}},
        {"Name > 'c'", {"Carl O'Neil", "Dora", "Eve"}},
        {"Name LIKE 'd*'", {"Dora"}},
        {"Name like '%o%'", {"bob", "Carl O'Neil", "Dora"}},
        {"Name LIKE '*e'", {"Eve"}},
        {"Name LIKE 'a.n*'", {}},
        {"Age = 25 AND Salary > 2000", {"Dora"}},
        {"Age = 25 OR Age = 52", {"bob", "Dora", "Eve"}},
        {"Age = 41 OR Age = 25 AND Name = 'Dora'", {"Carl O'Neil", "Dora"}},
        {"(Age = 41 OR Age = 25) AND Active = True", {"Carl O'Neil", "Dora"}},
        {"((Age = 52))", {"Eve"}},
        {"Born >= #1999-01-01#", {"bob", "Dora"}},
        {"Born < #7/15/1999#", {"Anna", "Carl O'Neil", "Dora"}},
        {"Born = #1999-07-15 00:00:00#", {"bob"}},
        {"Salary = NULL", {"Eve"}},
        {"Salary <> null", {"Anna", "bob", "Carl O'Neil", "Dora"}},
        {"Salary < 99999", {"Anna", "bob", "Carl O'Neil", "Dora"}},
        {"[Age] = '25'", {"bob", "Dora"}},
        {"Active = False", {"bob", "Eve"}},
        {"  ", {"Anna", "bob", "Carl O'Neil", "Dora", "Eve"}},
    };
    auto set = People();
    for (const Case &c : cases) {
        set->SetFiltered(false);
        set->SetFilter(c.filter);
        set->SetFiltered(true);
        // Dates are written between # signs, as year-month-day or month/day/year. NULL is matched
        // only by = NULL and <> NULL, and a NULL salary fails every other comparison, even Salary
        // < 99999. Bracketed field names are accepted, and a quoted number is compared with an
        // integer column as a number. RecordCount counts only the rows that pass.
        EXPECT_EQ(Names(*set), c.expected) << c.filter;
        EXPECT_EQ(set->RecordCount(), c.expected.size()) << c.filter;
    }
}

TEST(MemoryRecordSetTest, BadFilterTextThrowsAndKeepsThePreviousFilter)
{
    // The bad texts lack an operand or a closing parenthesis, name an unknown field, give
    // non-numeric text for an integer field, hold a broken date or an unclosed quote, use LIKE
    // with a number, order against NULL, use an unknown operator, or set two conditions with no
    // AND or OR.
    const char *bad[] = {
        "Age",         "Age =",        "Age = 25 AND",        "(Age = 25",           "Age = 25)",
        "Nope = 1",    "Age = 'many'", "Born = #not a date#", "Born = #1999-01-01",  "Name = 'open",
        "Name LIKE 5", "Age > NULL",   "Age == 25",           "Age = 25 Name = 'x'", "Age ! 25",
    };
    auto set = People();
    set->SetFilter("Age = 25");
    set->SetFiltered(true);
    for (const char *text : bad) {
        EXPECT_THROW(set->SetFilter(text), RecordSetError) << text;
        EXPECT_EQ(set->Filter(), "Age = 25") << text;
        EXPECT_EQ(Names(*set), QStringList({"bob", "Dora"})) << text;
    }
}

TEST(MemoryRecordSetTest, LongAndDeepFiltersAreHandledWithoutExhaustingTheStack)
{
    auto set = People();
    // A chain of 100001 comparisons alternates OR and AND; every row has an age above 0 and the
    // chain starts with that test, so all five rows pass.
    QString chain = "Age > 0";
    for (int i = 0; i < 100000; ++i)
        chain += i % 2 ? " AND Age > 0" : " OR Age < 0";
    set->SetFilter(chain);
    set->SetFiltered(true);
    EXPECT_EQ(set->RecordCount(), 5);
    const QString deep = QString(100000, u'(') + "Age = 25" + QString(100000, u')');
    // Deep nesting is refused with RecordSetError instead of overflowing the stack, while fifty
    // levels still parse; with Filtered already on, the new filter applies at once.
    EXPECT_THROW(set->SetFilter(deep), RecordSetError);
    const QString nested = QString(50, u'(') + "Age = 25" + QString(50, u')');
    set->SetFilter(nested);
    EXPECT_EQ(set->RecordCount(), 2);
}

TEST(MemoryRecordSetTest, FilterSetBeforeOpeningIsCheckedOnOpen)
{
    MemoryRecordSet set;
    // The filter names a field that is not defined yet, so it is checked only at Open, which
    // throws and leaves the set closed; a valid filter set afterwards applies at the next Open.
    set.SetFilter("Missing = 1");
    set.SetFiltered(true);
    set.SetFieldDefs({{"A", ftInteger, 4}});
    EXPECT_THROW(set.Open(), RecordSetError);
    EXPECT_FALSE(set.Active());
    set.SetFilter("A > 1");
    set.AppendRow({1});
    set.AppendRow({2});
    set.Open();
    EXPECT_EQ(set.RecordCount(), 1);
    set.SetFiltered(false);
    EXPECT_EQ(set.RecordCount(), 2);
}

TEST(MemoryRecordSetTest, SortText)
{
    struct Case
    {
        const char *sort;
        QStringList expected;
    };
    // An empty sort keeps the order rows were appended in. Keys are separated by commas, field
    // names and ASC or DESC are matched without case, and text is compared without case, which
    // puts the lower-case name between the ones starting with A and C. NULL values sort first in
    // ascending order, and False sorts before True.
    const Case cases[] = {
        {"", {"Anna", "bob", "Carl O'Neil", "Dora", "Eve"}},
        {"Name DESC", {"Eve", "Dora", "Carl O'Neil", "bob", "Anna"}},
        {"Age", {"bob", "Dora", "Anna", "Carl O'Neil", "Eve"}},
        {"Age DESC, Name", {"Eve", "Carl O'Neil", "Anna", "bob", "Dora"}},
        {"age desc,name desc", {"Eve", "Carl O'Neil", "Anna", "Dora", "bob"}},
        {"Salary ASC", {"Eve", "bob", "Dora", "Anna", "Carl O'Neil"}},
        {"Salary DESC", {"Carl O'Neil", "Anna", "Dora", "bob", "Eve"}},
        {"Born", {"Eve", "Carl O'Neil", "Anna", "Dora", "bob"}},
        {"[Active], Age DESC", {"Eve", "bob", "Carl O'Neil", "Anna", "Dora"}},
    };
    auto set = People();
    for (const Case &c : cases) {
        set->SetSort(c.sort);
        EXPECT_EQ(Names(*set), c.expected) << c.sort;
    }
}

TEST(MemoryRecordSetTest, BadSortTextThrowsAndKeepsTheOrder)
{
    auto set = People();
    set->SetSort("Age DESC");
    // The bad texts name an unknown field or direction, leave an empty key at either end, give two
    // names without a comma, or quote a name.
    for (const char *text : {"Nope", "Age DOWN", "Age,", ",Age", "Age Name", "'Age'"}) {
        EXPECT_THROW(set->SetSort(text), RecordSetError) << text;
        EXPECT_EQ(set->Sort(), "Age DESC");
    }
    // The order is still Age DESC, so the oldest row comes first.
    EXPECT_EQ(Names(*set).first(), "Eve");
}

TEST(MemoryRecordSetTest, FilterAndSortTogetherAndTableIndexNames)
{
    auto set = People(RecordSetEngine::BDETable);
    EXPECT_TRUE(set->IsTable());
    set->SetFilter("Active = True");
    set->SetFiltered(true);
    set->SetIndexFieldNames("Age;Name");
    // Index field names are separated by semicolons; only the active rows remain, ordered by age
    // 25, 34 and 41, and an empty list gives back the order rows were appended in.
    EXPECT_EQ(Names(*set), QStringList({"Dora", "Anna", "Carl O'Neil"}));
    set->SetIndexFieldNames("");
    EXPECT_EQ(Names(*set), QStringList({"Anna", "Carl O'Neil", "Dora"}));
    EXPECT_THROW(set->SetIndexFieldNames("Age;Nope"), RecordSetError);
}

TEST(MemoryRecordSetTest, ParamsAreFoundByName)
{
    MemoryRecordSet set;
    // The two parameters differ only in case: ParamByName ignores case and finds the first one
    // added, while FindParam with CaseSensitive finds the exact name. A parameter added with an
    // invalid value reads as null, and so does one after Clear.
    set.AddParam({"Id", ftInteger, 5});
    set.AddParam({"id", ftString, QVariant()});
    EXPECT_EQ(set.ParamByName("ID").DataType, ftInteger);
    EXPECT_EQ(set.FindParam("id", Qt::CaseSensitive)->DataType, ftString);
    EXPECT_TRUE(set.Param(1).IsNull());
    set.Param(0).Clear();
    EXPECT_TRUE(set.Param(0).IsNull());
    set.RemoveParam(0);
    EXPECT_EQ(set.ParamCount(), 1);
    EXPECT_THROW(set.ParamByName("other"), RecordSetError);
    EXPECT_THROW(set.NewQuery(), RecordSetError);
}

TEST(MemoryRecordSetTest, RowsMustFitTheFieldDefinitions)
{
    MemoryRecordSet set;
    set.SetFieldDefs({{"A", ftInteger, 4}, {"B", ftBlob, 0}});
    // A row with fewer values than field definitions is refused; blob bytes come back exactly, and
    // an integer field gives empty blob bytes.
    EXPECT_THROW(set.AppendRow({1}), RecordSetError);
    set.AppendRow({1, QByteArray("\x89PNG", 4)});
    set.Open();
    set.First();
    EXPECT_EQ(set.FieldByName("b").BlobBytes(), QByteArray("\x89PNG", 4));
    EXPECT_TRUE(set.FieldByName("a").BlobBytes().isEmpty());
}

} // namespace
