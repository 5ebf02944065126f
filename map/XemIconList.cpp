#include "XemIconList.h"

#include "XemIcon.h"

#include <QFile>
#include <QIODevice>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {

constexpr qint64 kHeaderSize = sizeof(TXemIconLibHeader);
constexpr qint64 kHeadSize = sizeof(TXemIconHead);

// A BMP may claim at most this many pixels per byte of its file before it is refused: plain
// 1-bit rows hold 8 pixels a byte and run-length coding rarely reaches much more in an icon.
constexpr qint64 kPixelsPerByte = 128;
constexpr qint64 kMaxPixels = 4096 * 4096;

qint32 readLe32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return qint32(quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24);
}

qint16 readLe16(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return qint16(quint16(u[0]) | quint16(u[1]) << 8);
}

} // namespace

QString iconKey(const QString &name)
{
    return cp1251::upper(name.trimmed());
}

QImage decodeIconBmp(const QByteArray &bmp)
{
    // BITMAPFILEHEADER (14 bytes) and at least the size field of the info header.
    if (bmp.size() < 18 || bmp[0] != 'B' || bmp[1] != 'M')
        return {};
    const char *info = bmp.constData() + 14;
    const qint32 infoSize = readLe32(info);
    qint64 width = 0;
    qint64 height = 0;
    if (infoSize == 12 && bmp.size() >= 26) {
        width = readLe16(info + 4);
        height = readLe16(info + 6);
    } else if (infoSize >= 40 && bmp.size() >= 14 + 40) {
        width = readLe32(info + 4);
        height = readLe32(info + 8);
    } else {
        return {};
    }
    width = width < 0 ? -width : width;
    height = height < 0 ? -height : height;
    const qint64 pixels = width * height;
    if (pixels <= 0 || pixels > kMaxPixels || pixels > kPixelsPerByte * bmp.size())
        return {};
    return QImage::fromData(bmp, "BMP");
}

TXemIconList::TXemIconList(const QString &libName)
{
    SetLibName(libName);
}

void TXemIconList::SetLibName(const QString &name)
{
    m_libName = name.left(kIconNameLength);
}

QString TXemIconList::Name(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return m_entries[size_t(index)].Head.Name.text();
}

const TXemIconEntry *TXemIconList::Entry(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return &m_entries[size_t(index)];
}

int TXemIconList::IndexOf(const QString &name) const
{
    const QString key = iconKey(name);
    for (int i = 0; i < Count(); ++i) {
        if (m_entries[size_t(i)].Head.Name.text() == key)
            return i;
    }
    return -1;
}

void TXemIconList::AddIcon(const TXemIconHead &head, QByteArray picture)
{
    TXemIconEntry entry;
    entry.Head = head;
    entry.Head.Name.setText(iconKey(head.Name.text()).left(kIconNameLength));
    entry.Head.PictureSize = int32_t(picture.size());
    entry.Picture = std::move(picture);
    m_entries.push_back(std::move(entry));
}

void TXemIconList::AddIcon(const QString &name, int32_t transparentColor, bool transparent, QByteArray picture)
{
    TXemIconHead head{};
    head.Name.setText(iconKey(name).left(kIconNameLength));
    head.TransparentColor = transparentColor;
    head.Transparent = transparent ? 1 : 0;
    AddIcon(head, std::move(picture));
}

void TXemIconList::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    m_entries.erase(m_entries.begin() + index);
    clearCache();
}

void TXemIconList::Clear()
{
    m_entries.clear();
    clearCache();
}

