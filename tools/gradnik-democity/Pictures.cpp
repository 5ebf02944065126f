/*
 * Draws pictures with QPainter and returns them as encoded bytes, or as a QImage in the case of
 * the map logo. Banners get their boxes and fitted fonts from the layout helpers, are drawn frame
 * by frame and then encoded; photographs are built from simple shapes on a 320 by 240 canvas and
 * pass through encodePhoto. GIFs are written with giflib into a QByteArray, JPEG and BMP with Qt's
 * image writer. Variety in banners and photographs comes from the Random the caller passes in.
 */
#include "Pictures.h"

#include "BannerLayout.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <gif_lib.h>

#include <algorithm>
#include <cmath>

namespace democity {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Write callback for giflib: UserData is the QByteArray given to EGifOpen, and returning the full
// size reports that everything was written.
int appendToBuffer(GifFileType *gif, const GifByteType *data, int size)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), size);
    return size;
}

// A 256-entry GIF colour map from an indexed image's palette (unused entries black).
ColorMapObject *colourMapOf(const QImage &indexed)
{
    GifColorType colours[256] = {};
    const QList<QRgb> table = indexed.colorTable();
    for (int i = 0; i < std::min<int>(256, int(table.size())); ++i)
        colours[i] = {GifByteType(qRed(table[i])), GifByteType(qGreen(table[i])), GifByteType(qBlue(table[i]))};
    // The count stays at 256 whatever the palette's size, because giflib accepts only powers of
    // two. The caller owns the map and must release it with GifFreeMapObject.
    return GifMakeMapObject(256, colours);
}

// Draws a fitted text's lines centred vertically in its box.
void drawFitted(QPainter &p, const QRectF &box, const FittedText &text, Qt::Alignment horizontal)
{
    // Only the font is set here; the pen is the caller's.
    p.setFont(text.font);
    const double line = QFontMetricsF(text.font).height();
    // Two lines of 12 pixels in a box centred at 30 start at 18 and end at 42. A block taller than
    // the box sticks out equally above and below.
    double y = box.center().y() - line * text.lines.size() / 2;
    for (const QString &l : text.lines) {
        p.drawText(QRectF(box.left(), y, box.width(), line), horizontal | Qt::AlignVCenter, l);
        y += line;
    }
}

