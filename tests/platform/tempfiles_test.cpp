/*
 * Checks the temporary-file helpers against controlled environment variables. Each test points
 * TMPDIR (and, in the first, TMP and TEMP) at a QTemporaryDir through EnvGuard objects. It then
 * calls TempFolder, NewPageStorePath or CreateUniqueTempFile and inspects the returned path and
 * what is on disk.
 */
#include "env_guard.h"
#include "platform/errors.h"
#include "platform/tempfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(TempFiles, FolderComesFromTheFirstExistingVariable)
{
    QTemporaryDir a, b;
    const QByteArray missing = "/no/such/folder/here";
    // Each row gives TMPDIR, TMP and TEMP and the folder expected. A nonexistent path or an empty
    // value is passed over: row two skips the missing TMPDIR and takes TMP (b) before TEMP (a),
    // and row three skips the empty TMP. With nothing usable the answer is /tmp.
    struct Case
    {
        std::optional<QByteArray> tmpdir, tmp, temp;
        QString expected;
    } cases[] = {
        {a.path().toUtf8(), b.path().toUtf8(), std::nullopt, a.path()},
        {missing, b.path().toUtf8(), a.path().toUtf8(), b.path()},
        {std::nullopt, QByteArray(), a.path().toUtf8(), a.path()},
        {missing, missing, missing, QStringLiteral("/tmp")},
        {std::nullopt, std::nullopt, std::nullopt, QStringLiteral("/tmp")},
    };
    for (const Case &c : cases) {
        EnvGuard g1("TMPDIR", c.tmpdir), g2("TMP", c.tmp), g3("TEMP", c.temp);
        EXPECT_EQ(TempFolder(), c.expected);
    }
}

TEST(TempFiles, PageStoreNamesAreUniqueInTheTempFolder)
{
    QTemporaryDir dir;
    EnvGuard g("TMPDIR", dir.path().toUtf8());
    const QString first = NewPageStorePath();
    const QString second = NewPageStorePath();
    EXPECT_NE(first, second);
    // The name sits directly in the TMPDIR folder and is RPT_ plus 32 uppercase hex digits plus
    // .tmp.
    EXPECT_EQ(QFileInfo(first).absolutePath(), dir.path());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^RPT_[0-9A-F]{32}\\.tmp$"))
                    .match(QFileInfo(first).fileName())
                    .hasMatch());
    // NewPageStorePath only makes up a name; it must not create the file.
    EXPECT_FALSE(QFile::exists(first));
}

TEST(TempFiles, CreateUniqueTempFileMakesANewEmptyFile)
{
    QTemporaryDir dir;
    EnvGuard g("TMPDIR", dir.path().toUtf8());
    const QString path = CreateUniqueTempFile(QStringLiteral("exp_"), QStringLiteral(".bmp"));
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(QFileInfo(path).size(), 0);
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(u"exp_"));
    EXPECT_NE(CreateUniqueTempFile(QStringLiteral("exp_"), QStringLiteral(".bmp")), path);
}

TEST(TempFiles, AnUnwritableFolderIsAnError)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/ro");
    QDir(dir.path()).mkdir(QStringLiteral("ro"));
    // Owner read and execute only. Root and some file systems ignore this, so the folder's
    // writability is checked below and the test is skipped rather than failed.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EnvGuard g("TMPDIR", folder.toUtf8());
    if (QFileInfo(folder).isWritable())
        GTEST_SKIP() << "this user may write into read-only folders";
    // Creating a file in the folder must throw FscError rather than return a path.
    EXPECT_THROW(CreateUniqueTempFile(QStringLiteral("x"), QString()), FscError);
}