bool TXemIconList::LoadFromStream(const char *data, qint64 size, qint64 *consumed)
{
    Clear();
    m_loaded = false;
    m_headerName.clear();
    qint64 pos = 0;
    const auto finish = [&] {
        if (consumed)
            *consumed = pos;
        return m_loaded;
    };
    if (!data || size < kHeaderSize)
        return finish();

    TXemIconLibHeader header;
    std::memcpy(&header, data, sizeof header);
    pos = kHeaderSize;
    m_headerName = header.LibName.text();
    if (header.Valid != 1)
        return finish();
    m_loaded = true;

    const qint64 count = header.IconCount;
    if (count > 0)
        m_entries.reserve(size_t(std::min(count, (size - pos) / kHeadSize)));
    for (qint64 i = 0; i < count; ++i) {
        if (size - pos < kHeadSize)
            break;
        TXemIconHead head;
        std::memcpy(&head, data + pos, sizeof head);
        const qint64 pictureSize = head.PictureSize;
        if (pictureSize < 0 || pictureSize > size - pos - kHeadSize)
            break;
        pos += kHeadSize;
        AddIcon(head, QByteArray(data + pos, pictureSize));
        pos += pictureSize;
    }
    return finish();
}

bool TXemIconList::LoadFromStream(QIODevice &device)
{
    const bool seekable = !device.isSequential();
    const qint64 start = seekable ? device.pos() : 0;
    const QByteArray bytes = device.readAll();
    qint64 used = 0;
    const bool ok = LoadFromStream(bytes.constData(), bytes.size(), &used);
    if (seekable)
        device.seek(start + used);
    return ok;
}

bool TXemIconList::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        Clear();
        m_loaded = false;
        m_headerName.clear();
        return false;
    }
    return LoadFromStream(file);
}

const QImage *TXemIconList::GetPicture(const QString &name)
{
    const QString key = iconKey(name);
    for (TWorkBitmap &work : m_cache) {
        if (work.Name == key) {
            ++work.UseCount;
            return work.Bitmap.get();
        }
    }
    const int index = IndexOf(key);
    if (index < 0)
        return nullptr;
    return prepare(index);
}

const QImage *TXemIconList::GetPictureByIndex(int index)
{
    for (TWorkBitmap &work : m_cache) {
        if (work.Index == index) {
            ++work.UseCount;
            return work.Bitmap.get();
        }
    }
    if (index < 0 || index >= Count())
        return nullptr;
    return prepare(index);
}

// Decodes icon `index` and stores it in the cache: appended while there is room, otherwise in
// place of the least used entry (the first one on ties). The prepared picture is the decoded
// one drawn over its own transparent colour (the bottom-left pixel, which shows through where
// the BMP carries alpha); with the entry's Transparent flag set, every pixel of the entry's
// transparent colour is then made fully transparent.
const QImage *TXemIconList::prepare(int index)
{
    const TXemIconEntry &entry = m_entries[size_t(index)];
    m_scratch = decodeIconBmp(entry.Picture);
    if (m_scratch.isNull())
        return nullptr;

    auto bitmap = std::make_unique<QImage>(m_scratch.size(), QImage::Format_ARGB32_Premultiplied);
    const QColor own = QColor::fromRgb(m_scratch.pixel(0, m_scratch.height() - 1)).toRgb();
    bitmap->fill(QColor(own.red(), own.green(), own.blue()));
    {
        QPainter painter(bitmap.get());
        painter.drawImage(0, 0, m_scratch);
    }
    if (entry.Head.Transparent) {
        const QRgb key = colorFromTColor(entry.Head.TransparentColor).rgb() & RGB_MASK;
        for (int y = 0; y < bitmap->height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(bitmap->scanLine(y));
            for (int x = 0; x < bitmap->width(); ++x) {
                if (qAlpha(line[x]) == 255 && (line[x] & RGB_MASK) == key)
                    line[x] = 0;
            }
        }
    }

    TWorkBitmap *slot = nullptr;
    if (int(m_cache.size()) < kIconCacheSize) {
        slot = &m_cache.emplace_back();
    } else {
        slot = &m_cache.front();
        for (TWorkBitmap &work : m_cache) {
            if (work.UseCount < slot->UseCount)
                slot = &work;
        }
    }
    slot->Index = index;
    slot->Name = entry.Head.Name.text();
    slot->Bitmap = std::move(bitmap);
    slot->UseCount = 0;
    return slot->Bitmap.get();
}
