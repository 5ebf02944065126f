// The photo window over a small table of pictures in every format the data holds, damaged ones
// included: thumbnails for each row with a picture, nothing large until a thumbnail is chosen,
// then the picture (animated GIFs as a movie), and an empty frame for what cannot be decoded.

#include "TableEngine.h"
#include "TableView.h"
#include "realestate/FormPhoto.h"
#include "tools/gradnik-democity/Pictures.h"

#include <QListWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QImage sample(const QColor &colour)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

TEST(FormPhotoTest, ShowsEveryFormatAndAnEmptyFrameForDamagedPictures)
{
    using democity::encodeGif;
    using democity::encodeImage;
    const QByteArray jpeg = encodeImage(sample(Qt::red), "JPEG");
    const struct {
        const char *name;
        QByteArray bytes;
        bool decodes;
        bool animated;
    } photos[] = {
        { "jpeg", jpeg, true, false },
        { "bitmap", encodeImage(sample(Qt::blue), "BMP"), true, false },
        { "gif", encodeGif({ sample(Qt::green) }), true, false },
        { "animated gif", encodeGif({ sample(Qt::green), sample(Qt::yellow) }), true, true },
        { "unknown format, read as a bitmap", QByteArray("not a picture at all"), false, false },
        { "truncated jpeg", jpeg.left(jpeg.size() / 3), false, false },
        { "damaged gif", QByteArray("GIF89a\xff\xff\xff\xff", 10), false, false },
    };

    QTemporaryDir dir;
    TDatabase db(QStringLiteral("BASE"));
    db.setDatabaseFileName(dir.filePath(QStringLiteral("photos.dat")));
    db.setPassword(QStringLiteral("Pa55word!x"));
    ASSERT_EQ(db.Open(true), TOpenStatus::Created);
    TTableDef def { QStringLiteral("Photos.ADT"),
        { { QStringLiteral("ID"), TFieldType::Integer, 0 }, { QStringLiteral("Photo"), TFieldType::Memo, 0 } },
        { { QStringLiteral("IDIndex"), { QStringLiteral("ID") }, true } } };
    ASSERT_TRUE(db.CreateTable(def));
    TTableView view(QStringLiteral("photos"), &db, &def);
    ASSERT_TRUE(view.Open());
    int id = 0;
    for (const auto &photo : photos) {
        ASSERT_TRUE(view.Append());
        view.FieldByName(QStringLiteral("ID")).setAsInteger(++id);
        view.FieldByName(QStringLiteral("Photo")).setAsBytes(photo.bytes);
        ASSERT_TRUE(view.Post());
    }
    ASSERT_TRUE(view.Append()); // a row without a picture
    view.FieldByName(QStringLiteral("ID")).setAsInteger(++id);
    ASSERT_TRUE(view.Post());

    TFormPhoto window;
    window.loadPhotos(&view, QStringLiteral("Фотографии здания по адресу:Лесная д.12"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Фото"));
    EXPECT_EQ(window.captionText(), QStringLiteral("Фотографии здания по адресу:Лесная д.12"));
    ASSERT_EQ(window.photoCount(), int(std::size(photos)));
    EXPECT_EQ(window.Tumb->count(), window.photoCount());
    EXPECT_TRUE(window.currentPicture().isNull()); // until a thumbnail is chosen

    for (int i = 0; i < window.photoCount(); ++i) {
        window.selectPhoto(i);
        EXPECT_EQ(!window.currentPicture().isNull(), photos[i].decodes) << photos[i].name;
        EXPECT_EQ(window.currentAnimated(), photos[i].animated) << photos[i].name;
        EXPECT_EQ(view.FieldByName(QStringLiteral("ID")).AsInteger(), i + 1) << "the view follows the thumbnail";
    }
}
