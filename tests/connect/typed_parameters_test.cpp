// Query parameter texts read as their types with the program's formats.
#include "connect/typed_parameters.h"
#include "expr/functions_format.h"
#include "platform/errors.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

TFormatSettings German()
{
    TFormatSettings s;
    s.DecimalSeparator = u',';
    s.ThousandSeparator = u'.';
    s.DateSeparator = u'.';
    s.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    s.LongTimeFormat = QStringLiteral("hh:nn:ss");
    return s;
}

RecordSetParam Param(TFieldType type, const QString &text)
{
    return RecordSetParam{QStringLiteral("P"), type, text};
}

TEST(TypedParameters, TextsReadAsTheirTypes)
{
    FormatSettingsScope scope(German());
    struct Case
    {
        TFieldType Type;
        const char *Text;
        QVariant Typed;
        QVariant ForSQLite;
    };
    const QDate march(2024, 3, 1);
    const Case cases[] = {
        {ftDate, "01.03.2024", march, "2024-03-01"},
        {ftDate, "2024-03-01", march, "2024-03-01"},
        {ftDateTime, "01.03.2024 14:30:05", QDateTime(march, QTime(14, 30, 5)),
         "2024-03-01 14:30:05"},
        {ftDateTime, "2024-03-01T14:30", QDateTime(march, QTime(14, 30)), "2024-03-01 14:30:00"},
        {ftTime, "14:30", QTime(14, 30), "14:30:00"},
        {ftFloat, "-10,5", -10.5, -10.5},
        {ftCurrency, "2.5", 2.5, 2.5},
        {ftInteger, " 42 ", qlonglong(42), qlonglong(42)},
        {ftBoolean, "False", false, false},
        {ftBoolean, "true", true, true},
        {ftString, "01.03.2024", "01.03.2024", "01.03.2024"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(TypedParameterValue(Param(c.Type, c.Text), ParameterTarget::Typed), c.Typed);
        EXPECT_EQ(TypedParameterValue(Param(c.Type, c.Text), ParameterTarget::SQLite), c.ForSQLite);
    }
    EXPECT_TRUE(TypedParameterValue(RecordSetParam{"P", ftDate, QVariant()}, ParameterTarget::Typed)
                    .isNull());
}

TEST(TypedParameters, ATextThatIsNoValueOfItsTypeNamesParameterAndValue)
{
    FormatSettingsScope scope(German());
    struct Case
    {
        TFieldType Type;
        const char *Text;
        const char *Message;
    };
    const Case cases[] = {
        {ftDate, "31.02.2024",
         "The value \"31.02.2024\" of the query parameter P is not a valid Date."},
        {ftFloat, "ten", "The value \"ten\" of the query parameter P is not a valid Float."},
        {ftInteger, "4,5", "The value \"4,5\" of the query parameter P is not a valid Integer."},
        {ftBoolean, "maybe",
         "The value \"maybe\" of the query parameter P is not a valid Boolean."},
        {ftTime, "25:00", "The value \"25:00\" of the query parameter P is not a valid Time."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        try {
            TypedParameterValue(Param(c.Type, c.Text), ParameterTarget::Typed);
            ADD_FAILURE() << "no error";
        } catch (const FscError &error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.Message));
        }
    }
}

} // namespace
