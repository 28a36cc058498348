// Feeds arbitrary bytes to the readers of text data: the lines of a text-file
// source (with its decoding) and the text-table reader, whose layout comes
// from a schema.ini section. Input: the schema section, a line "----", the
// table's bytes. Record-set errors are expected; anything else is a finding.
#include "connect/jet_text_reader.h"
#include "data/ansi_text.h"
#include "data/report_data_source.h"
#include "platform/errors.h"
#include "platform/input_limits.h"

#include <QByteArray>
#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const qsizetype split = input.indexOf("\n----\n");
    const QByteArray schema = split < 0 ? QByteArray() : input.left(split);
    const QByteArray table = split < 0 ? input : input.mid(split + 6);
    try {
        InputLimits::CheckDataLines(table, QStringLiteral("data.txt"));
        TextFileLines(table);
    } catch (const FscError &) {
    }
    TextFormat format;
    try {
        JetTextReader::ApplySchema(DecodeTextFile(schema), QStringLiteral("data.txt"), format);
        // Fixed-width columns read from a schema can be as wide as they say.
        for (TextColumnSpec &column : format.Columns)
            column.Width = std::min(column.Width, 1 << 16);
        JetTextReader::Parse(table, format);
    } catch (const FscError &) {
    }
    return 0;
}
