// The program run headless on a database report: the connection step, query
// parameters and macros from the command line, and its failures.
#include "support/sql_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh Work and Output folder. SetUp puts the SQLite database in Work, and Work
// is also the program's working directory. Exports go to Output, so a file left behind in the
// working directory cannot pass for an export.
class E2eDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Database holds the path BuildSQLiteDatabase returns, and the tests pass it on through
        // /changedb=.
        Database = BuildSQLiteDatabase(QStringLiteral(TEST_DATA_DIR "/db/sales.sql"),
                                       Work.filePath(QStringLiteral("sales.sqlite")));
    }

    // Runs fscview as its own process and waits up to 60 s. It stores its standard error in
    // standardError and returns its exit code. If the wait times out, the EXPECT fails, but the
    // exit code is still read and returned.
    int Fscview(const QStringList &arguments, QString &standardError)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the program start its window with no display.
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        // Temporary files the program makes land in Work, which is removed with the fixture.
        environment.insert("TMPDIR", Work.path());
        // A fixed UTF-8 locale keeps number and date formats and the export's bytes the same on
        // every machine. It also makes fromLocal8Bit below decode standard error as UTF-8.
        environment.insert("LC_ALL", "C.UTF-8");
        // A code page set in the shell that runs the tests must not change the bytes of the
        // export.
        environment.remove("FOLIOSCOPE_CODEPAGE");
        QProcess program;
        program.setProcessEnvironment(environment);
        // Relative DBName values with no template folder to go by resolve against this folder. For
        // example, "notes.sql" is reported as Work/notes.sql in AFileThatIsNoDatabaseIsNamed.
        program.setWorkingDirectory(Work.path());
        program.start(FSC_BINARY_DIR "/fscview", arguments);
        EXPECT_TRUE(program.waitForFinished(60000)) << "the program must end by itself";
        standardError = QString::fromLocal8Bit(program.readAllStandardError());
        return program.exitCode();
    }

    // An unreadable or absent file reads as "<missing>", so it can never equal an expected export,
    // not even an empty one.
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
    // Switch names and type names match whatever their case: city/CITY, MINIMUM/minimum,
    // string/String. With MINIMUM=10, order 11 (amount 5) drops out. The quoted value matches no
    // city, so only the header text comes out.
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
        // Removing the export first keeps the file from the previous case from passing this one.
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
    // The empty notes.sql is named by full path in the third case; it is there but holds no format
    // the program knows.
    QFile(Work.filePath("notes.sql")).open(QIODevice::WriteOnly);
    struct Case
    {
        QStringList Switches;
        QString Message; // part of the message on standard error
    };
    // The first case has no value for city and no prompt, so the message names the missing switch.
    // The second leaves the macro out, and the engine rejects the statement. Only the last case
    // passes TopSecret1; it shows the password stays off standard error even when the connection
    // fails.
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

