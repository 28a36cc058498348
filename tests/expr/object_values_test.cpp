#include "expr/functions_format.h"
#include "functions_test_support.h"
#include "report_fixture.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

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
    for (const auto &c : cases) {
        label->SetText(c.text);
        label->SetAutoSize(c.autoSize);
        label->SetHideZeros(c.hideZeros);
        EXPECT_EQ(label->GetValue(), c.value) << c.text;
    }
    label->SetAutoSize(false);
    label->SetAutoStretch(true);
    label->SetText("x \t");
    EXPECT_EQ(label->GetValue(), "x");
}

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
    EXPECT_EQ(text->DataType(), ftUnknown);
    text->SetText("sold");
    EXPECT_EQ(text->DataType(), ftDateTime);
}

// Floats and currency without a mask get two decimals when they have a
// fraction; BCD fields keep the text they were read with; a mask formats all four.
TEST(DataTextValue, FloatCurrencyAndBcdFieldsWithAndWithoutAMask)
{
    ReportWithData r({{"Float", ftFloat, 8},
                      {"Money", ftCurrency, 8},
                      {"Dec", ftBCD, 8},
                      {"Fmt", ftFMTBcd, 8}},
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
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&](const char *name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("utf8.txt", QByteArray("\xEF\xBB\xBF") + QString("Grüße").toUtf8());
    write("le.txt", QByteArray("\xFF\xFE") + QByteArray("H\0i\0", 4));
    write("be.txt", QByteArray("\xFE\xFF") + QByteArray("\0H\0i", 4));
    write("ansi.txt", QByteArray("caf\xE9"));

    TROZedazi report;
    report.TemplateFileName = dir.filePath("report.dtt");
    auto *text = CreatePrintable<TKZFileText>(report.DataBand());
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
    for (const Case &c : {Case{1, true, false}, Case{2, false, true}}) {
        r.GoTo(c.record);
        EXPECT_EQ(box->GetChecked(), c.checked) << c.record;
        EXPECT_EQ(box->UnChecked(), c.unchecked) << c.record;
    }
    box->SetConditionFalse(" ");
    EXPECT_FALSE(box->UnChecked());

    r.data->Close();
    EXPECT_FALSE(box->GetChecked());

    TKZCheckbox *plain = r.Add<TKZCheckbox>();
    plain->SetChecked(false);
    EXPECT_FALSE(plain->GetChecked());
}

} // namespace
