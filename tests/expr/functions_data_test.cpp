/*
 * Tests the data-bound expression functions against a two-record in-memory report built by Orders:
 * field lookup, null tests, field existence, NVL, query parameters, one-value queries, and the
 * file functions that resolve names beside the report template. Each table case calls a function
 * by name with raw argument texts through CallFunction. It compares the Outcome string,
 * "text/kind" or "<unevaluated>" when the call is left standing. The tables read the report's
 * current record, so a GoTo between tables changes what they see. Two tests run whole texts
 * through ExpressionValue to show that nothing read from a record set or a text buffer survives a
 * change to it.
 */
#include "expr/functions_format.h"
#include "functions_test_support.h"
#include "report_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The eight fields cover each kind FIELDVAL reads, plus a blob and a field whose name itself
// carries quotes. Record 1 holds an apostrophe name and a null Note. Record 2 holds a blank name,
// a null date, zeros and a filled Note, so the two tables below see opposite null cases.
ReportWithData Orders()
{
    return ReportWithData(
        {{"Name", ftString, 20},
         {"Qty", ftInteger, 4},
         {"Price", ftFloat, 8},
         {"Note", ftString, 20},
         {"Shipped", ftDate, 8},
         {"Paid", ftBoolean, 1},
         {"Photo", ftBlob, 0},
         {"'Odd'", ftString, 5}},
        {{"O'Neil", 3, 2.5, QVariant(), QDate(2024, 3, 5), true, QByteArray("\x89PNG"), "x"},
         {"  ", 0, 0.0, "late", QVariant(), false, QVariant(), "y"}});
}

// Only the report's address is stored, so the report must outlive every call made with the
// returned context.
expr::EvaluationContext Context(TROZedazi &report)
{
    expr::EvaluationContext context;
    context.Report = &report;
    return context;
}

// Arguments are raw expression texts with their quotes, as a caller would write them; outcome is
// the expected Outcome string.
struct Case
{
    const char *name;
    QStringList arguments;
    QString outcome;
};

TEST(DataFunctions, FieldValuesNullsAndExistence)
{
    ReportWithData r = Orders();
    TFormatSettings us;
    FormatSettingsScope scope(us);
    // The first table runs on record 1. Bare, quoted, doubly quoted and upper-case names all find
    // Name, and the text comes back quoted with its apostrophe doubled, as 'O''Neil'. A null Note
    // gives empty text of kind 1. The blob, an unknown name, an empty name and a lone quote leave
    // the call standing. NVL takes the doubly quoted name only in FIELDVAL's place, not its own.
    const Case first[] = {
        {"FIELDVAL", {"Name"}, "'O''Neil'/2"},
        {"FIELDVAL", {"'Name'"}, "'O''Neil'/2"},
        {"FIELDVAL", {"''Name''"}, "'O''Neil'/2"},
        {"FIELDVAL", {"NAME"}, "'O''Neil'/2"},
        {"FIELDVAL", {"Qty"}, "3/3"},
        {"FIELDVAL", {"Price"}, "2.5/4"},
        {"FIELDVAL", {"Paid"}, "True/1"},
        {"FIELDVAL", {"Note"}, "/1"},
        {"FIELDVAL", {"Photo"}, "<unevaluated>"},
        {"FIELDVAL", {"NoSuchField"}, "<unevaluated>"},
        {"FIELDVAL", {""}, "<unevaluated>"},
        {"FIELDVAL", {"'"}, "<unevaluated>"},
        {"FIELDVAL", {"'Odd'"}, "'x'/2"},
        {"ISNULL", {"Note"}, "True/1"},
        {"ISNULL", {"'Qty'"}, "False/1"},
        {"ISNULL", {"NoSuchField"}, "<unevaluated>"},
        {"FIELDEXISTS", {"price"}, "True/1"},
        {"FIELDEXISTS", {"''Price''"}, "True/1"},
        {"FIELDEXISTS", {"NoSuchField"}, "False/1"},
        {"FIELDEXISTS", {""}, "<unevaluated>"},
        {"NVL", {"Note", "'none'"}, "'none'/1"},
        {"NVL", {"Qty", "0"}, "3/3"},
        {"NVL", {"'Name'", "0"}, "'O''Neil'/2"},
        {"NVL", {"''Name''", "0"}, "<unevaluated>"},
        {"NVL", {"Qty"}, "<unevaluated>"},
    };
    for (const auto &c : first)
        EXPECT_EQ(Outcome(CallFunction(c.name, c.arguments, Context(r.report))), c.outcome)
            << c.name << "(" << c.arguments.join(", ").toStdString() << ")";

    // Moving to record 2 makes the same calls read the blank name, the filled Note and the null
    // date.
    r.GoTo(2);
    const Case second[] = {
        {"FIELDVAL", {"Name"}, "  /1"}, // blank texts stay unquoted words
        {"FIELDVAL", {"Note"}, "'late'/2"},
        {"FIELDVAL", {"Shipped"}, "/1"},
        {"NVL", {"Note", "'none'"}, "'late'/2"},
    };
    for (const auto &c : second)
        EXPECT_EQ(Outcome(CallFunction(c.name, c.arguments, Context(r.report))), c.outcome)
            << c.name << "(" << c.arguments.join(", ").toStdString() << ")";
}

