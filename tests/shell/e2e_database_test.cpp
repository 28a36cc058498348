// The program run headless on a database report: the connection step, query
// parameters and macros from the command line, and its failures.
#include "support/sql_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class E2eDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Database = BuildSQLiteDatabase(QStringLiteral(TEST_DATA_DIR "/db/sales.sql"),
                                       Work.filePath(QStringLiteral("sales.sqlite")));
    }

    int Fscview(const QStringList &arguments, QString &standardError)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("TMPDIR", Work.path());
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(Work.path());
        program.start(FSC_BINARY_DIR "/fscview", arguments);
        EXPECT_TRUE(program.waitForFinished(60000)) << "the program must end by itself";
        standardError = QString::fromLocal8Bit(program.readAllStandardError());
        return program.exitCode();
    }

    static QByteArray Read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir Work;
    QTemporaryDir Output;
    QString Database;
    const QString Template = QStringLiteral(TEST_DATA_DIR "/e2e/orders_db.dtt");
};

TEST_F(E2eDatabase, ParametersAndMacrosFromTheCommandLineSelectTheRows)
{
    struct Case
    {
        QStringList Switches;
        QByteArray Expected;
    };
    const Case cases[] = {
        {{"/queryparam_city=[string][Riga]", "/querymacro_MINIMUM=[0]"},
         "Order\tCustomer\r\n10\tAnn\t20.25\r\n11\tAnn\t5\r\n12\tCid\t12.75\r\n"},
        {{"/queryparam_CITY=[String][Riga]", "/querymacro_minimum=[10]"},
         "Order\tCustomer\r\n10\tAnn\t20.25\r\n12\tCid\t12.75\r\n"},
        // the value is bound, so quotes in it are data, not SQL
        {{"/queryparam_city=[string][Riga' or 'x'='x]", "/querymacro_MINIMUM=[0]"},
         "Order\tCustomer"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Switches.join(' ').toStdString());
        const QString out = Output.filePath("out.txt");
        QFile::remove(out);
        QStringList arguments{Template,           "/changedb=" + Database, "/username=reader",
                              "/password=secret", "-exporttofile=" + out,  "-closewhendone"};
        arguments += c.Switches;
        QString error;
        EXPECT_EQ(Fscview(arguments, error), 0) << error.toStdString();
        EXPECT_EQ(Read(out), c.Expected);
    }
}

TEST_F(E2eDatabase, FailuresEndWithExitCodeOneAndNoFile)
{
    QFile(Work.filePath("notes.sql")).open(QIODevice::WriteOnly);
    struct Case
    {
        QStringList Switches;
        QString Message; // part of the message on standard error
    };
    const Case cases[] = {
        // no value for the parameter and nobody to ask
        {{"/changedb=" + Database, "/querymacro_MINIMUM=[0]"}, "/queryparam_city="},
        // a macro left open makes the statement fail in the engine
        {{"/changedb=" + Database, "/queryparam_city=[string][Riga]"}, "near \"<<\""},
        {{"/changedb=" + Work.filePath("notes.sql"), "/queryparam_city=[string][Riga]",
          "/querymacro_MINIMUM=[0]"},
         "ConErr-00001: Format not found."},
        {{"/changedb=<DSN>NoSuchSource", "/queryparam_city=[string][Riga]",
          "/querymacro_MINIMUM=[0]", "/password=TopSecret1"},
         "Data source name not found"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Switches.join(' ').toStdString());
        const QString out = Output.filePath("failed.txt");
        QStringList arguments{Template, "-exporttofile=" + out, "-closewhendone"};
        arguments += c.Switches;
        QString error;
        EXPECT_EQ(Fscview(arguments, error), 1);
        EXPECT_TRUE(error.contains(c.Message)) << error.toStdString();
        EXPECT_FALSE(error.contains("TopSecret1")) << "passwords are never shown";
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

// The bundled database sample, set up as scripts/build does: the database
// built from examples/sales.sql beside the template, the run in that folder.
// Grouped by city in date order; amounts "#,##0.00", dates "dd.mm.yyyy",
// an open order's empty payment date still takes its cell; text in
// Windows-1252, where "é" is the byte E9.
TEST_F(E2eDatabase, TheBundledSalesDatabaseSample)
{
    QTemporaryDir example;
    BuildSQLiteDatabase(QStringLiteral(FSC_SOURCE_DIR "/examples/sales.sql"),
                        example.filePath("sales.sqlite"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(FSC_SOURCE_DIR "/examples/sales_db.dtt"),
                            example.filePath("sales_db.dtt")));
    const QString out = Output.filePath("sample_db.txt");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("TMPDIR", Work.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(example.path());
    program.start(FSC_BINARY_DIR "/fscview",
                  {"sales_db.dtt", "-exporttofile=" + out, "-closewhendone"});
    ASSERT_TRUE(program.waitForFinished(60000)) << "the program must end by itself";
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_EQ(Read(out), QByteArray("Orders 2024\r\n"
                                    "Order\tDate\tCustomer\tAmount\tPaid\r\n"
                                    "Oslo\r\n"
                                    "1002\t03.02.2024\tNordlys Caf\xE9\t980.00\t20.02.2024\r\n"
                                    "1005\t05.04.2024\tFjord Supplies\t725.00\t18.04.2024\r\n"
                                    "1006\t19.05.2024\tNordlys Caf\xE9\t2,140.10\t\r\n"
                                    "1008\t30.06.2024\tFjord Supplies\t1,890.00\t15.07.2024\r\n"
                                    "Total Oslo\t\t\t5,735.10\r\n"
                                    "Riga\r\n"
                                    "1001\t15.01.2024\tBaltic Books\t1,250.40\t01.02.2024\r\n"
                                    "1003\t28.02.2024\tDaugava Print\t430.75\t\r\n"
                                    "1004\t12.03.2024\tBaltic Books\t1,610.20\t30.03.2024\r\n"
                                    "1007\t07.06.2024\tDaugava Print\t315.60\t21.06.2024\r\n"
                                    "Total Riga\t\t\t3,606.95\r\n"
                                    "All orders\t\t\t9,342.05\r\n"
                                    "Orders: 8, open: 2\r\n"));
}

} // namespace
