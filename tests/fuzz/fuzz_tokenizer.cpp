// Feeds arbitrary bytes to the tokenizer, its token lists and the statement
// splitter. Tokenizer errors are expected; anything else is a finding.
#include "templates/kzparser.h"

#include <QBuffer>
#include <cstddef>
#include <cstdint>

namespace {

// Calls every accessor on each token and catches conversion errors per token, so one bad number
// does not end the scan; the guard stops after 100000 tokens if tokenEnd is never reached.
void ScanAll(TKZParser &parser)
{
    for (int guard = 0; parser.Token() != tokenEnd && guard < 100000; ++guard) {
        parser.TokenString();
        parser.TokenWideString();
        parser.TokenBlanks();
        parser.LinePos();
        parser.SourcePos();
        try {
            if (parser.Token() == tokenInteger)
                parser.TokenInt();
            else if (parser.Token() == tokenFloat)
                parser.TokenFloat();
        } catch (const KZParserError &) {
        }
        parser.NextToken();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    try {
        TKZParser parser(bytes);
        ScanAll(parser);
    } catch (const KZParserError &) {
    }
    try {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        // The device-based constructor runs separately and tries the component-name and
        // hex-to-binary readers before the plain scan.
        TKZParser parser(&buffer);
        if (parser.Token() == tokenSymbol)
            parser.TokenComponentIdent();
        QBuffer binary;
        binary.open(QIODevice::WriteOnly);
        parser.HexToBinary(&binary);
        ScanAll(parser);
    } catch (const KZParserError &) {
    }
    // These run outside any try, so any exception from the token list or splitter is a finding.
    const QString text = QString::fromUtf8(bytes);
    BuildTokenList(text);
    SplitStatements(text);
    return 0;
}