// The same text is evaluated for every record of every report: nothing
// learned about a field may outlive the record set it came from.
TEST(DataFunctions, RepeatedTextsFollowTheirRecordSet)
{
    // One text mixes a quoted and a bare field name, so both lookup forms pass through whatever
    // the report keeps between evaluations. Traced: Orders record 1 gives 3 * 2.5 = 7.5, second
    // record 1 gives 5 * 1.5 = 7.5, second record 2 gives 7 * 2.0 = 14, and Orders record 2 gives
    // 0 * 0.0 = 0.
    const QString text = QStringLiteral("FIELDVAL('Qty') * FIELDVAL(Price)");
    ReportWithData first = Orders();
    ReportWithData second({{"Qty", ftInteger, 4}, {"Price", ftFloat, 8}}, {{5, 1.5}, {7, 2.0}});
    ReportWithData renamed({{"Quantity", ftInteger, 4}, {"Price", ftFloat, 8}}, {{5, 1.5}});
    // The same text object is shared by all three reports, so any per-text state is reached from
    // each of them.
    const auto value = [&text](ReportWithData &r) {
        return r.report.ExpressionValue(0, text, nullptr);
    };
    // Later rounds repeat the first, so a result carried over from an earlier evaluation would
    // show as a mismatch.
    for (int round = 0; round < 3; ++round) {
        first.GoTo(1);
        second.GoTo(1);
        EXPECT_EQ(value(first), "7.5");
        EXPECT_EQ(value(second), "7.5");
        second.GoTo(2);
        EXPECT_EQ(value(second), "14");
        first.GoTo(2);
        EXPECT_EQ(value(first), "0");
        // A field that is gone leaves its call in place.
        EXPECT_EQ(value(renamed), "FIELDVAL ( 'Qty' ) * 1.5");
    }
    // A record set replaced under the report.
    first.report.Dataset = second.data;
    // With second's record set installed under first.report, moving second's cursor to record 2
    // changes what first reads: 7 * 2.0 = 14.
    second.GoTo(2);
    EXPECT_EQ(value(first), "14");
    first.report.Dataset = renamed.data;
    EXPECT_EQ(value(first), "FIELDVAL ( 'Qty' ) * 1.5");
    // The same record set given new fields: Qty is renamed, then back again.
    const auto refield = [&second](const char *quantity) {
        second.data->Close();
        second.data->SetFieldDefs({{"Price", ftFloat, 8}, {quantity, ftInteger, 4}});
        second.data->AppendRow({2.0, 3});
        second.data->Open();
        second.GoTo(1);
    };
    // With Qty gone, its call stays in the text while Price still reads 2; renamed back, 3 * 2 =
    // 6.
    refield("Quantity");
    EXPECT_EQ(value(second), "FIELDVAL ( 'Qty' ) * 2");
    refield("Qty");
    EXPECT_EQ(value(second), "6");
}

// A text over characters it does not own may change under the same address:
// it must be read again, not taken for the text seen there before.
TEST(DataFunctions, ATextOverABufferThatChangesIsReadAgain)
{
    ReportWithData r = Orders();
    r.GoTo(1);
    // QString::fromRawData shares the array without copying it, and the size minus one leaves out
    // the terminating zero. Writes into buffer are therefore seen through text.
    char16_t buffer[] = u"FIELDVAL(Qty  ) * 2";
    const QString text = QString::fromRawData(reinterpret_cast<const QChar *>(buffer),
                                              qsizetype(std::size(buffer)) - 1);
    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(r.report.ExpressionValue(0, text, nullptr), "6");
    // "FIELDVAL(" is nine characters, so the five characters "Qty  " are overwritten and the text
    // becomes FIELDVAL(Price) * 2, which is 2.5 * 2 = 5.
    std::copy_n(u"Price", 5, buffer + 9);
    EXPECT_EQ(r.report.ExpressionValue(0, text, nullptr), "5");
}

TEST(DataFunctions, WithoutAReportEveryCallStays)
{
    // No context is passed, so there is no report, and each data function, SUM included, leaves a
    // field-naming call standing.
    for (const char *name : {"FIELDVAL", "ISNULL", "FIELDEXISTS", "PARAMVAL", "QUERYRES", "SUM"})
        EXPECT_EQ(Outcome(CallFunction(name, {"Qty"})), "<unevaluated>") << name;
}

