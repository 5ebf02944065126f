#pragma once
// TFormPhoto: the photo window of the real-estate section ("Фото"). It shows the rows of a table
// view whose field Photo holds pictures as a column of thumbnails (Tumb) and, once the user moves
// to a thumbnail, that picture large, centred and in proportion; a caption below names the
// address. Pictures are told apart by their first bytes (GIF, JPEG, else a bitmap); an animated
// GIF plays; a picture that cannot be decoded leaves the frame empty.

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QString>
#include <memory>
#include <vector>

class QBuffer;
class QLabel;
class QListWidget;
class QMovie;
class TTableView;

class TFormPhoto : public QDialog
{
public:
    explicit TFormPhoto(QWidget *parent = nullptr);
    ~TFormPhoto() override;

    // Shows the rows of `source` modally under `caption`. The source's current row follows the
    // chosen thumbnail and is put back when the window closes.
    void ShowPhotos(TTableView *source, const QString &caption);

    // The steps of ShowPhotos without the modal loop (tests use them).
    void loadPhotos(TTableView *source, const QString &caption);
    // Moves to the thumbnail (the large picture follows); -1 clears the selection.
    void selectPhoto(int index);

    int photoCount() const { return int(m_photos.size()); }
    // The large picture shown, null while none is (or it could not be decoded).
    QImage currentPicture() const { return m_current; }
    bool currentAnimated() const { return m_movie != nullptr; }
    QString captionText() const;

    QListWidget *Tumb = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Photo {
        int id = 0;
        QByteArray bytes;
    };
    void showLarge(int index);
    void fitLarge();
    void stopMovie();

    std::vector<Photo> m_photos;
    TTableView *m_source = nullptr;
    QLabel *m_picture = nullptr;
    QLabel *m_caption = nullptr;
    QImage m_current;
    std::unique_ptr<QBuffer> m_movieData;
    QMovie *m_movie = nullptr;
};