// Draws one frame of a banner. Frames of one banner must get the same seed, since only the frame
// number may change the picture between them.
QImage drawBannerFrame(BannerPlace place, const BannerText &t, int frame, int frames, uint64_t seed)
{
    const QSize size = bannerSize(place);
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double w = size.width(), h = size.height();
    const QColor base = t.colour;
    QLinearGradient bg(0, 0, w, h);
    bg.setColorAt(0, base.lighter(135));
    bg.setColorAt(1, base.darker(125));
    p.fillRect(QRectF(0, 0, w, h), bg);
    // Decoration: soft circles that drift from frame to frame.
    Random rnd(seed);
    // Each frame restarts the generator from the seed and draws in the same order, so a circle
    // keeps its radius and height and moves right by 6% of the width per frame.
    for (int k = 0; k < 5; ++k) {
        const double r = rnd.range(0.15, 0.5) * h;
        const double x = rnd.range(0, w) + frame * w * 0.06, y = rnd.range(0, h);
        QColor c = base.lighter(160);
        c.setAlpha(60);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        // The wrap is at w + r, not w, so a circle leaves the right edge completely before it
        // returns on the left: with w 270 and r 20, x 300 becomes 10.
        p.drawEllipse(QPointF(std::fmod(x, w + r), y), r, r);
    }
    const BannerBoxes boxes = bannerBoxes(size);
    const bool compact = boxes.strip.isEmpty();
    // Emblem: a white circle with the firm's first letter.
    const QRectF emblem = boxes.emblem;
    const double e = emblem.height();
    p.setBrush(Qt::white);
    p.setPen(QPen(base.darker(150), std::max(1.0, e / 20)));
    p.drawEllipse(emblem);
    // Takes the first letter, skipping quotation marks and digits at the start of the name. A name
    // without letters leaves the circle empty.
    QString initial;
    for (const QChar c : t.name)
        if (c.isLetter()) {
            initial = c.toUpper();
            break;
        }
    p.setPen(base.darker(140));
    p.setFont(bannerFont(e * 0.6, true));
    p.drawText(emblem, Qt::AlignCenter, initial);
    // Texts, each fitted into its own box.
    p.setPen(Qt::white);
    drawFitted(p, boxes.name, fitText(t.name, boxes.name.size(), boxes.name.height() * 0.8, kMinNamePixels, true),
        Qt::AlignLeft);
    // A compact layout has no strip for the phone, so in an animation the odd frames show it in
    // the slogan's place: slogan, phone, slogan for three frames. A still compact banner shows no
    // phone.
    const bool phoneInstead = compact && frames > 1 && frame % 2 == 1;
    QColor sloganColour = Qt::white;
    // With a strip the phone is visible all the time, so the odd frames only tint the slogan to
    // give some movement.
    if (!compact && frames > 1 && frame % 2 == 1)
        sloganColour = QColor(255, 236, 140);
    p.setPen(sloganColour);
    const QString second = phoneInstead ? t.phone : t.slogan;
    // The size is also tied to the name's box, which keeps the slogan below the name in weight: a
    // name box 30 high and a slogan box 40 high give min(32, 18) = 18.
    drawFitted(p, boxes.slogan,
        fitText(second, boxes.slogan.size(), std::min(boxes.slogan.height() * 0.8, boxes.name.height() * 0.6),
            kMinTextPixels, phoneInstead),
        Qt::AlignLeft);
    if (!compact) {
        // Phone on a light strip at the bottom.
        p.fillRect(boxes.strip, QColor(255, 255, 255, 210));
        p.setPen(base.darker(160));
        const QString phone = QStringLiteral("тел. ") + t.phone;
        drawFitted(p, boxes.phone, fitText(phone, boxes.phone.size(), boxes.phone.height() * 0.7, kMinTextPixels, true),
            Qt::AlignHCenter);
    }
    p.setPen(QPen(base.darker(170), 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the one-pixel line exactly on the outermost pixels; on whole
    // coordinates antialiasing would spread it over two.
    p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    return image;
}

// Shifts each channel separately by up to `by` either way. The clamp matters near the ends: 250
// shifted by 15 would give 265, which is no valid channel value.
QColor jitter(Random &rnd, QColor c, int by)
{
    auto j = [&](int v) { return std::clamp(v + rnd.between(-by, by), 0, 255); };
    return QColor(j(c.red()), j(c.green()), j(c.blue()));
}

// x is the middle of the trunk and ground the y of its foot. At size 60 the trunk is 30 high and
// the crown reaches from 21 to 69 above the ground, so the two overlap.
void drawTree(QPainter &p, Random &rnd, double x, double ground, double size)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(96, 70, 50));
    p.drawRect(QRectF(x - size * 0.06, ground - size * 0.5, size * 0.12, size * 0.5));
    p.setBrush(jitter(rnd, QColor(70, 130, 60), 15));
    p.drawEllipse(QPointF(x, ground - size * 0.75), size * 0.35, size * 0.4);
}

} // namespace