TEST(DataFunctions, QueryParameters)
{
    ReportWithData r = Orders();
    r.data->AddParam({"Since", ftDate, QVariant("2024-01-01")});
    r.data->AddParam({"Open", ftBoolean, QVariant(true)});
    r.data->AddParam({"Top", ftInteger, QVariant(10)});
    // The leading spaces and the SELECT make the data source a query, so PARAMVAL reads the record
    // set's parameters. Names match in any case ("top"), and a date parameter held as text comes
    // back quoted with kind 2.
    r.report.SetDSName("  SELECT * FROM Orders WHERE Shipped > :Since");
    const Case cases[] = {
        {"PARAMVAL", {"Since"}, "'2024-01-01'/2"},
        {"PARAMVAL", {"Open"}, "True/1"},
        {"PARAMVAL", {"top"}, "10/3"},
        {"PARAMVAL", {"Missing"}, "<unevaluated>"},
        {"PARAMVAL", {""}, "<unevaluated>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Outcome(CallFunction(c.name, c.arguments, Context(r.report))), c.outcome)
            << c.arguments.join(", ").toStdString();

    // A leading comment before the select still makes a query; a table name does not.
    r.report.SetDSName("/* orders */ select * from Orders");
    EXPECT_EQ(Outcome(CallFunction("PARAMVAL", {"Top"}, Context(r.report))), "10/3");
    // A bare table name is not a query, so the same parameter call stays unevaluated.
    r.report.SetDSName("Orders");
    EXPECT_EQ(Outcome(CallFunction("PARAMVAL", {"Top"}, Context(r.report))), "<unevaluated>");
}

TEST(DataFunctions, OneValueQueries)
{
    ReportWithData r = Orders();
    QString lastSql;
    // The factory supplies the record set for each one-value query; its first value returns quoted
    // with the apostrophe doubled.
    r.data->SetQueryFactory([&lastSql] {
        auto q = std::make_unique<MemoryRecordSet>();
        q->AddFieldDef("Total", ftString, 10);
        q->AppendRow({"it's 7"});
        return q;
    });
    EXPECT_EQ(Outcome(CallFunction("QUERYRES", {"select Total from T"}, Context(r.report))),
              "'it''s 7'/2");
    // The RecordSetError thrown by the factory does not leave CallFunction: the call stays
    // unevaluated.
    r.data->SetQueryFactory(
        []() -> std::unique_ptr<RecordSet> { throw RecordSetError("no such table"); });
    EXPECT_EQ(Outcome(CallFunction("QUERYRES", {"select x from Nowhere"}, Context(r.report))),
              "<unevaluated>");
}

TEST(FileFunctions, TimesSizesAndParts)
{
    // QTemporaryDir removes the directory when the test ends. Five bytes are written so that
    // FILESIZE reports 5.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("Notes.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("12345");
    file.close();

    TROZedazi report;
    // report.dtt is never created; only its folder is used to resolve relative file names.
    report.TemplateFileName = dir.filePath("report.dtt");
    const QString quotedPath = "'" + dir.filePath("Notes.txt") + "'";
    const QString folder = QDir(dir.path()).absolutePath();
    // A missing file gives an empty kind 2 result rather than a standing call: bare for FILESIZE,
    // quoted for the name and date functions. EXTRACTFILEDIR ends without a separator, and
    // EXTRACTFILEPATH keeps one.
    const Case cases[] = {
        {"FILESIZE", {quotedPath}, "5/3"},
        {"FILESIZE", {"'Notes.txt'"}, "5/3"}, // beside the template
        {"FILESIZE", {"'notes.TXT'"}, "5/3"}, // names written on Windows ignore case
        {"FILESIZE", {"'missing.txt'"}, "/2"},
        {"EXTRACTFILENAME", {"'Notes.txt'"}, "'Notes.txt'/2"},
        {"EXTRACTFILEEXT", {"'Notes.txt'"}, "'.txt'/2"},
        {"EXTRACTFILEDIR", {"'Notes.txt'"}, "'" + folder + "'/2"},
        {"EXTRACTFILEPATH", {"'Notes.txt'"}, "'" + folder + "/'/2"},
        {"EXTRACTFILENAME", {"'missing.txt'"}, "''/2"},
        {"FILELASTMODIFIED", {"'missing.txt'"}, "''/2"},
    };
    expr::EvaluationContext context;
    context.Report = &report;
    for (const auto &c : cases)
        EXPECT_EQ(Outcome(CallFunction(c.name, c.arguments, context)), c.outcome)
            << c.name << "(" << c.arguments.join(", ").toStdString() << ")";

    // The file times vary from run to run. Only the value inside the enclosing quotes, taken by
    // mid(1, size - 2), is checked, and it must read back as a date-time.
    for (const char *name : {"FILECREATED", "FILELASTMODIFIED", "FILELASTACCESSED"}) {
        const auto result = CallFunction(name, {"'Notes.txt'"}, context);
        ASSERT_EQ(result.Outcome, expr::FunctionOutcome::Value) << name;
        const QString text = result.Result.Text.mid(1, result.Result.Text.size() - 2);
        EXPECT_TRUE(KzFormat::TextToDateTime(text).has_value())
            << name << " " << text.toStdString();
    }
}

} // namespace
