#include "BannerPicture.h"

#include "PictureDecoder.h"

#include <QBuffer>
#include <QEvent>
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

// Keeps a banner fitted to its place: the place may get its final size only after the picture
// was loaded (banners are loaded while the window is still being built), so the picture is
// fitted again whenever the place is resized. A child of the place.
class BannerFitter : public QObject
{
public:
    explicit BannerFitter(QLabel *place)
        : QObject(place)
        , m_place(place)
    {
        setObjectName(QStringLiteral("BannerFitter"));
        place->installEventFilter(this);
    }

    static BannerFitter *of(QLabel *place)
    {
        auto *fitter = place->findChild<BannerFitter *>(QStringLiteral("BannerFitter"), Qt::FindDirectChildrenOnly);
        return fitter ? fitter : new BannerFitter(place);
    }

    void showStill(const QImage &picture, BannerFit fit)
    {
        dropMovie();
        m_still = picture;
        m_fit = fit;
        m_place->setScaledContents(fit == BannerFit::Stretch);
        m_place->setAlignment(Qt::AlignCenter);
        refit();
    }

    void showMovie(QMovie *movie, BannerFit fit)
    {
        dropMovie();
        m_still = QImage();
        m_movie = movie;
        m_movieSize = movie->currentImage().size();
        m_fit = fit;
        m_place->setScaledContents(fit == BannerFit::Stretch);
        m_place->setAlignment(Qt::AlignCenter);
        refit();
        m_place->setMovie(movie);
        movie->start();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_place && event->type() == QEvent::Resize)
            refit();
        return QObject::eventFilter(watched, event);
    }

private:
    void refit()
    {
        const QSize place = m_place->size();
        if (m_movie) {
            m_movie->setScaledSize(fittedSize(m_movieSize, place, m_fit));
        } else if (!m_still.isNull()) {
            const QSize size = fittedSize(m_still.size(), place, m_fit);
            m_place->setPixmap(
                QPixmap::fromImage(m_still.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        }
    }

    void dropMovie()
    {
        if (m_movie) {
            if (m_place->movie() == m_movie)
                m_place->setMovie(nullptr);
            m_movie->deleteLater();
            m_movie = nullptr;
        }
    }

    QLabel *m_place;
    QImage m_still; // the picture at its own size
    QMovie *m_movie = nullptr; // a child of the place
    QSize m_movieSize;
    BannerFit m_fit = BannerFit::Proportional;
};

} // namespace

bool LoadBannerPicture(const QByteArray &blob, QLabel *image, BannerFit fit)
{
    if (!image || blob.isEmpty())
        return false;
    if (pictures::isAnimatedGif(blob)) {
        auto *buffer = new QBuffer;
        buffer->setData(blob);
        buffer->open(QIODevice::ReadOnly);
        auto *movie = new QMovie(buffer, "GIF", image);
        buffer->setParent(movie);
        if (movie->isValid() && movie->jumpToFrame(0)) {
            BannerFitter::of(image)->showMovie(movie, fit);
            return true;
        }
        delete movie;
        // A damaged animation may still have a first frame worth showing.
    }
    const QImage picture = pictures::decode(blob);
    if (picture.isNull())
        return false;
    BannerFitter::of(image)->showStill(picture, fit);
    return true;
}
