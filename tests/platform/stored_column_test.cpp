#include "platform/stored_column.h"

#include <QByteArray>
#include <QDate>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// A value read back must be the value appended: same type, same content, same
// null state (Qt tells a null text from an empty one, and a typed null from
// no value at all).
void ExpectSame(const QVariant &expected, const QVariant &actual)
{
    EXPECT_EQ(actual.isValid(), expected.isValid());
    EXPECT_EQ(actual.isNull(), expected.isNull());
    EXPECT_EQ(actual.typeId(), expected.typeId()) << actual.typeName();
    if (expected.typeId() == QMetaType::QString) {
        EXPECT_EQ(actual.toString().isNull(), expected.toString().isNull());
    }
    if (expected.typeId() == QMetaType::Double && std::isnan(expected.toDouble()))
        EXPECT_TRUE(std::isnan(actual.toDouble()));
    else
        EXPECT_EQ(actual, expected);
}

TEST(StoredColumnTest, EveryValueReadsBackAsAppended)
{
    const QVariant none;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char *What;
        std::vector<QVariant> Values;
    };
    const Case cases[] = {
        {"whole numbers", {QVariant(1), none, QVariant(-7), QVariant(INT_MAX)}},
        {"64-bit numbers", {none, QVariant(Q_INT64_C(-9007199254740993)), QVariant(Q_INT64_C(0))}},
        {"doubles", {QVariant(0.1), QVariant(-0.0), QVariant(nan), none, QVariant(1e300)}},
        {"texts",
         {QVariant(QStringLiteral("Riga")), none, QVariant(QStringLiteral("")),
          QVariant(QStringLiteral("Ääkkönen €")), QVariant(QStringLiteral("x"))}},
        {"Latin-1 texts, then one that is not",
         {QVariant(QStringLiteral("Åse ÿ")), QVariant(QStringLiteral("Ωmega")),
          QVariant(QStringLiteral("ñ"))}},
        {"an empty text first", {QVariant(QStringLiteral("")), QVariant(QStringLiteral("a"))}},
        {"only empty texts", {QVariant(QStringLiteral("")), none, QVariant(QStringLiteral(""))}},
        {"only nulls", {none, none}},
        {"a null text", {QVariant(QStringLiteral("a")), QVariant(QString()), none}},
        {"a typed null", {QVariant(3), QVariant(QMetaType::fromType<int>()), QVariant(4)}},
        {"int then 64-bit", {QVariant(3), QVariant(Q_INT64_C(4)), none}},
        {"numbers then text", {QVariant(1.5), none, QVariant(QStringLiteral("n/a"))}},
        {"text then number", {QVariant(QStringLiteral("a")), none, QVariant(2)}},
        {"dates and bytes", {QVariant(QDate(2024, 2, 29)), none, QVariant(QByteArray("\0x", 2))}},
        {"booleans", {QVariant(true), QVariant(false)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        StoredColumn column;
        column.reserve(c.Values.size());
        for (const QVariant &value : c.Values)
            column.push_back(value);
        ASSERT_EQ(column.size(), c.Values.size());
        for (size_t row = 0; row < c.Values.size(); ++row) {
            SCOPED_TRACE(row);
            ExpectSame(c.Values[row], column[row]);
            EXPECT_EQ(column.IsNull(row), c.Values[row].isNull());
        }
        column.clear();
        EXPECT_TRUE(column.empty());
    }
}

} // namespace
