// The libraries that only some runs need are opened when a run first calls
// them: an export loads the ones its format writes with and no others, and a
// library that is missing fails the call that needs it, not the start.
#include "e2e_program.h"
#include "platform/errors.h"
#include "platform/library_on_demand.h"

#include <QRegularExpression>
#include <zlib.h>

namespace {

const QStringList OnDemand = {"libmariadb.so", "libwmf-0.2.so", "libemf2svg.so", "libxlsxwriter.so",
                              "libfreexl.so",  "libminizip.so", "libdeflate.so"};

class LibrariesOnDemand : public E2eExport
{
protected:
    // The file names of the libraries the dynamic loader opened during the run.
    QStringList LoadedLibraries(const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("TMPDIR", Stores.path());
        environment.insert("LD_DEBUG", "files");
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(Work.path());
        program.start(FSC_BINARY_DIR "/fscview", arguments);
        EXPECT_TRUE(program.waitForFinished(60000)) << "the program must end by itself";
        EXPECT_EQ(program.exitCode(), 0);
        QStringList loaded;
        static const QRegularExpression opened(QStringLiteral(R"(file=(\S+) \[0\];  generating)"));
        const QString log = QString::fromLocal8Bit(program.readAllStandardError());
        for (const auto &match : opened.globalMatch(log))
            loaded << QFileInfo(match.captured(1)).fileName();
        return loaded;
    }
};

TEST_F(LibrariesOnDemand, AnExportLoadsOnlyTheLibrariesOfItsFormat)
{
    struct Case
    {
        QString Extension;
        QStringList Needed;
    };
    const Case cases[] = {
        {"txt", {}},
        {"pdf", {"libdeflate.so"}},
        // libxlsxwriter packs its workbook with minizip.
        {"xlsx", {"libxlsxwriter.so", "libminizip.so"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Extension.toStdString());
        const QStringList loaded =
            LoadedLibraries({Fixtures + "grouped.dtt", "-exporttofile=" + Out("out." + c.Extension),
                             "-closewhendone"});
        ASSERT_FALSE(loaded.isEmpty()) << "the loader wrote no file list";
        for (const QString &library : OnDemand) {
            const bool wasLoaded = !loaded.filter(library).isEmpty();
            EXPECT_EQ(wasLoaded, c.Needed.contains(library)) << library.toStdString();
        }
    }
}

TEST(LibraryOnDemandTest, AMissingLibraryOrFunctionFailsTheCallWithItsName)
{
    LibraryOnDemand missing("libfolioscope-absent.so.0");
    try {
        missing.function<void (*)()>("anything");
        FAIL() << "a missing library was opened";
    } catch (const FscError &error) {
        EXPECT_TRUE(error.message().contains("libfolioscope-absent.so.0"))
            << error.message().toStdString();
    }
    LibraryOnDemand zlib("libz.so.1");
    using Version = const char *(*)();
    EXPECT_STREQ(zlib.function<Version>("zlibVersion")(), ZLIB_VERSION);
    try {
        zlib.function<Version>("zlibNoSuchFunction");
        FAIL() << "a missing function was found";
    } catch (const FscError &error) {
        EXPECT_TRUE(error.message().contains("zlibNoSuchFunction"))
            << error.message().toStdString();
    }
}

} // namespace
