// Feeds arbitrary bytes to the dBASE reader. The first two bytes give the
// length of the memo file's part (little-endian, cut to what follows); the
// rest is the table. Seeds are the fixture tables with their memo files.
#include "connect/dbase_reader.h"
#include "platform/errors.h"

#include <QByteArray>
#include <QCoreApplication>
#include <algorithm>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t memoLength = std::min<size_t>(data[0] | data[1] << 8, size - 2);
    const auto *bytes = reinterpret_cast<const char *>(data);
    const QByteArray memo(bytes + 2, static_cast<qsizetype>(memoLength));
    const QByteArray table(bytes + 2 + memoLength, static_cast<qsizetype>(size - 2 - memoLength));
    try {
        DbaseReader::Read(table, memo);
    } catch (const FscError &) {
    }
    return 0;
}
