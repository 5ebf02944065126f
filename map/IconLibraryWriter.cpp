/*
 * Builds an icon library in memory and encodes pictures as 8-bit BMP data. IconLibraryWriter
 * gathers icons in call order; toBytes() lays them out as one header followed by a head and the
 * BMP bytes of each icon, and writeFile() saves that result. imageToBmp8() stands apart from the
 * class, so the caller passes its output to addIcon(). It divides the pixels into key-coloured and
 * opaque ones, builds a palette, with medianCut() when there are too many colours, and then writes
 * headers, palette and rows at computed offsets.
 */
#include "IconLibraryWriter.h"

#include "XemIconList.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

void putLe16(QByteArray &out, int offset, quint16 value)
{
    // Bytes are overwritten in place, so `out` must already be long enough; 0x1234 is stored as 34
    // 12.
    out[offset] = char(value & 0xFF);
    out[offset + 1] = char(value >> 8);
}

void putLe32(QByteArray &out, int offset, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out[offset + i] = char((value >> (8 * i)) & 0xFF);
}

// A set of distinct colours with their pixel counts, cut in two along its widest channel.
struct ColorBox {
    std::vector<std::pair<QRgb, int>> colors;

    int channel(QRgb c, int axis) const { return axis == 0 ? qRed(c) : axis == 1 ? qGreen(c) : qBlue(c); }

    // Widest channel range and its axis.
    std::pair<int, int> widest() const
    {
        std::array<int, 3> lo{255, 255, 255};
        std::array<int, 3> hi{0, 0, 0};
        for (const auto &[c, n] : colors) {
            for (int axis = 0; axis < 3; ++axis) {
                lo[size_t(axis)] = std::min(lo[size_t(axis)], channel(c, axis));
                hi[size_t(axis)] = std::max(hi[size_t(axis)], channel(c, axis));
            }
        }
        int best = 0;
        for (int axis = 1; axis < 3; ++axis) {
            if (hi[size_t(axis)] - lo[size_t(axis)] > hi[size_t(best)] - lo[size_t(best)])
                best = axis;
        }
        return {hi[size_t(best)] - lo[size_t(best)], best};
    }

    // Pixel-weighted mean colour.
    QRgb mean() const
    {
        qint64 r = 0, g = 0, b = 0, total = 0;
        for (const auto &[c, n] : colors) {
            r += qint64(qRed(c)) * n;
            g += qint64(qGreen(c)) * n;
            b += qint64(qBlue(c)) * n;
            total += n;
        }
        if (total == 0)
            return qRgb(0, 0, 0);
        // Adding half the total rounds to nearest: one pixel of 10 and one of 11 give (21 + 1) / 2
        // = 11.
        return qRgb(int((r + total / 2) / total), int((g + total / 2) / total), int((b + total / 2) / total));
    }
};

// Reduces the colour counts to at most `maxColors` palette entries; `index` maps each colour to
// its entry.
std::vector<QRgb> medianCut(const QHash<QRgb, int> &counts, int maxColors, QHash<QRgb, int> &index)
{
    std::vector<ColorBox> boxes(1);
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        boxes[0].colors.emplace_back(it.key(), it.value());
    // The hash's order changes from run to run; sorting keeps the result reproducible.
    std::sort(boxes[0].colors.begin(), boxes[0].colors.end());
    while (int(boxes.size()) < maxColors) {
        // Split the box whose widest range, weighted by its pixels, is largest.
        int pick = -1;
        qint64 pickScore = 0;
        for (int i = 0; i < int(boxes.size()); ++i) {
            const ColorBox &box = boxes[size_t(i)];
            // A single colour cannot be split. Once each box is down to one, `pick` stays -1 and
            // the loop ends before maxColors is reached.
            if (box.colors.size() < 2)
                continue;
            qint64 pixels = 0;
            for (const auto &entry : box.colors)
                pixels += entry.second;
            // A range of 10 over 100 pixels scores 1100 and beats a range of 200 over 4 pixels,
            // which scores 804, so coverage counts as well as spread.
            const qint64 score = qint64(box.widest().first + 1) * pixels;
            if (score > pickScore) {
                pickScore = score;
                pick = i;
            }
        }
        if (pick < 0)
            break;
        ColorBox &box = boxes[size_t(pick)];
        const int axis = box.widest().second;
        std::sort(box.colors.begin(), box.colors.end(), [&](const auto &a, const auto &b) {
            const int ca = box.channel(a.first, axis);
            const int cb = box.channel(b.first, axis);
            // Colours in a box are distinct, so falling back to the full colour makes the order,
            // and with it the cut, independent of how std::sort treats ties.
            return ca != cb ? ca < cb : a.first < b.first;
        });
        qint64 total = 0;
        for (const auto &entry : box.colors)
            total += entry.second;
        qint64 running = 0;
        size_t cut = 1;
        // Moves the cut to where half the pixels are reached, but leaves at least one colour on
        // each side: counts 5, 1, 1 are cut after the first, counts 1, 1, 5 after the second.
        for (size_t i = 0; i + 1 < box.colors.size(); ++i) {
            running += box.colors[i].second;
            cut = i + 1;
            if (running * 2 >= total)
                break;
        }
        ColorBox upper;
        upper.colors.assign(box.colors.begin() + qsizetype(cut), box.colors.end());
        // `box` refers into `boxes`, so work on it must be finished before push_back(), which may
        // reallocate.
        box.colors.resize(cut);
        boxes.push_back(std::move(upper));
    }
    std::vector<QRgb> palette;
    for (const ColorBox &box : boxes) {
        const int entry = int(palette.size());
        palette.push_back(box.mean());
        for (const auto &[c, n] : box.colors)
            index.insert(c, entry);
    }
    return palette;
}

} // namespace

