#pragma once

#include "model/printable.h"
#include "model/trozedazi.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Templates written for a test live in a temporary folder that goes with the fixture.
class TemplateFiles
{
public:
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Text with "\n" line ends, written with CR LF as templates have them.
    QString writeText(const QString &name, QString text)
    {
        text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
        return write(name, text.toLatin1());
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

inline QString TemplateFixture(const QString &relative)
{
    return QStringLiteral(TEST_DATA_DIR "/") + relative;
}

inline QStringList LoadInto(TROZedazi &report, const QString &path)
{
    QStringList errors;
    report.LoadTemplate(path, errors);
    return errors;
}

// Bands 0 to 12 of a text template, each "object <name>: TKZBand ... end",
// with `extra` lines placed right after the band with the given index.
inline QString BandBlocks(int index = -1, const QString &extra = QString())
{
    QString text;
    for (int i = 0; i < BandCount; ++i) {
        text += QStringLiteral("object %1: TKZBand\n  HeightMM = 5s\nend\n")
                    .arg(TKZBand::ComponentName(i));
        if (i == index)
            text += extra;
    }
    return text;
}
