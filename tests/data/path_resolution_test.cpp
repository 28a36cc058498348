/*
 * Tests how ResolveFolderPath and ResolveFilePath turn a name written by the user into an existing
 * path. Backslashes act as separators, and <TEMPLATE_DIR> and <CURRENT_DIR> expand whatever their
 * case. Relative names are tried against the template's folder, and letters that differ only in
 * case still find the entry. A name that reaches nothing, or a relative name with no template,
 * comes back as written. FindExistingPath is the lookup beneath them.
 */
#include "data/path_resolution.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// D/reports/tpl/t.dtt is the template; D/reports/Data holds List.TXT;
// D/reports/tpl holds the folder "local" and the file local.txt; the current
// folder is D/other.
class PathResolutionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = QDir::currentPath();
        ASSERT_TRUE(m_dir.isValid());
        // The canonical root keeps the expected paths comparable with Canonical() of the results.
        D = QDir(m_dir.path()).canonicalPath();
        QDir(D).mkpath("reports/tpl/local");
        QDir(D).mkpath("reports/Data");
        QDir(D).mkpath("other");
        for (const char *file :
             {"reports/tpl/t.dtt", "reports/Data/List.TXT", "reports/tpl/local.txt"}) {
            QFile f(D + "/" + file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        Template = D + "/reports/tpl/t.dtt";
        // Moving to D/other means a relative name can only resolve through the template's folder
        // or a placeholder.
        QDir::setCurrent(D + "/other");
    }
    void TearDown() override { QDir::setCurrent(m_saved); }

    // Existing results compare by their canonical form, since a path may
    // keep its ".." parts.
    static QString Canonical(const QString &path)
    {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        return canonical.isEmpty() ? path : canonical;
    }

    QTemporaryDir m_dir;
    QString m_saved;
    QString D;
    QString Template;
};

TEST_F(PathResolutionTest, Folders)
{
    struct Case
    {
        QString name;
        bool withTemplate;
        QString expected;
    };
    // Relative names start from tpl, so "..\\Data" reaches reports/Data. A doubled backslash after
    // a placeholder still works. <CURRENT_DIR> needs no template. An existing file passes through
    // the folder resolver as it stands.
    const Case cases[] = {
        {"..\\Data", true, D + "/reports/Data"},
        {"../Data", true, D + "/reports/Data"},
        {"..\\..\\other", true, D + "/other"},
        {"..\\data", true, D + "/reports/Data"},
        {"..\\missing", true, "..\\missing"},
        {"..\\Data", false, "..\\Data"},
        {"local", true, D + "/reports/tpl/local"},
        {"LOCAL", true, D + "/reports/tpl/local"},
        {"local", false, "local"},
        {"<TEMPLATE_DIR>\\local", true, D + "/reports/tpl/local"},
        {"<template_dir>\\\\local", true, D + "/reports/tpl/local"},
        {"<CURRENT_DIR>", true, D + "/other"},
        {"<Current_Dir>\\..\\reports", false, D + "/reports"},
        {D + "/reports/DATA", false, D + "/reports/Data"},
        {D + "\\reports\\Data", false, D + "/reports/Data"},
        {D + "/reports/Data/List.TXT", true, D + "/reports/Data/List.TXT"},
    };
    for (const Case &c : cases) {
        const QString got = ResolveFolderPath(c.name, c.withTemplate ? Template : QString());
        EXPECT_EQ(Canonical(got), c.expected) << c.name.toStdString();
    }
}

TEST_F(PathResolutionTest, Files)
{
    struct Case
    {
        QString name;
        bool withTemplate;
        QString expected;
    };
    // "local" names a folder, so the file resolver returns it unchanged. The same happens for a
    // missing file and for an empty name.
    const Case cases[] = {
        {"..\\Data\\list.txt", true, D + "/reports/Data/List.TXT"},
        {"local.txt", true, D + "/reports/tpl/local.txt"},
        {"<TEMPLATE_DIR>/local.txt", true, D + "/reports/tpl/local.txt"},
        {"local.txt", false, "local.txt"},
        {"local", true, "local"},
        {D + "/reports/Data/List.TXT", false, D + "/reports/Data/List.TXT"},
        {D + "\\REPORTS\\data\\list.txt", false, D + "/reports/Data/List.TXT"},
        {"nothing.txt", true, "nothing.txt"},
        {"", true, ""},
    };
    for (const Case &c : cases) {
        const QString got = ResolveFilePath(c.name, c.withTemplate ? Template : QString());
        EXPECT_EQ(Canonical(got), c.expected) << c.name.toStdString();
    }
}

TEST_F(PathResolutionTest, CaseFallbackPrefersTheExactName)
{
    // Both spellings exist here, which needs a case-sensitive file system. Each lookup returns its
    // own exact spelling rather than the other twin.
    QDir(D).mkpath("twin/Same");
    QDir(D).mkpath("twin/same");
    EXPECT_EQ(FindExistingPath(D + "/twin/same", true), D + "/twin/same");
    EXPECT_EQ(FindExistingPath(D + "/twin/Same", true), D + "/twin/Same");
    // With false, even the existing folder twin/same is not found. A missing middle part also
    // finds nothing.
    EXPECT_FALSE(FindExistingPath(D + "/twin/same", false));
    EXPECT_FALSE(FindExistingPath(D + "/twin/none/x", true));
}

} // namespace
