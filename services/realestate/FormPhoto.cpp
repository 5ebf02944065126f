/*
 * Lists the pictures of a table view as thumbnails and shows the chosen one large, as a still
 * image or a playing GIF. loadPhotos fills the list and m_photos together, so a list row is also
 * the index of its photo. A change of row runs showLarge, which moves the source view to that
 * record, decodes the picture and has fitLarge scale it; a resize runs fitLarge again.
 */
#include "FormPhoto.h"

#include "PictureDecoder.h"
#include "TableView.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMovie>
#include <QVBoxLayout>

namespace {

// Thumbnails: 150 x 112 pixels in rows 116 high.
constexpr int kThumbWidth = 150;
constexpr int kThumbHeight = 112;
constexpr int kThumbRow = 116;
// JPEG thumbnails are decoded at a quarter of their size.
constexpr int kThumbScale = 4;

QPixmap thumbnail(const QByteArray &bytes)
{
    const QImage image = pictures::decode(bytes, kThumbScale);
    // An undecodable picture gets a white plate, so its row still looks like the others and can be
    // chosen.
    if (image.isNull()) {
        QPixmap empty(kThumbWidth, kThumbHeight);
        empty.fill(Qt::white);
        return empty;
    }
    return QPixmap::fromImage(image.scaled(kThumbWidth, kThumbHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace

TFormPhoto::TFormPhoto(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Фото"));
    resize(900, 600);
    auto *layout = new QHBoxLayout(this);
    Tumb = new QListWidget(this);
    Tumb->setViewMode(QListView::ListMode);
    Tumb->setIconSize(QSize(kThumbWidth, kThumbHeight));
    Tumb->setFixedWidth(kThumbWidth + 40);
    Tumb->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Tumb->setUniformItemSizes(true);
    layout->addWidget(Tumb);

    auto *right = new QVBoxLayout;
    m_picture = new QLabel(this);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setMinimumSize(320, 240);
    // Ignored keeps the pixmap's own size out of the layout, so a large picture cannot push the
    // window wider.
    m_picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_picture->setStyleSheet(QStringLiteral("background: white;"));
    right->addWidget(m_picture, 1);
    m_caption = new QLabel(this);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setWordWrap(true);
    right->addWidget(m_caption);
    layout->addLayout(right, 1);

    connect(Tumb, &QListWidget::currentRowChanged, this, [this](int row) { showLarge(row); });
}

TFormPhoto::~TFormPhoto()
{
    // The movie is a child of this window and would be deleted only after the buffer member it
    // reads from, so it is ended here.
    stopMovie();
}

void TFormPhoto::ShowPhotos(TTableView *source, const QString &caption)
{
    loadPhotos(source, caption);
    exec();
    stopMovie();
}

void TFormPhoto::loadPhotos(TTableView *source, const QString &caption)
{
    // Kept without ownership: showLarge uses the view on later selections, so it must stay alive
    // until then.
    m_source = source;
    m_caption->setText(caption);
    m_photos.clear();
    // Filling the list would otherwise emit currentRowChanged and run showLarge while m_photos is
    // incomplete.
    Tumb->blockSignals(true);
    Tumb->clear();
    if (source && source->Active()) {
        for (source->First(); !source->Eof(); source->Next()) {
            TField &photo = source->FieldByName(QStringLiteral("Photo"));
            if (photo.IsNull())
                continue;
            Photo p;
            p.id = source->FieldByName(QStringLiteral("ID")).AsInteger();
            p.bytes = photo.AsBytes();
            auto *item = new QListWidgetItem(QIcon(thumbnail(p.bytes)), QString(), Tumb);
            item->setSizeHint(QSize(kThumbWidth, kThumbRow));
            m_photos.push_back(std::move(p));
        }
        source->First();
    }
    Tumb->setCurrentRow(-1);
    Tumb->blockSignals(false);
    // The large picture stays empty until the user moves to a thumbnail.
    showLarge(-1);
}

void TFormPhoto::selectPhoto(int index)
{
    Tumb->setCurrentRow(index);
}

QString TFormPhoto::captionText() const
{
    return m_caption->text();
}

void TFormPhoto::stopMovie()
{
    if (m_movie) {
        m_movie->stop();
        // The movie goes before its buffer, since it reads its frames from there.
        delete m_movie;
        m_movie = nullptr;
    }
    m_movieData.reset();
}

void TFormPhoto::showLarge(int index)
{
    stopMovie();
    m_current = QImage();
    m_picture->clear();
    if (index < 0 || index >= photoCount())
        return;
    const Photo &photo = m_photos[size_t(index)];
    // Found by ID, because records without a photo are skipped and list rows do not match record
    // positions.
    if (m_source)
        m_source->Locate(QStringLiteral("ID"), { QVariant(photo.id) });
    m_current = pictures::decode(photo.bytes);
    if (m_current.isNull())
        return;
    if (pictures::isAnimatedGif(photo.bytes)) {
        m_movieData = std::make_unique<QBuffer>();
        // The data must be set before opening; an open QBuffer refuses it.
        m_movieData->setData(photo.bytes);
        m_movieData->open(QIODevice::ReadOnly);
        m_movie = new QMovie(m_movieData.get(), "GIF", this);
        m_picture->setMovie(m_movie);
        fitLarge();
        m_movie->start();
        return;
    }
    fitLarge();
}

void TFormPhoto::fitLarge()
{
    if (m_current.isNull())
        return;
    const QSize room = m_picture->size().boundedTo(QSize(4096, 4096));
    // A 1600 x 1200 picture in a room of 800 x 500 becomes 666 x 500. Smaller pictures are
    // enlarged in the same way.
    const QSize shown = m_current.size().scaled(room, Qt::KeepAspectRatio);
    if (m_movie)
        m_movie->setScaledSize(shown);
    else
        m_picture->setPixmap(QPixmap::fromImage(m_current.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

void TFormPhoto::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    fitLarge();
}