// The bundled database sample copied with its database into a folder of its
// own and run from another folder, which holds a different sales.sqlite:
// every spelling of DBName finds the database beside the template. Grouped
// by city in date order; amounts "#,##0.00", dates "dd.mm.yyyy", an open
// order's empty payment date still takes its cell; text in UTF-8 on a UTF-8
// system.
TEST_F(E2eDatabase, TheBundledSalesDatabaseSampleReadsTheDatabaseBesideIt)
{
    // The database is built both beside the template and in its data subfolder, so
    // "data\\sales.sqlite" can only pass if the backslash works as a folder separator.
    QTemporaryDir example;
    QDir(example.path()).mkdir("data");
    for (const QString &file :
         {example.filePath("sales.sqlite"), example.filePath("data/sales.sqlite")})
        BuildSQLiteDatabase(QStringLiteral(FSC_SOURCE_DIR "/examples/sales.sql"), file);
    const QString sample =
        QString::fromUtf8(Read(QStringLiteral(FSC_SOURCE_DIR "/examples/sales_db.dtt")));
    // If the line were missing, the replace below would change nothing, and every case would run
    // the unchanged sample.
    ASSERT_TRUE(sample.contains("DBName = 'sales.sqlite'"));
    // The group totals follow from the rows. Oslo: 980.00 + 725.00 + 2,140.10 + 1,890.00 =
    // 5,735.10. Riga: 1,250.40 + 430.75 + 1,610.20 + 315.60 = 3,606.95. Together they make
    // 9,342.05. Orders 1003 and 1006 have no payment date, giving "open: 2".
    const QByteArray expected = "Orders 2024\r\n"
                                "Order\tDate\tCustomer\tAmount\tPaid\r\n"
                                "Oslo\r\n"
                                "1002\t03.02.2024\tNordlys Caf\xC3\xA9\t980.00\t20.02.2024\r\n"
                                "1005\t05.04.2024\tFjord Supplies\t725.00\t18.04.2024\r\n"
                                "1006\t19.05.2024\tNordlys Caf\xC3\xA9\t2,140.10\t\r\n"
                                "1008\t30.06.2024\tFjord Supplies\t1,890.00\t15.07.2024\r\n"
                                "Total Oslo\t\t\t5,735.10\r\n"
                                "Riga\r\n"
                                "1001\t15.01.2024\tBaltic Books\t1,250.40\t01.02.2024\r\n"
                                "1003\t28.02.2024\tDaugava Print\t430.75\t\r\n"
                                "1004\t12.03.2024\tBaltic Books\t1,610.20\t30.03.2024\r\n"
                                "1007\t07.06.2024\tDaugava Print\t315.60\t21.06.2024\r\n"
                                "Total Riga\t\t\t3,606.95\r\n"
                                "All orders\t\t\t9,342.05\r\n"
                                "Orders: 8, open: 2\r\n";
    struct Case
    {
        const char *DBName;
        int ExitCode;
        QByteArray Expected;
        QString Message; // part of the message on standard error
    };
    // The path is in the template's folder, not in Work, so relative names resolve beside the
    // template.
    const QString missing = "Database file does not exist: " + example.filePath("nosuch.sqlite");
    const Case cases[] = {
        {"sales.sqlite", 0, expected, ""},
        {"./sales.sqlite", 0, expected, ""},
        {"<FILE>sales.sqlite", 0, expected, ""},
        {"<file>.\\sales.sqlite", 0, expected, ""},
        {"data\\sales.sqlite", 0, expected, ""},
        {"<FILE>nosuch.sqlite", 1, QByteArray(), missing},
        {"./nosuch.sqlite", 1, QByteArray(), missing},
        {"../nosuch/sales.sqlite", 1, QByteArray(),
         "Database file does not exist: " +
             QDir::cleanPath(example.path() + "/../nosuch/sales.sqlite")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.DBName);
        QString text = sample;
        text.replace("DBName = 'sales.sqlite'", QStringLiteral("DBName = '%1'").arg(c.DBName));
        QFile file(example.filePath("sales_db.dtt"));
        // Truncate drops the tail of a longer template written in an earlier case.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        file.close();
        const QString out = Output.filePath("sample_db.txt");
        QFile::remove(out);
        QString error;
        EXPECT_EQ(
            Fscview({example.filePath("sales_db.dtt"), "-exporttofile=" + out, "-closewhendone"},
                    error),
            c.ExitCode)
            << error.toStdString();
        // The successful cases carry an empty Message, which contains() always finds, so only the
        // exit code and the export are checked for them.
        EXPECT_TRUE(error.contains(c.Message)) << error.toStdString();
        // A run that fails must leave no file, which is compared as an empty array.
        EXPECT_EQ(QFileInfo::exists(out) ? Read(out) : QByteArray(), c.Expected);
    }
}

// A file that is there but holds no database of its kind is named.
TEST_F(E2eDatabase, AFileThatIsNoDatabaseIsNamed)
{
    QFile(Work.filePath("notes.sql")).open(QIODevice::WriteOnly);
    QFile text(Work.filePath("fake.sqlite"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just some text, no tables\n");
    text.close();
    struct Case
    {
        QString DBName, Message;
    };
    // Both DBNames are relative and resolve against Work. A file that is there but is not a
    // database gets a different message depending on its extension: .sql gives the format message
    // followed by the path on the next line, .sqlite names the file as no SQLite database.
    const Case cases[] = {
        {"notes.sql", "ConErr-00001: Format not found.\n" + Work.filePath("notes.sql")},
        {"fake.sqlite", "The file is not an SQLite database: " + Work.filePath("fake.sqlite")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.DBName.toStdString());
        const QString out = Output.filePath("failed.txt");
        QString error;
        EXPECT_EQ(Fscview({Template, "/changedb=" + c.DBName, "/queryparam_city=[string][Riga]",
                           "/querymacro_MINIMUM=[0]", "-exporttofile=" + out, "-closewhendone"},
                          error),
                  1);
        EXPECT_TRUE(error.contains(c.Message)) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

} // namespace
