#include "BannerPicture.h"

#include "PictureDecoder.h"

#include <QBuffer>
#include <QLabel>
#include <QMovie>
#include <QPixmap>

namespace {

QSize fittedSize(const QSize &picture, const QSize &place, BannerFit fit)
{
    if (fit == BannerFit::Stretch || picture.isEmpty())
        return place;
    return picture.scaled(place, Qt::KeepAspectRatio);
}

// The label does not own the movie it shows; the movies made here are its children and the
// previous one goes once another picture replaces it.
void dropOldMovie(QLabel *image, QMovie *keep)
{
    QMovie *old = image->movie();
    if (old && old != keep && old->parent() == image)
        old->deleteLater();
}

} // namespace

bool LoadBannerPicture(const QByteArray &blob, QLabel *image, BannerFit fit)
{
    if (!image || blob.isEmpty())
        return false;
    const QSize place = image->size();
    if (pictures::isAnimatedGif(blob)) {
        auto *buffer = new QBuffer;
        buffer->setData(blob);
        buffer->open(QIODevice::ReadOnly);
        auto *movie = new QMovie(buffer, "GIF", image);
        buffer->setParent(movie);
        if (movie->isValid() && movie->jumpToFrame(0)) {
            movie->setScaledSize(fittedSize(movie->currentImage().size(), place, fit));
            dropOldMovie(image, movie);
            image->setScaledContents(fit == BannerFit::Stretch);
            image->setAlignment(Qt::AlignCenter);
            image->setMovie(movie);
            movie->start();
            return true;
        }
        delete movie;
        // A damaged animation may still have a first frame worth showing.
    }
    const QImage picture = pictures::decode(blob);
    if (picture.isNull())
        return false;
    dropOldMovie(image, nullptr);
    image->setScaledContents(fit == BannerFit::Stretch);
    image->setAlignment(Qt::AlignCenter);
    const QSize size = fittedSize(picture.size(), place, fit);
    image->setPixmap(QPixmap::fromImage(picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    return true;
}
