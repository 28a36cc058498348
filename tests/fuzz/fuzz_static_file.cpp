// Static report files come from anywhere: reading one must end in pages or
// in "Invalid file structure", never in a crash, a hang or a huge allocation.
#include "layout/pagestore.h"
#include "layout/reportstore.h"
#include "layout/staticfile.h"
#include "layout/staticheader.h"
#include "model/trozedazi.h"
#include "platform/canvas.h"
#include "platform/errors.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {
// Every page may point at the same large record; a few pages show all paths.
constexpr int32_t MaxPagesRead = 32;

// One folder per process, removed when the run ends, so that runs leave
// nothing behind in the temporary folder.
QString ScratchPath()
{
    static QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("fsc_fuzz_static_XXXXXX")));
    static const QString path = folder.filePath(QStringLiteral("report.stt"));
    return path;
}

// Opens the file as the viewer does and draws the first pages small.
void DrawPages(const QString &path)
{
    TROZedazi report;
    report.HeaderFromFile(path);
    report.Store = PageStore::OpenReadOnly(path);
    const int32_t pages = std::min(OpenStaticPages(report), 4);
    QImage image(200, 280, QImage::Format_RGB32);
    Canvas canvas(&image);
    canvas.SetMapMode(MM_ANISOTROPIC);
    canvas.SetWindowExt(800, 1120);
    canvas.SetViewportExt(200, 280);
    for (int32_t page = 1; page <= pages; ++page)
        report.DrawPageEx(&canvas, nullptr, false, page, 800, 1120);
}

void ReadEverything(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    bool wide = true;
    const StaticHeader header = StaticHeader::Read(file, &wide);
    auto store = PageStore::OpenReadOnly(path);
    (void)header;
    const int32_t pages = std::min(store->IndexedPageCount(), MaxPagesRead);
    for (const StoreVariant variant :
         {StoreVariant::Current(), StoreVariant::ForEngineVersion(2, 0, 0, 0)}) {
        store->SetRecordVariant(variant);
        for (int32_t page = 1; page <= pages; ++page) {
            PageCursor cursor(*store, page);
            while (!cursor.AtEnd())
                cursor.Next();
        }
    }
    store->ReadLeftEdges();
    DrawPages(path);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        QFile file(ScratchPath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    try {
        ReadEverything(ScratchPath());
    } catch (const EngineError &) {
    }
    return 0;
}
