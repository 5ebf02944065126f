#pragma once
// Pictures of the demo city, drawn by the generator: advertising banners for every place
// (GIF, some animated, JPEG and BMP), firm logos, photos of houses and flats, the pictures placed
// on the map.

#include "Random.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

namespace democity {

enum class PictureFormat { Gif, AnimatedGif, Jpeg, Bmp };

// Encodes frames as a GIF (several frames loop forever, `delayCs` hundredths of a second each).
QByteArray encodeGif(const std::vector<QImage> &frames, int delayCs = 60);
// JPEG or BMP through Qt's writers ("JPEG", "BMP").
QByteArray encodeImage(const QImage &image, const char *format, int quality = 85);

// The places a firm's pictures are shown in, with their sizes in pixels.
enum class BannerPlace { Logo, Vip, Splash, Rotator, Exit, Nedvi, MapIcon, MapSign };
QSize bannerSize(BannerPlace place);

// What a banner says and how it looks.
struct BannerText {
    QString name;    // the firm
    QString slogan;  // one line
    QString phone;
    QColor colour;   // the firm's colour
};

// A banner for a place in the given format (the pixel size is the place's).
QByteArray makeBanner(BannerPlace place, const BannerText &text, PictureFormat format, Random &rnd);

// A photograph of a house front: `material` 0 panel, 1 brick, 2 timber, 3 monolith.
QByteArray housePhoto(Random &rnd, int floors, int material, PictureFormat format = PictureFormat::Jpeg);
// A photograph of a room.
QByteArray flatPhoto(Random &rnd, PictureFormat format = PictureFormat::Jpeg);

// Pictures placed on the map: 0 the town's arms (BMP, white is see-through), 1 a photograph of
// the theatre (JPEG). `format` is the map's picture format byte (0 BMP, 1 JPEG).
QByteArray mapPicture(int index, int &format);

// A 32 x 32 firm logo for the map on a magenta background (magenta is see-through there).
QImage mapLogoIcon(const BannerText &text);

} // namespace democity