// Encodes the frames as one GIF, looped when there are several; delayCs is in hundredths of a
// second. The size comes from the first frame, and the others must be at least as large because
// their rows are read to that width and height. Gives an empty array when there are no frames or a
// giflib call fails.
QByteArray encodeGif(const std::vector<QImage> &frames, int delayCs)
{
    if (frames.empty())
        return {};
    QByteArray out;
    int error = 0;
    GifFileType *gif = EGifOpen(&out, appendToBuffer, &error);
    if (!gif)
        return {};
    const int w = frames.front().width(), h = frames.front().height();
    std::vector<QImage> indexed;
    // Each frame gets a palette of its own here, so the index values of one frame mean nothing in
    // another's palette.
    for (const QImage &f : frames)
        indexed.push_back(f.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither));
    // The first frame's palette serves as the file's global one.
    ColorMapObject *global = colourMapOf(indexed.front());
    bool ok = global != nullptr;
    // Must come before the screen descriptor, because the file header with the version is written
    // there. The looping and delay extensions belong to GIF89a.
    EGifSetGifVersion(gif, true);
    ok = ok && EGifPutScreenDesc(gif, w, h, 8, 0, global) == GIF_OK;
    if (ok && frames.size() > 1) {
        static const char app[] = "NETSCAPE2.0";
        static const GifByteType loop[3] = {1, 0, 0}; // loop forever
        ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
             EGifPutExtensionBlock(gif, 11, app) == GIF_OK && EGifPutExtensionBlock(gif, 3, loop) == GIF_OK &&
             EGifPutExtensionTrailer(gif) == GIF_OK;
    }
    // EGifPutLine takes a writable row and may mask its values, so each row is copied out of the
    // image first. Copying w bytes also drops the padding at the end of QImage rows.
    std::vector<GifPixelType> line(size_t(std::max(w, 1)));
    for (size_t k = 0; ok && k < indexed.size(); ++k) {
        if (frames.size() > 1) {
            GraphicsControlBlock gcb{};
            // Every frame covers the whole picture and has no transparency, so nothing needs
            // clearing in between.
            gcb.DisposalMode = DISPOSE_DO_NOT;
            gcb.UserInputFlag = false;
            gcb.DelayTime = delayCs;
            gcb.TransparentColor = NO_TRANSPARENT_COLOR;
            GifByteType ext[4];
            EGifGCBToExtension(&gcb, ext);
            ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK;
        }
        // Frames after the first carry their own colour map; null for the first makes it use the
        // global one.
        ColorMapObject *local = k == 0 ? nullptr : colourMapOf(indexed[k]);
        ok = ok && EGifPutImageDesc(gif, 0, 0, w, h, false, local) == GIF_OK;
        for (int y = 0; ok && y < h; ++y) {
            const uchar *row = indexed[k].constScanLine(y);
            std::copy(row, row + w, line.begin());
            ok = EGifPutLine(gif, line.data(), w) == GIF_OK;
        }
        if (local)
            GifFreeMapObject(local);
    }
    // Called after a failure as well, since it also frees gif. It writes the closing byte, so out
    // is complete only after this call.
    if (EGifCloseFile(gif, &error) != GIF_OK)
        ok = false;
    // giflib keeps copies of the colour maps it is given, so this one is still ours to free.
    if (global)
        GifFreeMapObject(global);
    return ok ? out : QByteArray();
}

QByteArray encodeImage(const QImage &image, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // RGB32 has no alpha channel, so the writers get opaque pixels whatever the source format.
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, format, quality);
    return bytes;
}

// Pixel size of a banner for its place. A value outside the listed places falls through the switch
// and gets 100 by 50.
QSize bannerSize(BannerPlace place)
{
    switch (place) {
    case BannerPlace::Logo:
        return {270, 60};
    case BannerPlace::Vip:
        return {180, 41};
    case BannerPlace::Splash:
        return {264, 168};
    case BannerPlace::Rotator:
        return {295, 70};
    case BannerPlace::Exit:
        return {236, 200};
    case BannerPlace::Nedvi:
        return {184, 204};
    case BannerPlace::MapIcon:
        return {32, 32};
    case BannerPlace::MapSign:
        return {128, 64};
    }
    return {100, 50};
}

