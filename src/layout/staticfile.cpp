/*
 * Saves a page store as a static report file by streaming its bytes into an OutputFile, either
 * whole or with the header swapped and the trailing page index shifted to match. The store's
 * stream position is put back on every path, and any failure cancels the output before rethrowing.
 */
#include "layout/staticfile.h"

#include "layout/pagestore.h"
#include "platform/errors.h"
#include "platform/output_file.h"

namespace {
constexpr int64_t CopyChunk = 1 << 16;

[[noreturn]] void ThrowSaveError(const OutputFile &file)
{
    throw EngineError(
        QStringLiteral("Cannot write file \"%1\". %2").arg(file.fileName(), file.errorString()));
}

// Copies the range from up to but not including to, in chunks of at most 64 KiB, so a large store
// is never read into memory in one piece.
void CopyRange(StoreReader &r, StoreWriter &w, int64_t from, int64_t to)
{
    r.Seek(from);
    for (int64_t pos = from; pos < to; pos += CopyChunk)
        w.WriteBytes(r.ReadBytes(std::min(CopyChunk, to - pos)));
}
} // namespace

void SaveStoreAsStaticFile(PageStore &store, const StaticHeader *newHeader, const QString &path)
{
    QIODevice &stream = store.Stream();
    const int64_t savedPos = stream.pos();
    OutputFile file(path);
    if (!file.open())
        ThrowSaveError(file);
    try {
        StoreReader r(stream, store.RecordVariant());
        StoreWriter w(file.device());
        const int64_t size = r.Size();
        if (!newHeader) {
            CopyRange(r, w, 0, size);
        } else {
            const int64_t oldHeaderEnd = HeaderEnd(r);
            newHeader->Write(file.device());
            // Delta is the new header's end minus the old one's. For example, an old header ending
            // at 300 and a new one ending at 340 give a delta of 40, so an index entry of 1200 is
            // written as 1240.
            const int64_t delta = w.Pos() - oldHeaderEnd;
            r.Seek(size - 4);
            const int32_t indexSize = r.ReadInt32();
            // The file's last int32 is the index size in bytes. It must hold whole 4-byte entries
            // and fit between the old header's end and that final field.
            if (indexSize < 0 || indexSize % 4 != 0 || indexSize > size - oldHeaderEnd - 4)
                ThrowInvalidFileStructure();
            const int64_t indexStart = size - 4 - indexSize;
            CopyRange(r, w, oldHeaderEnd, indexStart);
            r.Seek(indexStart);
            for (int32_t i = 0; i < indexSize / 4; ++i) {
                const int64_t moved = r.ReadInt32() + delta;
                if (moved < 0 || moved > INT32_MAX)
                    ThrowInvalidFileStructure();
                w.WriteInt32(static_cast<int32_t>(moved));
            }
            w.WriteInt32(indexSize);
        }
    } catch (...) {
        file.cancel();
        stream.seek(savedPos);
        throw;
    }
    // The position is restored before commit, so a failed commit still leaves the store's stream
    // where it was.
    stream.seek(savedPos);
    if (!file.commit())
        ThrowSaveError(file);
}
