#include "platform/memory_recordset.h"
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

struct ValueCase
{
    const char *What;
    std::vector<QVariant> Values;
};

// Columns through every form a column takes and every change between them.
const std::vector<ValueCase> &ValueCases()
{
    const QVariant none;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    static const std::vector<ValueCase> cases = {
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
    return cases;
}

TEST(StoredColumnTest, EveryValueReadsBackAsAppended)
{
    for (const ValueCase &c : ValueCases()) {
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

// Readers that append without a QVariant (qint64, double, ASCII bytes) must
// leave the column exactly as push_back would, through every change of the
// column's form, and the text of each compact value must be the one a field
// gives for it.
TEST(StoredColumnTest, TypedAppendsMatchPushBack)
{
    const QVariant none;
    auto n = [](qint64 v) { return QVariant(static_cast<qlonglong>(v)); };
    auto t = [](const char16_t *v) { return QVariant(QString::fromUtf16(v)); };
    struct Case
    {
        const char *What;
        std::vector<QVariant> Values;
    };
    const Case cases[] = {
        {"64-bit numbers and nulls", {n(1), none, n(-9007199254740993), n(0)}},
        {"doubles", {QVariant(2.5), none, QVariant(-0.0), QVariant(1e-7), QVariant(123456789.0)}},
        {"ASCII texts", {t(u"Vilnius"), none, t(u""), t(u"a b\tc")}},
        {"ASCII, Latin-1, then ASCII again", {t(u"Riga"), t(u"Åse"), t(u"Kaunas")}},
        {"a text past Latin-1, then ASCII", {t(u"x"), t(u"Ωmega"), t(u"Tartu")}},
        {"an int column meets a 64-bit number", {QVariant(3), n(4), none}},
        {"numbers then an ASCII text", {n(1), none, t(u"n/a"), n(2)}},
        {"a text then a double", {t(u"a"), QVariant(1.5)}},
        {"nulls first", {none, none, n(7)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        StoredColumn expected;
        StoredColumn typed;
        for (const QVariant &value : c.Values) {
            expected.push_back(value);
            const QByteArray utf8 = value.toString().toUtf8();
            if (!value.isValid())
                typed.AppendNull();
            else if (value.typeId() == QMetaType::LongLong)
                typed.AppendInt64(value.toLongLong());
            else if (value.typeId() == QMetaType::Double)
                typed.AppendDouble(value.toDouble());
            else if (value.typeId() != QMetaType::QString ||
                     !typed.AppendAscii(utf8.constData(), size_t(utf8.size())))
                typed.push_back(value);
        }
        ASSERT_EQ(typed.size(), expected.size());
        for (size_t row = 0; row < c.Values.size(); ++row) {
            SCOPED_TRACE(row);
            ExpectSame(expected[row], typed[row]);
            if (const auto text = typed.CompactText(row)) {
                EXPECT_EQ(*text, FieldValueText(c.Values[row], ftString));
                EXPECT_EQ(text->isNull(), FieldValueText(c.Values[row], ftString).isNull());
            }
        }
    }
}

TEST(StoredColumnTest, NonAsciiBytesAreLeftToTheReader)
{
    StoredColumn column;
    const QByteArray utf8 = QStringLiteral("Šiauliai").toUtf8();
    EXPECT_FALSE(column.AppendAscii(utf8.constData(), size_t(utf8.size())));
    EXPECT_TRUE(column.empty());
}

// A column read in chunks and joined must be the column filled value by value:
// same values, same texts, whichever forms the two parts were held in.
TEST(StoredColumnTest, JoinedChunksReadAsOneColumn)
{
    for (const ValueCase &c : ValueCases()) {
        SCOPED_TRACE(c.What);
        StoredColumn expected;
        for (const QVariant &value : c.Values)
            expected.push_back(value);
        // every split into a head and a tail, and one chunk per value
        for (size_t split = 0; split <= c.Values.size(); ++split) {
            SCOPED_TRACE(split);
            const size_t chunkSize = split == c.Values.size() ? 1 : c.Values.size();
            StoredColumn joined;
            for (size_t row = 0; row < split; ++row)
                joined.push_back(c.Values[row]);
            for (size_t from = split; from < c.Values.size(); from += chunkSize) {
                StoredColumn chunk;
                for (size_t row = from; row < std::min(from + chunkSize, c.Values.size()); ++row)
                    chunk.push_back(c.Values[row]);
                joined.Append(std::move(chunk));
            }
            ASSERT_EQ(joined.size(), expected.size());
            for (size_t row = 0; row < expected.size(); ++row) {
                SCOPED_TRACE(row);
                ExpectSame(expected[row], joined[row]);
                EXPECT_EQ(joined.IsNull(row), expected.IsNull(row));
                if (const auto text = joined.CompactText(row)) {
                    EXPECT_EQ(*text, FieldValueText(expected[row], ftString));
                    EXPECT_EQ(text->isNull(), expected.IsNull(row));
                }
            }
        }
    }
}

} // namespace
