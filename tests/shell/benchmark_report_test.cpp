// The benchmark report over 10,000 generated rows, exported by the program:
// work on speed and memory must leave every byte of the text as it was.
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Taken from the export before any work on speed. The text export leaves the
// page header and footer out; they are still laid out, with the page count.
constexpr char ExpectedHead[] = "Group 1\r\n1\t1\tCustomer 919\tTallinn\t0.37\r\n"
                                "2\t1\tCustomer 838\tVilnius\t0.74\r\n";
constexpr qsizetype ExpectedSize = 352928;
constexpr char ExpectedSha256[] =
    "7b9aa4c8b81ad116e074ad633604e40e1ee64120832bfb506729e868d84915ec";

int RunProgram(const QString &program, const QStringList &arguments, const QString &folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("TMPDIR", folder);
    environment.insert("LC_ALL", "C.UTF-8");
    environment.remove("FOLIOSCOPE_CODEPAGE");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(120000)) << program.toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    const QByteArray error = process.readAllStandardError();
    EXPECT_EQ(process.exitCode(), 0) << error.toStdString();
    return process.exitCode();
}

TEST(BenchmarkReport, TextOfTenThousandRowsKeepsEveryByte)
{
    QTemporaryDir work;
    const QString bench = QStringLiteral(FSC_SOURCE_DIR "/bench");
    ASSERT_EQ(RunProgram("/usr/bin/python3",
                         {bench + "/make_bench_db.py", "10000", work.filePath("bench.sqlite")},
                         work.path()),
              0);
    ASSERT_TRUE(QFile::copy(bench + "/report/bench_report.dtt", work.filePath("bench.dtt")));
    const QString out = work.filePath("bench.txt");
    ASSERT_EQ(RunProgram(FSC_BINARY_DIR "/fscview",
                         {work.filePath("bench.dtt"), "-exporttofile=" + out, "-closewhendone"},
                         work.path()),
              0);
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The first page and the size say what went wrong when the sum differs.
    EXPECT_TRUE(text.startsWith(ExpectedHead)) << text.left(400).toStdString();
    EXPECT_TRUE(text.endsWith("Total\t\t\t\t163483.75\r\n")) << text.right(200).toStdString();
    EXPECT_EQ(text.size(), ExpectedSize);
    EXPECT_EQ(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex(),
              QByteArray(ExpectedSha256));
}

} // namespace
