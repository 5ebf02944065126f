// Fuzz target: icon library streams through TXemIconList::LoadFromStream, then a few pictures
// decoded and prepared from whatever was read.

#include "FuzzSupport.h"
#include "map/XemIconList.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TXemIconList list;
    list.LoadFromStream(reinterpret_cast<const char *>(data), qint64(size));
    for (int i = 0; i < list.Count() && i < 4; ++i)
        list.GetPictureByIndex(i);
    if (list.Count() > 0) {
        list.GetPicture(list.Name(list.Count() - 1));
        list.GetPicture(QStringLiteral(" missing "));
    }
    return 0;
}
