#pragma once
// Writing icon library streams (the format TXemIconList reads) and turning pictures into the
// 8-bit palette Windows BMP files such libraries hold.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

// Collects icons and writes them as one library stream or file.
class IconLibraryWriter
{
public:
    // Free text at the head of the stream (at most 70 CP1251 characters are kept).
    void setHeaderText(const QString &text) { m_headerText = text; }
    // Library name stored in the header (at most 30 characters are kept).
    void setLibraryName(const QString &name) { m_libraryName = name; }
    // Appends an icon: its name (at most 30 characters), TColor transparent colour, whether that
    // colour is see-through, and the complete BMP file.
    void addIcon(const QString &name, int32_t transparentColor, bool transparent, const QByteArray &bmp);
    int iconCount() const { return int(m_icons.size()); }

    QByteArray toBytes() const;
    // Writes the stream to a file; false when it cannot be written completely.
    bool writeFile(const QString &fileName) const;

private:
    struct Icon {
        QString name;
        int32_t transparentColor;
        bool transparent;
        QByteArray bmp;
    };
    QString m_headerText = QStringLiteral("Gradnik icon library");
    QString m_libraryName;
    std::vector<Icon> m_icons;
};

// Encodes a picture as an uncompressed, bottom-up 8-bit Windows BMP with a full 256-entry
// palette (1078 + height * row bytes; 2102 bytes for 32 x 32). Palette entry 0 is `keyColor`,
// which every pixel with alpha below 128 takes; opaque pixels keep their own colour, moved by one
// step of green when it would equal `keyColor`. Pictures with more than 255 opaque colours are
// reduced by median cut.
QByteArray imageToBmp8(const QImage &image, QRgb keyColor);
