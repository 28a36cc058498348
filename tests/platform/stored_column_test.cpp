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
        {"64-bit numbers within four bytes, then past them",
         {QVariant(Q_INT64_C(5)), none, QVariant(Q_INT64_C(-2147483648)),
          QVariant(Q_INT64_C(2147483647)), QVariant(Q_INT64_C(2147483648)), QVariant(Q_INT64_C(-3))}},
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

// The values of a case over and over, from the given one on, to fill a count.
std::vector<QVariant> Repeated(const std::vector<QVariant> &values, size_t from, size_t count)
{
    std::vector<QVariant> rows;
    for (size_t i = 0; i < count; ++i)
        rows.push_back(values[(from + i) % values.size()]);
    return rows;
}

// Every value of the column against the values appended, row by row.
void ExpectReadsAsAppended(const StoredColumn &column, const std::vector<QVariant> &appended)
{
    ASSERT_EQ(column.size(), appended.size());
    for (size_t row = 0; row < appended.size(); ++row) {
        const QVariant &value = appended[row];
        const QVariant read = column[row];
        const bool sameNaN = value.typeId() == QMetaType::Double && std::isnan(value.toDouble()) &&
                             std::isnan(read.toDouble());
        EXPECT_TRUE(read.typeId() == value.typeId() && read.isNull() == value.isNull() &&
                    (sameNaN || read == value) &&
                    (value.typeId() != QMetaType::QString ||
                     read.toString().isNull() == value.toString().isNull()))
            << "row " << row << ": " << read.typeName() << " " << read.toString().toStdString();
        EXPECT_EQ(column.IsNull(row), value.isNull()) << "row " << row;
        if (const auto text = column.CompactText(row)) {
            const QString expected = FieldValueText(value, ftString);
            EXPECT_TRUE(*text == expected && text->isNull() == expected.isNull())
                << "row " << row << ": " << text->toStdString();
        }
    }
}

// A column read elsewhere in chunks and taken in reads as its values were
// appended, whatever forms the chunks took: long chunks are moved over as
// runs of their own (whole numbers, then a run with a text; Latin-1 texts,
// then a run whose arena is UTF-16), short ones join the run before them,
// and rows appended directly go to the last run. Each chunk is made as the
// reader makes it, with room like the chunk before it.
TEST(StoredColumnTest, ChunksTakenInReadAsAppended)
{
    constexpr size_t R = StoredColumn::MinMovedRows;
    struct Step
    {
        size_t Rows;
        bool Chunk; // taken in with Append, or appended row by row
    };
    struct Layout
    {
        const char *What;
        std::vector<Step> Steps;
        size_t Runs;
    };
    const Layout layouts[] = {
        {"opened, then even chunks and a short last one",
         {{R, false}, {R, true}, {R, true}, {10, true}},
         3},
        {"uneven chunks, then rows appended",
         {{R + 3, true}, {R, true}, {2 * R + 1, true}, {5, false}},
         3},
        {"even chunks of no power of two", {{R + 1, true}, {R + 1, true}, {R + 1, true}}, 3},
        {"a short chunk between long ones", {{R, true}, {R - 1, true}, {R, true}}, 2},
        {"short chunks only", {{3, false}, {2, true}, {1, true}}, 1},
    };
    const std::vector<ValueCase> &cases = ValueCases();
    for (const Layout &layout : layouts) {
        SCOPED_TRACE(layout.What);
        for (const ValueCase &first : cases) {
            for (const ValueCase &second : cases) {
                SCOPED_TRACE(std::string(first.What) + ", then " + second.What);
                StoredColumn column;
                StoredColumn previousChunk;
                std::vector<QVariant> appended;
                for (size_t i = 0; i < layout.Steps.size(); ++i) {
                    const Step &step = layout.Steps[i];
                    const std::vector<QVariant> values =
                        Repeated(i % 2 == 0 ? first.Values : second.Values, i, step.Rows);
                    appended.insert(appended.end(), values.begin(), values.end());
                    if (!step.Chunk) {
                        for (const QVariant &value : values)
                            column.push_back(value);
                        continue;
                    }
                    StoredColumn chunk = previousChunk.EmptyLike();
                    for (const QVariant &value : values)
                        chunk.push_back(value);
                    previousChunk = chunk.EmptyLike();
                    column.Append(std::move(chunk));
                }
                EXPECT_EQ(column.SegmentCount(), layout.Runs);
                ExpectReadsAsAppended(column, appended);
            }
        }
    }
}

// A chunk filled like the one before it finds its room taken: its values are
// not moved again as it grows.
TEST(StoredColumnTest, AChunkLikeThePreviousOneGrowsInPlace)
{
    auto n = [](qint64 v) { return QVariant(static_cast<qlonglong>(v)); };
    auto t = [](const char16_t *v) { return QVariant(QString::fromUtf16(v)); };
    const QVariant none;
    const ValueCase cases[] = {
        {"whole numbers", {n(1), none, n(-3)}},
        {"doubles", {QVariant(1.5), QVariant(2.25), none}},
        {"texts", {t(u"Riga"), none, t(u"Åse"), t(u"")}},
        {"nulls, then texts", {none, t(u"Tartu")}},
        {"dates", {QVariant(QDate(2024, 1, 2)), none}},
    };
    for (const ValueCase &c : cases) {
        SCOPED_TRACE(c.What);
        const std::vector<QVariant> values = Repeated(c.Values, 0, 1000);
        StoredColumn previous;
        for (const QVariant &value : values)
            previous.push_back(value);
        StoredColumn next = previous.EmptyLike();
        const size_t room = next.HeldBytes();
        for (const QVariant &value : values)
            next.push_back(value);
        EXPECT_EQ(next.HeldBytes(), room);
        ExpectReadsAsAppended(next, values);
    }
}

} // namespace
