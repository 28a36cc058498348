/*
 * Tests how report objects turn their settings into the text they show: labels, data-bound texts,
 * expressions, file texts and check boxes. Most tests build a report over an in-memory record set
 * with ReportWithData, add one object, then walk a table of cases, setting text, mask and flags
 * before each GetValue call and comparing the result. Several run under German format settings, so
 * the locale's separators differ from the "." and "," written in the masks. One test compares
 * every value shown from a compactly held field against the same value read as a QVariant, over
 * ADO and ODBC sources, both trim settings and both locales.
 */
#include "expr/functions_format.h"
#include "functions_test_support.h"
#include "platform/memory_recordset.h"
#include "report_fixture.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <random>

namespace {

// Comma decimals and dot thousands make a mask's separators visibly map to the locale's, e.g.
// "#,##0" over 1234 gives "1.234" and "0.000" over 2.5 gives "2,500".
TFormatSettings German()
{
    TFormatSettings s;
    s.DecimalSeparator = u',';
    s.ThousandSeparator = u'.';
    s.DateSeparator = u'.';
    s.ShortDateFormat = "dd/mm/yyyy";
    s.LongTimeFormat = "hh:nn:ss";
    return s;
}

// The cases show trailing blanks go only with AutoSize, and HideZeros blanks a text that is
// exactly "0" after that trimming: "0 " hides with AutoSize but not without it, and "0.0" does not
// hide.
TEST(LabelValue, TrailingBlanksAndHiddenZeros)
{
    TROZedazi report;
    auto *label = CreatePrintable<TKZLabel>(report.DataBand());
    struct Case
    {
        const char *text;
        bool autoSize, hideZeros;
        const char *value;
    };
    const Case cases[] = {
        {"Total  ", false, false, "Total  "},
        {"Total  ", true, false, "Total"},
        {"0", false, true, ""},
        {"0 ", true, true, ""},
        {"0 ", false, true, "0 "},
        {"0.0", false, true, "0.0"},
        {"0", false, false, "0"},
    };
    // The label is reused, so each case sets all three properties it depends on rather than
    // relying on the previous case.
    for (const auto &c : cases) {
        label->SetText(c.text);
        label->SetAutoSize(c.autoSize);
        label->SetHideZeros(c.hideZeros);
        EXPECT_EQ(label->GetValue(), c.value) << c.text;
    }
    // AutoSize is turned off first so that AutoStretch alone accounts for dropping both the blank
    // and the tab.
    label->SetAutoSize(false);
    label->SetAutoStretch(true);
    label->SetText("x \t");
    EXPECT_EQ(label->GetValue(), "x");
}

// Record 1 holds ordinary values, record 2 zeros and nulls for the zero-hiding cases, record 3 a
// fraction that must round (0.125) and a negative integer for a mask's negative section.
ReportWithData Prices()
{
    return ReportWithData(
        {{"Price", ftFloat, 8},
         {"Qty", ftInteger, 4},
         {"Name", ftString, 10},
         {"Sold", ftDateTime, 8},
         {"Paid", ftBoolean, 1},
         {"Code", ftString, 10}},
        {{2.5, 1234, "Pen  ", QDateTime(QDate(2024, 3, 5), QTime(14, 7)), true, "abc"},
         {3.0, 0, QVariant(), QVariant(), false, "0"},
         {0.125, -7, "x", QVariant(), QVariant(), ""}});
}

TEST(DataTextValue, FieldTextsMasksAndZeros)
{
    ReportWithData r = Prices();
    FormatSettingsScope scope(German());
    auto *text = r.Add<TKZDBText>();
    struct Case
    {
        int record;
        const char *field;
        const char *mask;
        bool hideZeros, autoSize;
        const char *value;
    };
    // Worked cases: 0.125 without a mask shows "0,13", two decimals with the half rounded up; -7
    // under "000;(000)" takes the second section and shows "(007)"; a null date under "yyyy" shows
    // nothing.
    const Case cases[] = {
        // Without a mask floats with a fraction get two decimals, whole ones stay as read.
        {1, "Price", "", false, false, "2,50"},
        {2, "Price", "", false, false, "3"},
        {3, "Price", "", false, false, "0,13"},
        {1, "Price", "0.000", false, false, "2,500"},
        {1, "Qty", "#,##0", false, false, "1.234"},
        {3, "Qty", "000;(000)", false, false, "(007)"},
        {1, "Sold", "yyyy-mm-dd hh:nn", false, false, "2024-03-05 14:07"},
        {1, "Name", "0.00", false, false, "Pen  "}, // masks leave strings alone
        {1, "Name", "", false, true, "Pen"},
        {2, "Qty", "", true, false, ""},
        {2, "Qty", "", false, false, "0"},
        {2, "Code", "", true, false, ""}, // zero texts hide whatever the field's type
        {2, "Name", "0.00", false, false, ""},
        {2, "Sold", "yyyy", false, false, ""},
        {1, "NoSuchField", "", false, false, "NoSuchField"},
    };
    for (const auto &c : cases) {
        r.GoTo(c.record);
        text->SetText(c.field);
        text->SetMask(c.mask);
        text->SetHideZeros(c.hideZeros);
        text->SetAutoSize(c.autoSize);
        EXPECT_EQ(text->GetValue(), c.value) << c.record << " " << c.field << " " << c.mask;
    }
    // No field is found while the text is "NoSuchField", so the type is unknown; "sold" then finds
    // "Sold", so the lookup ignores case.
    EXPECT_EQ(text->DataType(), ftUnknown);
    text->SetText("sold");
    EXPECT_EQ(text->DataType(), ftDateTime);
}

// Floats and currency without a mask get two decimals when they have a
// fraction; BCD fields keep the text they were read with; a mask formats all four.
TEST(DataTextValue, FloatCurrencyAndBcdFieldsWithAndWithoutAMask)
{
    // Rows hold the same amount in each of the four field types; BCD values are given as texts so
    // their read form ("3.00", "-0.5") can be checked against the unmasked output.
    ReportWithData r(
        {{"Float", ftFloat, 8}, {"Money", ftCurrency, 8}, {"Dec", ftBCD, 8}, {"Fmt", ftFMTBcd, 8}},
        {{12.5, 12.5, "12.5", "12.5"},
         {3.0, 3.0, "3.00", "3.00"},
         {-0.5, -1234.125, "-0.5", "1234.125"}});
    FormatSettingsScope scope(German());
    auto *text = r.Add<TKZDBText>();
    struct Case
    {
        int record;
        const char *field;
        const char *mask;
        const char *value;
    };
    // Worked cases: -1234.125 as currency shows "-1234,13" with no mask and "-1.234,13" under
    // "#,##0.00"; the BCD text "3.00" stays as read but "0" turns it into "3".
    const Case cases[] = {
        {1, "Float", "", "12,50"},
        {1, "Money", "", "12,50"},
        {1, "Dec", "", "12.5"},
        {1, "Fmt", "", "12.5"},
        {1, "Float", "0.0", "12,5"},
        {1, "Money", "#,##0.00", "12,50"},
        {1, "Dec", "0.00", "12,50"},
        {1, "Fmt", "0.000", "12,500"},
        {2, "Float", "", "3"},
        {2, "Money", "", "3"},
        {2, "Dec", "", "3.00"},
        {2, "Dec", "0", "3"},
        {3, "Float", "", "-0,50"},
        {3, "Money", "", "-1234,13"},
        {3, "Money", "#,##0.00", "-1.234,13"},
        {3, "Dec", "", "-0.5"},
        {3, "Fmt", "#,##0.0", "1.234,1"},
    };
    for (const auto &c : cases) {
        r.GoTo(c.record);
        text->SetText(c.field);
        text->SetMask(c.mask);
        EXPECT_EQ(text->GetValue(), c.value) << c.record << " " << c.field << " " << c.mask;
    }
}

// With DrawBool set, neither the string field nor the Boolean field changes its value text: both
// give "True", the string one trimmed by AutoSize.
TEST(DataTextValue, BooleanBoxesKeepTheirText)
{
    ReportWithData r =
        ReportWithData({{"Paid", ftBoolean, 1}, {"Flag", ftString, 6}}, {{true, "True  "}});
    auto *text = r.Add<TKZDBText>();
    text->SetAutoSize(true);
    text->SetText("Flag");
    r.report.SetDrawBool(true);
    EXPECT_EQ(text->GetValue(), "True"); // only Boolean fields draw as boxes
    text->SetText("Paid");
    EXPECT_EQ(text->GetValue(), "True");
}

TEST(DataTextValue, UnreadableMaskedValuesRaise)
{
    ReportWithData r({{"Amount", ftCurrency, 8}, {"Due", ftDate, 8}}, {{"n/a", "soon"}});
    auto *text = r.Add<TKZDBText>();
    text->SetText("Amount");
    EXPECT_EQ(text->GetValue(), "???");
    text->SetMask("0.00");
    EXPECT_THROW(text->GetValue(), FscError);
    text->SetText("Due");
    text->SetMask("yyyy");
    EXPECT_THROW(text->GetValue(), FscError);
}

// One field of the given type over the values. Held compactly, its values
// are shown straight from the store; held as QVariants (a typed null first
// keeps the run so), only its texts are read, as for any other engine.
std::shared_ptr<MemoryRecordSet> OneFieldOver(TFieldType type, const std::vector<QVariant> &values,
                                              bool asVariants)
{
    // A width of 20 fits every text in the value lists.
    auto set = std::make_shared<MemoryRecordSet>();
    set->SetFieldDefs({{"F", type, 20}});
    if (asVariants)
        set->AppendRow({QVariant(QMetaType(QMetaType::Int))});
    for (const QVariant &value : values)
        set->AppendRow({value});
    set->Open();
    // The typed null, when present, is the first row; stepping past it leaves both forms of the
    // set on the first real value, so rows line up in the comparison test.
    set->First();
    if (asVariants)
        set->Next();
    return set;
}

// Doubles at rounding edges (0.005, 0.995, 4.35), around the 14 to 15 digit range where precision
// runs out, at the extremes of double, signed zero, infinities and NaN, followed by values from a
// fixed seed so each run sees the same set.
std::vector<QVariant> DoublesToShow()
{
    std::vector<QVariant> values;
    for (const double v : {0.0,
                           -0.0,
                           0.5,
                           -0.5,
                           0.05,
                           0.1 + 0.2,
                           12.5,
                           12.34,
                           -1234.125,
                           1.234,
                           0.001,
                           0.004,
                           0.005,
                           0.995,
                           5.0,
                           -5.0,
                           1e13 + 0.5,
                           12345678901234.5,
                           99999999999999.9,
                           1e14 + 0.25,
                           999999999999999.0,
                           1e15 + 2,
                           1e20,
                           -1e-20,
                           123456789.125,
                           4.35,
                           1e-5,
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::lowest(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()})
        values.emplace_back(v);
    std::mt19937_64 random(20261214);
    for (int i = 0; i < 3000; ++i) {
        // whole lies in [-1e13, 1e13); shifting it right by i % 40 bits and dividing by one of
        // four scales spreads magnitudes from large to tiny, e.g. i = 5 shifts by 5 and divides by
        // 100.
        const qint64 whole = qint64(random() % 20000000000000) - 10000000000000;
        const double scale[] = {10.0, 100.0, 1000.0, 1e6};
        values.emplace_back(double(whole >> (i % 40)) / scale[i % 4]);
    }
    for (int i = 0; i < 500; ++i) {
        // Random bit patterns reinterpreted as doubles reach exponents and subnormals the
        // arithmetic values miss; infinities and NaNs among them are skipped.
        const double bits = std::bit_cast<double>(random());
        if (std::isfinite(bits))
            values.emplace_back(bits);
    }
    values.emplace_back(); // null
    return values;
}

// The integer extremes of qint64 and both sides of the 15 to 16 digit boundary; the default
// QVariant last is a null.
std::vector<QVariant> IntegersToShow()
{
    std::vector<QVariant> values;
    for (const qint64 v :
         {qint64(0), qint64(-1), qint64(7), qint64(999999999999999), qint64(1000000000000000),
          std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()})
        values.emplace_back(qlonglong(v));
    values.emplace_back();
    return values;
}

// Texts with trailing or leading blanks, a tab, a control character, a non-breaking space, an
// empty text, numbers in both separator styles and "True", so each field type's trimming and
// conversion gets exercised.
std::vector<QVariant> TextsToShow()
{
    std::vector<QVariant> values;
    for (const QString &text :
         {QString("abc"), QString("Zürich  "), QString(" lead"), QString("tab\t"), QString("  "),
          QString(""), QString("0"), QString("12.5"), QString("12,5"), QString("1,234.5 "),
          QString("True"), QString("x\u0001"), QString("a\u00a0")})
        values.emplace_back(text);
    values.emplace_back();
    return values;
}

// Past the first text beyond Latin-1 a run holds UTF-16.
std::vector<QVariant> WideTextsToShow()
{
    std::vector<QVariant> values = TextsToShow();
    values.insert(values.begin(), QVariant(QString("日本  ")));
    values.emplace_back(QString("Ελλάδα"));
    return values;
}

// Shown from the held value or from the field's text, every value reads the
// same under every setting that applies without a mask.
TEST(DataTextValue, HeldValuesShowAsTheirTexts)
{
    struct Kind
    {
        const char *name;
        std::vector<QVariant> values;
        std::vector<TFieldType> types;
    };
    // Each value list is stored under several types, including mismatched ones such as integers as
    // Boolean or texts as dates, so conversions are compared too.
    const Kind kinds[] = {
        {"doubles", DoublesToShow(), {ftFloat, ftCurrency, ftString, ftFMTBcd, ftBCD}},
        {"integers", IntegersToShow(), {ftInteger, ftLargeint, ftFloat, ftCurrency, ftBoolean}},
        {"texts",
         TextsToShow(),
         {ftString, ftWideString, ftMemo, ftFMTBcd, ftFloat, ftBoolean, ftDate}},
        {"wide texts", WideTextsToShow(), {ftString, ftWideString, ftFloat}},
    };
    TROZedazi report;
    auto *text = CreatePrintable<TKZDBText>(report.DataBand());
    text->SetText("F");
    // A change of the source type closes the record set: it comes first.
    for (const TKZDataSourceType source : {dstADO, dstODBC}) {
        report.SetDataSourceType(source);
        for (const Kind &kind : kinds) {
            for (const TFieldType type : kind.types) {
                const auto held = OneFieldOver(type, kind.values, false);
                const auto read = OneFieldOver(type, kind.values, true);
                // The read set must not hold its values compactly, or both sides would take the
                // same path and the comparison would show nothing.
                ASSERT_EQ(read->Fields(0).Held().Held, HeldValue::Form::Unknown);
                for (size_t row = 0; row < kind.values.size(); ++row) {
                    // Compact holding is expected for every type except Boolean, and checked on
                    // every row so a change of form while moving through the run would fail.
                    ASSERT_EQ(held->Fields(0).Held().Held == HeldValue::Form::Unknown,
                              type == ftBoolean);
                    for (const bool trimmed : {false, true})
                        for (const bool german : {false, true}) {
                            text->SetAutoStretch(trimmed);
                            // The optional scope lives only for this iteration; leaving the loop
                            // body destroys it and restores the default settings.
                            std::optional<FormatSettingsScope> de;
                            if (german)
                                de.emplace(German());
                            // Both sets sit on the same row because they advance together below;
                            // the QVariant set gives the expected text and the held set the text
                            // under test.
                            report.Dataset = read;
                            const QString expected = text->GetValue();
                            report.Dataset = held;
                            const QString shown = text->GetValue();
                            ASSERT_EQ(shown, expected)
                                << kind.name << " row " << row << " type " << type << " source "
                                << source << " trimmed " << trimmed << " german " << german;
                            // QString equality treats a null and an empty string as equal, so
                            // nullness is compared on its own.
                            ASSERT_EQ(shown.isNull(), expected.isNull()) << kind.name << row;
                        }
                    held->Next();
                    read->Next();
                }
            }
        }
    }
}

// The field an object shows is found once and kept while the record set's
// fields and the object's text stay; any change finds it again.
TEST(DataTextValue, FollowsTheRecordSetAndTheFieldItNames)
{
    // Each step changes either the record set, its field layout or the object's text, and the next
    // GetValue must reflect it rather than a field found before.
    ReportWithData r({{"A", ftInteger, 4}, {"B", ftString, 8}}, {{1, "one"}});
    auto *text = r.Add<TKZDBText>();
    text->SetText("B");
    EXPECT_EQ(text->GetValue(), "one");
    const auto other = OneFieldOver(ftFloat, {2.5}, false);
    r.report.Dataset = other;
    EXPECT_EQ(text->GetValue(), "B"); // no such field: the name is shown
    text->SetText("F");
    EXPECT_EQ(text->GetValue(), "2.50");
    // The same record set with its fields defined anew.
    other->Close();
    other->SetFieldDefs({{"G", ftString, 8}, {"F", ftString, 8}});
    other->AppendRow({"g", "f"});
    other->Open();
    // "F" is now the second field, not the first, so a position kept from before would show "g".
    EXPECT_EQ(text->GetValue(), "f");
    // A record set in place of one that is gone, perhaps at its address.
    r.report.Dataset = OneFieldOver(ftInteger, {QVariant(qlonglong(9))}, false);
    EXPECT_EQ(text->GetValue(), "9");
    r.report.Dataset = r.data;
    text->SetText("A");
    EXPECT_EQ(text->GetValue(), "1");
    // A name over characters that change under the same address.
    char16_t name[] = u"B";
    text->SetText(QString::fromRawData(reinterpret_cast<const QChar *>(name), 1));
    EXPECT_EQ(text->GetValue(), "one");
    name[0] = u'A';
    EXPECT_EQ(text->GetValue(), "1");
    // A list source has no record-set fields.
    r.report.SetDataSourceType(dstList);
    r.report.DataList = QStringList{"line"};
    r.report.RecNo = 1;
    // With RecNo 1 and a single list line, ListItem shows that line.
    text->SetText("ListItem");
    EXPECT_EQ(text->GetValue(), "line");
}

TEST(ExpressionValue, MasksHideZerosAndTypes)
{
    ReportWithData r = Prices();
    FormatSettingsScope scope(German());
    r.report.CurrentPage = 3;
    auto *e = r.Add<TKZExpression>();
    struct Case
    {
        const char *text;
        const char *mask;
        bool hideZeros;
        const char *value;
    };
    // Worked cases: PAGENUMBER + 0 is 3, which "000" pads to "003"; Price 2.5 times 2 is 5, shown
    // "5,00" under "0.00" and "5" without a mask; divided by 4 it shows "0,625", all decimals,
    // unlike an unmasked float field.
    const Case cases[] = {
        {"PAGENUMBER", "000", false, "3"}, // a single token is never masked
        {"PAGENUMBER + 0", "000", false, "003"},
        {"FIELDVAL(Price) * 2", "0.00", false, "5,00"},
        {"FIELDVAL(Price) * 2", "", false, "5"},
        {"FIELDVAL(Price) / 4", "", false, "0,625"},
        {"FIELDVAL(Price) - 2.5", "", true, ""},
        {"FIELDVAL(Price) - 2.5", "", false, "0"},
        {"FIELDVAL(Sold)", "dd.mm.yyyy", false, "05.03.2024"},
        {"FIELDVAL(Sold)", "DD MMM", false, "05 Mar"}, // masks work in lower case
        {"FIELDVAL(Name)", "dd", false, "Pen  "},      // not a date: left as it is
        {"FIELDVAL(Name)", "0.00", false, "Pen  "},
        {"'' + ''", "0.00", true, ""},
    };
    for (const auto &c : cases) {
        e->SetText(c.text);
        e->SetMask(c.mask);
        e->SetHideZeros(c.hideZeros);
        EXPECT_EQ(e->GetValue(), c.value) << c.text << " " << c.mask;
    }
}

TEST(ExpressionValue, TypeGuessedFromTheText)
{
    TROZedazi report;
    auto *e = CreatePrintable<TKZExpression>(report.DataBand());
    // Single whole-text tokens and calls map to their types; anything followed by more text, an
    // unclosed call, a quoted word, GROUPNUMBER and the empty text all stay strings.
    const std::pair<const char *, int> cases[] = {
        {"PAGENUMBER", ftInteger},
        {"RECORDCOUNT", ftInteger},
        {"FILESIZE", ftInteger},
        {"DATE", ftDate},
        {"TIME", ftTime},
        {"FILECREATED", ftDateTime},
        {"ROUND(FIELDVAL(Price))", ftFloat},
        {"SUM(Amount)", ftFloat},
        {"POWER(2, 3)", ftFloat},
        {"ROUND(2) + 1", ftString},
        {"ROUND(2", ftString},
        {"GROUPNUMBER", ftString},
        {"UPPER(Name)", ftString},
        {"'PAGENUMBER'", ftString},
        {"", ftString},
    };
    for (const auto &[text, type] : cases) {
        e->SetText(text);
        EXPECT_EQ(e->DataType(), type) << text;
    }
}

TEST(FileTextValue, ContentsByByteOrderMark)
{
    // Files go into a temporary directory, removed with it when the test ends.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&](const char *name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // Three files start with a byte order mark (UTF-8, UTF-16 little and big endian); the fourth
    // has none and is expected as single-byte text.
    write("utf8.txt", QByteArray("\xEF\xBB\xBF") + QString("Grüße").toUtf8());
    write("le.txt", QByteArray("\xFF\xFE") + QByteArray("H\0i\0", 4));
    write("be.txt", QByteArray("\xFE\xFF") + QByteArray("\0H\0i", 4));
    write("ansi.txt", QByteArray("caf\xE9"));

    TROZedazi report;
    // Relative names resolve against the template file's folder; report.dtt itself is never
    // written.
    report.TemplateFileName = dir.filePath("report.dtt");
    auto *text = CreatePrintable<TKZFileText>(report.DataBand());
    // Cases also show the name is trimmed of blanks, an absolute path works, a missing file gives
    // an empty text, and a leading "=" evaluates the rest as an expression for the name.
    const std::pair<QString, QString> cases[] = {
        {"utf8.txt", "Grüße"},
        {"le.txt", "Hi"},
        {"be.txt", "Hi"},
        {" ansi.txt ", "café"},
        {dir.filePath("le.txt"), "Hi"},
        {"missing.txt", ""},
        {"='le' + '.txt'", "Hi"},
    };
    for (const auto &[path, value] : cases) {
        text->SetText(path);
        EXPECT_EQ(text->GetValue(), value) << path.toStdString();
    }
}

TEST(CheckboxValue, FieldsAndConditionsWhileFormatting)
{
    ReportWithData r({{"Paid", ftString, 5}, {"Amount", ftInteger, 4}},
                     {{"True", 150}, {"false", 50}, {"maybe", 0}});
    auto *box = r.Add<TKZDBCheckbox>();
    box->SetSource("Paid");
    r.GoTo(1);
    // Outside formatting (no page stream) a data box is neither checked nor unchecked.
    EXPECT_FALSE(box->GetChecked());
    EXPECT_FALSE(box->UnChecked());

    r.report.Stream = std::make_shared<QBuffer>();
    struct Case
    {
        int record;
        bool checked, unchecked;
    };
    // "True" checks and "false" unchecks whatever their case, while "maybe" is neither.
    for (const Case &c : {Case{1, true, false}, Case{2, false, true}, Case{3, false, false}}) {
        r.GoTo(c.record);
        EXPECT_EQ(box->GetChecked(), c.checked) << c.record;
        EXPECT_EQ(box->UnChecked(), c.unchecked) << c.record;
    }
    box->SetSource("NoSuchField");
    EXPECT_FALSE(box->GetChecked());

    box->SetSource("");
    box->SetConditionTrue("FIELDVAL(Amount) > 100");
    box->SetConditionFalse("FIELDVAL(Amount) < 100");
    // Amount 150 satisfies the true condition and 50 the false one.
    for (const Case &c : {Case{1, true, false}, Case{2, false, true}}) {
        r.GoTo(c.record);
        EXPECT_EQ(box->GetChecked(), c.checked) << c.record;
        EXPECT_EQ(box->UnChecked(), c.unchecked) << c.record;
    }
    // A blank false condition means never unchecked, even on record 2 where Amount is below 100.
    box->SetConditionFalse(" ");
    EXPECT_FALSE(box->UnChecked());

    // With the record set closed, the true condition no longer counts as met.
    r.data->Close();
    EXPECT_FALSE(box->GetChecked());

    TKZCheckbox *plain = r.Add<TKZCheckbox>();
    plain->SetChecked(false);
    EXPECT_FALSE(plain->GetChecked());
}

} // namespace
