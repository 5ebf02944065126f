#pragma once
// LoadBannerPicture: shows the picture bytes of an advertising banner in an image place. The
// kind is told by the first bytes: "GIF" a GIF (an animated one plays through QMovie), FF D8 FF a
// JPEG (our decoder), anything else a Windows bitmap.

#include <QByteArray>

class QLabel;

enum class BannerFit {
    Stretch, // the picture fills the place (the label scales its contents)
    Proportional, // the picture is fitted into the place keeping its proportions, centred
};

// False when the bytes are empty or cannot be decoded; the place then keeps what it showed.
bool LoadBannerPicture(const QByteArray &blob, QLabel *image, BannerFit fit = BannerFit::Proportional);