QByteArray makeBanner(BannerPlace place, const BannerText &text, PictureFormat format, Random &rnd)
{
    // Drawn once and shared by all frames, so the circles drift instead of jumping. The caller's
    // generator advances by this single next() whatever the place or format.
    const uint64_t seed = rnd.next();
    const int frames = format == PictureFormat::AnimatedGif ? 3 : 1;
    std::vector<QImage> images;
    for (int k = 0; k < frames; ++k)
        images.push_back(drawBannerFrame(place, text, k, frames, seed));
    switch (format) {
    case PictureFormat::Gif:
    case PictureFormat::AnimatedGif:
        // 70 hundredths is 0.7 seconds a frame, so the three frames take 2.1 seconds a round. A
        // single frame gets no delay block.
        return encodeGif(images, 70);
    case PictureFormat::Jpeg:
        return encodeImage(images.front(), "JPEG", 88);
    case PictureFormat::Bmp:
        return encodeImage(images.front(), "BMP");
    }
    return {};
}

namespace {

// A photograph in the format asked for: bitmaps with 256 colours, so that they stay small; the
// second frame of an animated one is the same view a little brighter, as in changing light.
QByteArray encodePhoto(const QImage &image, PictureFormat format)
{
    switch (format) {
    case PictureFormat::Gif:
        return encodeGif({image});
    case PictureFormat::AnimatedGif: {
        // QImage copies share pixels until one is painted on, so the first frame stays as it was.
        QImage brighter = image;
        QPainter p(&brighter);
        // A warm veil with alpha 60 of 255 moves each channel about 24% of the way to its own
        // colour: a red of 100 becomes about 136.
        p.fillRect(brighter.rect(), QColor(255, 250, 220, 60));
        p.end();
        return encodeGif({image, brighter}, 80);
    }
    case PictureFormat::Bmp:
        return encodeImage(image.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither), "BMP");
    case PictureFormat::Jpeg:
        break;
    }
    return encodeImage(image, "JPEG", 82);
}

} // namespace

// Paints from back to front: sky, street, roof, wall, windows, door, trees. The house stands on y
// 192, the upper edge of the pavement. material picks the wall colour, and 0 and 2 also change the
// shape.
QByteArray housePhoto(Random &rnd, int floors, int material, PictureFormat format)
{
    QImage image(320, 240, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 170);
    sky.setColorAt(0, jitter(rnd, QColor(120, 170, 225), 15));
    sky.setColorAt(1, QColor(215, 230, 245));
    p.fillRect(0, 0, 320, 240, sky);
    p.fillRect(0, 200, 320, 40, jitter(rnd, QColor(120, 120, 118), 8)); // street
    p.fillRect(0, 192, 320, 8, QColor(170, 170, 165));                   // pavement
    static const QColor walls[] = {QColor(214, 208, 196), QColor(170, 92, 70), QColor(150, 110, 72), QColor(200, 206, 214)};
    // An unknown material takes the nearest end of the table: -1 the first colour, 7 the last.
    const QColor wall = jitter(rnd, walls[std::clamp(material, 0, 3)], 10);
    // At most nine storeys are drawn, and zero or a negative count still gives one.
    const int shown = std::clamp(floors, 1, 9);
    // Storeys are 22 high up to seven of them and shrink after that so the house stays in the
    // picture: nine give 170 / 9.6, about 17.7 each, and put the top near y 33.
    const double storey = std::min(22.0, 170.0 / (shown + 0.6));
    const double top = 192 - storey * shown;
    const double left = rnd.range(20, 60), right = 320 - rnd.range(20, 60);
    if (material == 2) { // a timber house with a pitched roof
        p.setBrush(jitter(rnd, QColor(120, 60, 45), 12));
        p.setPen(Qt::NoPen);
        QPolygonF roof;
        roof << QPointF(left - 12, top) << QPointF((left + right) / 2, top - 60) << QPointF(right + 12, top);
        p.drawPolygon(roof);
    } else {
        p.fillRect(QRectF(left - 4, top - 8, right - left + 8, 8), wall.darker(130));
    }
    p.fillRect(QRectF(left, top, right - left, 192 - top), wall);
    // About one window per 34 pixels of wall: a wall 240 wide gets 7.
    const int columns = std::max(2, int((right - left) / 34));
    for (int f = 0; f < shown; ++f) {
        for (int c = 0; c < columns; ++c) {
            // Storeys are counted from the top down. Subtracting 8, half of the window's width,
            // centres it in its column.
            const double x = left + (c + 0.5) * (right - left) / columns - 8, y = top + f * storey + storey * 0.25;
            const bool lit = rnd.chance(0.15);
            p.fillRect(QRectF(x, y, 16, storey * 0.5), lit ? QColor(250, 230, 160) : QColor(90, 120, 150));
            p.setPen(QPen(wall.darker(140), 1));
            p.drawRect(QRectF(x, y, 16, storey * 0.5));
            if (material == 0 && f > 0 && c % 3 == 1) // balconies of a panel block
                p.fillRect(QRectF(x - 4, y + storey * 0.5, 24, 3), wall.darker(120));
        }
    }
    // Painted after the windows, so it covers whatever lies in the middle of the ground floor.
    p.fillRect(QRectF((left + right) / 2 - 9, 192 - storey * 0.8, 18, storey * 0.8), QColor(90, 70, 55)); // door
    // The trees come last and stand on the pavement at y 198, so they may hide parts of the house.
    for (int k = 0; k < 3; ++k)
        drawTree(p, rnd, rnd.range(0, 320), 198, rnd.range(40, 70));
    p.end();
    return encodePhoto(image, format);
}

