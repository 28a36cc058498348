// An object's record written again and again while the properties it is made
// of change between records (by a script, a highlight, an assignment): every
// record must carry what the object's properties say at the time, byte for
// byte as the parts built afresh from them.
#include "layout/record_memo.h"
#include "layout/reportstore.h"
#include "model/engine_state.h"
#include "model/printables.h"
#include "model/trozedazi.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace {

using Change = std::function<void(TKZLabel &, TROZedazi &)>;

struct Case
{
    const char *name;
    Change change;
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

// Builds the expected bytes from scratch on every call: the label's record kind as a 32-bit int, a
// true byte, then the common part from the label and rect, then the text part from the label's
// current Value(). Nothing is reused between calls, so it is the reference the memoised writer
// must match.
QByteArray UncachedRecord(TKZLabel &label, const TRect &rect)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    StoreWriter w(buffer);
    // Reads the label as it is now, so a change made while the record was being written is
    // included.
    w.WriteInt32(RecordKindOf(label));
    w.WriteByte(true);
    WriteCommonPart(w, CommonPartOf(label, rect));
    WriteTextPart(w, TextPartOf(label, label.Value()));
    return bytes;
}

// Each test gets a fresh report, a label and a page store file. Members are destroyed in reverse
// order, so the report goes before the temporary directory that holds its store file.
class RecordMemoFixture : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    TROZedazi report;
    TKZLabel *label = nullptr;
    // Holds the global formatting flag as it was before SetUp, so TearDown can put it back and the
    // flag set here does not carry into other tests.
    bool wasFormatting = false;

    void SetUp() override
    {
        // Highlights and draw events take effect only while pages are formatted.
        wasFormatting = FormattingInProgress();
        FormattingInProgress() = true;
        report.SetEngineVersion(QStringLiteral("3.0.0.0"));
        label = CreatePrintable<TKZLabel>(report.DataBand());
        label->SetText(QStringLiteral("Hello"));
        label->SetFontName(QStringLiteral("Arial"));
        label->SetBackgroundColor(QStringLiteral("#FFFF00"));
        // The highlight colour and font differ from the plain ones, so switching the highlight on
        // changes the text and background fields of the record.
        label->SetHighlightBackgroundColor(QStringLiteral("#00FF00"));
        label->SetHighlightFontName(QStringLiteral("Courier"));
        label->SetHighlightFontSize(14);
        // The HyperLinkOfSameLength case swaps the last character, so the link keeps this length.
        label->SetHyperLink(QStringLiteral("https://example.org/a"));
        report.Store = PageStore::Create(dir.filePath(QStringLiteral("RPT_memo.tmp")));
        // A page is begun before any record is written, because every test writes straight into
        // the store.
        RequireStore(report).BeginPage(1);
    }

    void TearDown() override { FormattingInProgress() = wasFormatting; }

    // Writes a record as the formatter does; returns the bytes expected of it.
    QByteArray WriteRecord(const TRect &rect, std::vector<std::pair<int64_t, int64_t>> &spans)
    {
        // The writer positions before and after the call mark the record's span in the store file.
        // The expected bytes are built only after the write, so an OnDraw change made during the
        // write shows in both.
        const int64_t start = RequireStore(report).Writer().Pos();
        WriteObjectRecord(report, *label, rect);
        spans.emplace_back(start, RequireStore(report).Writer().Pos());
        return UncachedRecord(*label, rect);
    }

    QByteArray Written(const std::pair<int64_t, int64_t> &span)
    {
        // Flushes first so that every buffered record is in the file before it is opened and read.
        RequireStore(report).Flush();
        QFile file(RequireStore(report).FileName());
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        file.seek(span.first);
        return file.read(span.second - span.first);
    }
};

class RecordMemoTest : public RecordMemoFixture, public ::testing::WithParamInterface<Case>
{
};

// Two records are written before the change and two after. Each rectangle differs from the last,
// so every record has fresh geometry. The repeat after the change checks that the changed values
// stay in the record, not just the first write after them.
TEST_P(RecordMemoTest, EveryRecordFollowsThePropertiesOfItsTime)
{
    const Case &c = GetParam();
    std::vector<QByteArray> expected;
    std::vector<std::pair<int64_t, int64_t>> spans;
    expected.push_back(WriteRecord(TRect(10, 20, 110, 40), spans));
    expected.push_back(WriteRecord(TRect(10, 40, 110, 60), spans));
    c.change(*label, report);
    expected.push_back(WriteRecord(TRect(12, 60, 112, 80), spans));
    expected.push_back(WriteRecord(TRect(12, 80, 112, 100), spans));
    // Without this, a case whose change never reaches the record bytes would pass trivially.
    EXPECT_NE(expected[1].mid(21), expected[2].mid(21)) << "the change shows in the record";
    for (size_t i = 0; i < spans.size(); ++i)
        EXPECT_EQ(Written(spans[i]).toHex(), expected[i].toHex()) << "record " << i;
}

// Builds a text equal to s in a buffer of its own, as a script's result is.
QString Fresh(const char *s)
{
    QString text = QString::fromLatin1(s);
    // Keeps the text in storage not shared with any other QString. Several cases change a value to
    // one of the same length, so only a comparison of the contents can see the change.
    text.detach();
    return text;
}