void IconLibraryWriter::addIcon(const QString &name, int32_t transparentColor, bool transparent, const QByteArray &bmp)
{
    m_icons.push_back({name, transparentColor, transparent, bmp});
}

QByteArray IconLibraryWriter::toBytes() const
{
    TXemIconLibHeader header;
    // The structs go out as raw memory, so their layout is the stream format; clearing them first
    // keeps stray bytes out of padding and unset fields.
    std::memset(&header, 0, sizeof header);
    header.HeaderText.setText(m_headerText);
    header.Valid = 1;
    header.LibName.setText(m_libraryName);
    header.IconCount = int32_t(m_icons.size());

    QByteArray out(reinterpret_cast<const char *>(&header), sizeof header);
    for (const Icon &icon : m_icons) {
        TXemIconHead head;
        std::memset(&head, 0, sizeof head);
        head.Name.setText(icon.name);
        head.TransparentColor = icon.transparentColor;
        head.Transparent = icon.transparent ? 1 : 0;
        // Nothing separates the records, so this size is what tells where the next head starts.
        head.PictureSize = int32_t(icon.bmp.size());
        out.append(reinterpret_cast<const char *>(&head), sizeof head);
        out.append(icon.bmp);
    }
    return out;
}

bool IconLibraryWriter::writeFile(const QString &fileName) const
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = toBytes();
    // QFile buffers writes, so flush() is needed to catch an error that shows only when the data
    // leaves the buffer.
    return file.write(bytes) == bytes.size() && file.flush();
}

QByteArray imageToBmp8(const QImage &image, QRgb keyColor)
{
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    const int width = source.width();
    const int height = source.height();
    const QRgb key = keyColor & RGB_MASK;

    // Opaque colour of every pixel; transparent pixels hold `key` with alpha 0 as a marker.
    std::vector<QRgb> pixels(size_t(width) * size_t(height));
    QHash<QRgb, int> counts;
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            QRgb c = line[x];
            if (qAlpha(c) < 128) {
                c = key;
            } else {
                c &= RGB_MASK;
                // An opaque pixel must not equal the key, or it could no longer be told from the
                // background by colour. For key 0xFF00FF green is 0 and becomes 1, giving
                // 0xFF01FF; a green above 0 drops by one.
                if (c == key)
                    c = qRgb(qRed(c), qGreen(c) > 0 ? qGreen(c) - 1 : 1, qBlue(c)) & RGB_MASK;
                c |= 0xFF000000u;
                ++counts[c & RGB_MASK];
            }
            pixels[size_t(y) * size_t(width) + size_t(x)] = c;
        }
    }

    QHash<QRgb, int> index;
    std::vector<QRgb> palette;
    if (counts.size() <= 255) {
        // Sorted, so that the same picture always gives the same bytes.
        palette.assign(counts.keyBegin(), counts.keyEnd());
        std::sort(palette.begin(), palette.end());
        for (int i = 0; i < int(palette.size()); ++i)
            index.insert(palette[size_t(i)], i);
    } else {
        palette = medianCut(counts, 255, index);
        // Averaging can land on the key although no opaque pixel has it: with key (100, 100, 100),
        // equal numbers of (100, 99, 100) and (100, 101, 100) do so.
        for (QRgb &entry : palette) {
            if ((entry & RGB_MASK) == key)
                entry = qRgb(qRed(entry), qGreen(entry) > 0 ? qGreen(entry) - 1 : 1, qBlue(entry));
        }
    }

    // BMP rows are padded to a multiple of four bytes: width 33 gives 36. The padding keeps the
    // zeros the array is filled with.
    const int stride = (width + 3) & ~3;
    const int paletteBytes = 256 * 4;
    const int offBits = 14 + 40 + paletteBytes;
    const int fileSize = offBits + stride * height;
    QByteArray out(fileSize, '\0');
    out[0] = 'B';
    out[1] = 'M';
    putLe32(out, 2, quint32(fileSize));
    putLe32(out, 10, quint32(offBits));
    putLe32(out, 14, 40);
    putLe32(out, 18, quint32(width));
    putLe32(out, 22, quint32(height));
    putLe16(out, 26, 1);
    putLe16(out, 28, 8);
    putLe32(out, 30, 0); // BI_RGB
    putLe32(out, 34, quint32(stride * height));
    putLe32(out, 38, 3780); // 96 dpi
    putLe32(out, 42, 3780);
    putLe32(out, 46, 256);
    putLe32(out, 50, 0);

    // Palette entries are B, G, R, 0; entry 0 is the key colour.
    auto putColor = [&](int entry, QRgb c) {
        const int at = 54 + entry * 4;
        out[at] = char(qBlue(c));
        out[at + 1] = char(qGreen(c));
        out[at + 2] = char(qRed(c));
    };
    putColor(0, key);
    for (int i = 0; i < int(palette.size()); ++i)
        putColor(i + 1, palette[size_t(i)]);

    for (int y = 0; y < height; ++y) {
        // The last picture row is stored first; for 32 x 32, row 0 goes to 1078 + 31 * 32 = 2070.
        char *row = out.data() + offBits + (height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const QRgb c = pixels[size_t(y) * size_t(width) + size_t(x)];
            // Positions in `palette` run up to 254 and shift by one past the key's entry, so the
            // largest is 255 and still fits a byte. This is why the palette is limited to 255
            // colours.
            row[x] = qAlpha(c) == 0 ? char(0) : char(index.value(c & RGB_MASK) + 1);
        }
    }
    return out;
}