QByteArray flatPhoto(Random &rnd, PictureFormat format)
{
    QImage image(320, 240, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor wall = jitter(rnd, QColor(232, 222, 200), 18);
    const QColor floor = jitter(rnd, QColor(170, 120, 80), 20);
    // This darker fill remains visible only at the left and right, where it becomes the side
    // walls; the back wall, floor and ceiling cover the rest.
    p.fillRect(0, 0, 320, 240, wall.darker(110));
    // Back wall, floor and ceiling in a simple perspective.
    QPolygonF back;
    back << QPointF(70, 50) << QPointF(250, 50) << QPointF(250, 170) << QPointF(70, 170);
    p.setPen(Qt::NoPen);
    p.setBrush(wall);
    p.drawPolygon(back);
    QPolygonF fl;
    // The floor runs from the picture's lower corners to the lower corners of the back wall, and
    // these shared points make the perspective. The ceiling does the same at the top.
    fl << QPointF(0, 240) << QPointF(320, 240) << QPointF(250, 170) << QPointF(70, 170);
    p.setBrush(floor);
    p.drawPolygon(fl);
    QPolygonF ceiling;
    ceiling << QPointF(0, 0) << QPointF(320, 0) << QPointF(250, 50) << QPointF(70, 50);
    p.setBrush(QColor(245, 245, 242));
    p.drawPolygon(ceiling);
    // Window with daylight.
    QLinearGradient light(120, 70, 120, 140);
    light.setColorAt(0, QColor(190, 220, 250));
    light.setColorAt(1, QColor(240, 248, 255));
    p.setBrush(light);
    p.setPen(QPen(Qt::white, 3));
    // With x from 100 to 140 and a width of 70 the window ends at 210 at most, inside the back
    // wall's 70 to 250.
    p.drawRect(QRectF(rnd.range(100, 140), 68, 70, 70));
    // Furniture: a sofa and a table.
    const QColor sofa = jitter(rnd, QColor(90, 110, 150), 40);
    p.setPen(Qt::NoPen);
    p.setBrush(sofa);
    p.drawRoundedRect(QRectF(30, 160, 120, 40), 8, 8);
    p.setBrush(sofa.darker(120));
    // The sofa's back overlaps the seat by 5 pixels, so no gap shows between them.
    p.drawRoundedRect(QRectF(30, 140, 120, 25), 8, 8);
    p.setBrush(QColor(120, 80, 50));
    p.drawRect(QRectF(190, 175, 80, 10));
    p.drawRect(QRectF(195, 185, 6, 25));
    p.drawRect(QRectF(259, 185, 6, 25));
    p.end();
    return encodePhoto(image, format);
}

// Index 0 gives the arms and any other index the theatre. format is only an output: 0 goes with
// BMP bytes and 1 with JPEG.
QByteArray mapPicture(int index, int &format)
{
    if (index == 0) {
        // The town's arms: a blue shield with a silver river and a golden star, on white.
        QImage image(64, 72, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shield;
        shield.moveTo(4, 4);
        shield.lineTo(60, 4);
        shield.lineTo(60, 40);
        shield.cubicTo(60, 58, 40, 66, 32, 70);
        shield.cubicTo(24, 66, 4, 58, 4, 40);
        shield.closeSubpath();
        p.setPen(QPen(QColor(160, 120, 20), 2));
        p.setBrush(QColor(30, 80, 170));
        p.drawPath(shield);
        QPainterPath wave;
        // The river is a closed ribbon: its upper edge is traced from left to right, its lower
        // edge back from right to left.
        wave.moveTo(6, 42);
        wave.cubicTo(20, 34, 30, 50, 44, 42);
        wave.cubicTo(50, 38, 56, 40, 58, 42);
        wave.lineTo(58, 50);
        wave.cubicTo(44, 46, 36, 58, 20, 50);
        wave.cubicTo(14, 47, 9, 50, 7, 52);
        wave.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(235, 235, 240));
        p.drawPath(wave);
        QPolygonF star;
        // Ten points, 36 degrees apart, alternate between radius 12 and 5 to give five tips.
        // Starting at -90 degrees puts the first tip straight up, at (32, 10).
        for (int k = 0; k < 10; ++k) {
            const double r = k % 2 == 0 ? 12 : 5, a = -kPi / 2 + k * kPi / 5;
            star << QPointF(32 + r * std::cos(a), 22 + r * std::sin(a));
        }
        p.setBrush(QColor(240, 200, 40));
        p.drawPolygon(star);
        p.end();
        format = 0;
        return encodeImage(image, "BMP");
    }
    // The theatre: a portico with columns.
    QImage image(160, 110, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 110);
    sky.setColorAt(0, QColor(130, 175, 225));
    sky.setColorAt(1, QColor(225, 235, 245));
    p.fillRect(0, 0, 160, 110, sky);
    p.fillRect(10, 40, 140, 60, QColor(236, 214, 170));
    QPolygonF pediment;
    pediment << QPointF(20, 40) << QPointF(80, 14) << QPointF(140, 40);
    p.setBrush(QColor(242, 226, 190));
    p.setPen(QPen(QColor(180, 160, 120), 1));
    p.drawPolygon(pediment);
    // The last column starts at 26 + 5 * 21 = 131 and ends at 138, still under the pediment, which
    // reaches 140.
    for (int k = 0; k < 6; ++k)
        p.fillRect(QRectF(26 + k * 21, 44, 7, 52), QColor(250, 246, 236));
    p.fillRect(0, 100, 160, 10, QColor(150, 150, 146));
    p.end();
    format = 1;
    return encodeImage(image, "JPEG", 85);
}

// Makes a 32 by 32 square in the firm's colour with its initial, or a plain square when the name
// has no letter.
QImage mapLogoIcon(const BannerText &text)
{
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false); // no blended edges against the see-through colour
    p.setPen(QPen(text.colour.darker(160), 1));
    p.setBrush(text.colour);
    // The one-pixel pen adds a pixel to the width and height, so the square covers pixels 2 to 29
    // and leaves a see-through margin of two on every side. The letter's 28 by 28 box below
    // matches it.
    p.drawRect(QRect(2, 2, 27, 27));
    QString initial;
    for (const QChar c : text.name)
        if (c.isLetter()) {
            initial = c.toUpper();
            break;
        }
    p.setPen(Qt::white);
    QFont f = bannerFont(18, true);
    // Keeps the letter's edges hard as well, since fonts have their own smoothing setting.
    f.setStyleStrategy(QFont::NoAntialias);
    p.setFont(f);
    p.drawText(QRect(2, 2, 28, 28), Qt::AlignCenter, initial);
    return image;
}

} // namespace democity
