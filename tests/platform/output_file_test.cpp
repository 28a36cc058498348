#include "platform/output_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A long export hands its writes to the disk while it goes on; what the file
// holds in the end, or that a cancelled one leaves the old file alone, must
// not depend on where those hand-overs fell.
TEST(OutputFileTest, LongWritesCommitWholeOrLeaveTheOldFile)
{
    struct Case
    {
        const char *name;
        std::vector<int> pieces; // sizes of the writes, in bytes
        bool commit;
    };
    const std::vector<Case> cases = {
        {"small pieces past several hand-overs", std::vector<int>(300, 50'000), true},
        {"one piece larger than a hand-over", {9'000'000, 17}, true},
        {"cancelled after hand-overs", std::vector<int>(200, 60'000), false},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("out.txt");
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old contents");
        }
        QByteArray expected;
        OutputFile out(path);
        ASSERT_TRUE(out.open()) << c.name;
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            const QByteArray piece(c.pieces[i], char('a' + i % 26));
            ASSERT_TRUE(out.writeAll(piece)) << c.name;
            expected += piece;
        }
        if (c.commit)
            EXPECT_TRUE(out.commit()) << c.name;
        else
            out.cancel();
        EXPECT_EQ(ReadAll(path), c.commit ? expected : QByteArray("old contents")) << c.name;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.txt"}) << c.name;
    }
}

} // namespace
