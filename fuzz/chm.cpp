// Fuzz target: compiled help documents (the help and the firms' articles come from the
// publisher's data) through the reader, the system file, the table of contents and page decoding.

#include "FuzzSupport.h"
#include "platform/ChmArchive.h"
#include "platform/ChmContents.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    ChmArchive archive;
    if (!archive.open(bytes))
        return 0;
    if (!archive.contentsFile().isEmpty())
        chm::parseContents(chm::decodePage(archive.file(archive.contentsFile())));
    if (!archive.defaultTopic().isEmpty())
        chm::decodePage(archive.file(archive.defaultTopic()));
    return 0;
}