const Case Cases[] = {
    {"BackgroundColour", [](TKZLabel &l, TROZedazi &) { l.SetBackgroundColor(Fresh("#FF00FF")); }},
    {"BackgroundColourByName",
     [](TKZLabel &l, TROZedazi &) { l.SetBackgroundColor(Fresh("red")); }},
    {"LineColour", [](TKZLabel &l, TROZedazi &) { l.SetLineColor(Fresh("#123456")); }},
    {"Frame", [](TKZLabel &l, TROZedazi &) { l.SetFrame(5); }},
    {"PenStyle", [](TKZLabel &l, TROZedazi &) { l.SetPenStyle(2); }},
    {"PenWidth", [](TKZLabel &l, TROZedazi &) { l.SetPenWidth(3); }},
    {"HyperLinkType", [](TKZLabel &l, TROZedazi &) { l.SetHyperLinkType(1); }},
    {"HyperLinkOfSameLength",
     [](TKZLabel &l, TROZedazi &) { l.SetHyperLink(Fresh("https://example.org/b")); }},
    {"FontSize", [](TKZLabel &l, TROZedazi &) { l.SetFontSize(12); }},
    {"FontStyle", [](TKZLabel &l, TROZedazi &) { l.SetFontStyle(1); }},
    {"FontCharset", [](TKZLabel &l, TROZedazi &) { l.SetFontCharset(204); }},
    {"FontNameOfSameLength", [](TKZLabel &l, TROZedazi &) { l.SetFontName(Fresh("Ariel")); }},
    {"AngleBeyondATurn", [](TKZLabel &l, TROZedazi &) { l.SetTextAngle(450); }},
    {"TextIndent", [](TKZLabel &l, TROZedazi &) { l.SetTextIndent(7); }},
    {"Align", [](TKZLabel &l, TROZedazi &) { l.SetAlign(2); }},
    {"VertAlign", [](TKZLabel &l, TROZedazi &) { l.SetVertAlign(1); }},
    {"WordWrap", [](TKZLabel &l, TROZedazi &) { l.SetWordWrap(true); }},
    {"ForegroundColour", [](TKZLabel &l, TROZedazi &) { l.SetForegroundColor(Fresh("#0000FE")); }},
    {"TextEmptied", [](TKZLabel &l, TROZedazi &) { l.SetText(QString()); }},
    {"HighlightConditionOn",
     [](TKZLabel &l, TROZedazi &) { l.SetHighlightCondition(QStringLiteral("1 = 1")); }},
    {"ScriptHighlights",
     [](TKZLabel &l, TROZedazi &) {
         // OnDraw runs while the record is written, which SetUp allows by setting the formatting
         // flag, so the highlight is switched on by the script rather than by the condition.
         l.OnDraw = [](TKZPrintable &o) { o.SetIsHighlighted(true); };
     }},
    {"ScriptSetsColour",
     [](TKZLabel &l, TROZedazi &) {
         l.OnDraw = [](TKZPrintable &o) { o.SetBackgroundColor(Fresh("#0A0B0C")); };
     }},
    {"OlderTemplateBlankColour",
     [](TKZLabel &l, TROZedazi &r) {
         // Sets an older engine version, a blank foreground colour string and a numeric font
         // colour together, so the record depends on the version of the report and not only on the
         // label.
         r.SetEngineVersion(QStringLiteral("2.1.2.0"));
         l.SetForegroundColor(QStringLiteral(" "));
         l.SetFontColor(4);
     }},
};

// The last argument names each instance after Case::name, so the names must stay unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Changes, RecordMemoTest, ::testing::ValuesIn(Cases),
                         [](const auto &info) { return std::string(info.param.name); });

// The highlight comes and goes with its condition from one record to the next.
TEST_F(RecordMemoFixture, HighlightSwitchingOnAndOffIsFollowed)
{
    std::vector<QByteArray> expected;
    std::vector<std::pair<int64_t, int64_t>> spans;
    // The sequence off, on, on, off, on switches the highlight in both directions and also repeats
    // a state, all in the same rectangle.
    const QString conditions[] = {QStringLiteral("1 = 0"), QStringLiteral("1 = 1"),
                                  QStringLiteral("1 = 1"), QStringLiteral("1 = 0"),
                                  QStringLiteral("1 = 1")};
    for (const QString &condition : conditions) {
        label->SetHighlightCondition(condition);
        expected.push_back(WriteRecord(TRect(10, 20, 110, 40), spans));
    }
    EXPECT_NE(expected[0], expected[1]);
    // Records 0 and 3 have equal properties and rectangles, so they must be byte for byte the
    // same.
    EXPECT_EQ(expected[0], expected[3]);
    for (size_t i = 0; i < spans.size(); ++i)
        EXPECT_EQ(Written(spans[i]).toHex(), expected[i].toHex()) << "record " << i;
}

// Texts of the same length that differ in their first or last unit, at
// every length the comparison treats differently.
TEST_F(RecordMemoFixture, TextsOfTheSameLengthAreToldApart)
{
    std::vector<QByteArray> expected;
    std::vector<std::pair<int64_t, int64_t>> spans;
    for (int length : {1, 2, 3, 4, 5, 8, 9, 17}) {
        const QString base(length, u'x');
        QString first = base;
        first[0] = u'y';
        QString last = base;
        last[length - 1] = u'y';
        // In order base, last, base, first: each link differs from the one before only in its last
        // or first unit. At length 1 both variants change unit 0.
        for (const QString &link : {base, last, base, first}) {
            label->SetHyperLink(link);
            expected.push_back(WriteRecord(TRect(10, 20, 110, 40), spans));
        }
    }
    for (size_t i = 0; i < spans.size(); ++i)
        EXPECT_EQ(Written(spans[i]).toHex(), expected[i].toHex()) << "record " << i;
}

} // namespace
