// Feeds arbitrary bytes to the language-pack reader, then checks the pack's
// version and formats the out-of-date warning from what it holds.
#include "shell/language.h"
#include "ui/ui_string.h"

#include <QCoreApplication>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto pack = LanguagePack::Parse(bytes);
    if (!pack)
        return 0;
    const QString version = pack->Text(PackVersionId);
    IsPackOutOfDate(version);
    OutOfDatePackMessage(version, QStringLiteral("Folioscope Viewer"));
    for (auto it = pack->Texts().cbegin(); it != pack->Texts().cend(); ++it)
        FormatUiText(it.value(), {QStringLiteral("a"), QStringLiteral("%1")});
    return 0;
}
