// gradnik-icons: draws the pictograms of the built-in icon library "Default" and writes them as
// an icon library file; optionally renders a contact sheet of the written library.
//
//   gradnik-icons OUT.lib [--sheet SHEET.png]

#include "DefaultIcons.h"

#include "map/IconLibraryWriter.h"
#include "map/XemIcon.h"
#include "map/XemIconList.h"

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QStringList>
#include <QTextStream>

namespace {

// TColor $FFFF00: blue 0xFF, green 0xFF, red 0x00 (cyan).
constexpr int32_t kTransparentTColor = 0xFFFF00;

// The icons as the map gets them (read back through TXemIconList), enlarged with visible pixels
// over a checkerboard, then once more at their real size over light and dark map colours.
QImage contactSheet(const QByteArray &library, const std::vector<DefaultIcon> &icons)
{
    TXemIconList list(QStringLiteral("Default"));
    list.LoadFromStream(library);

    constexpr int zoom = 4;
    constexpr int columns = 8;
    constexpr int cellW = 32 * zoom + 24;
    constexpr int cellH = 32 * zoom + 30;
    const int rows = (list.Count() + columns - 1) / columns;
    const int stripH = 2 * 38 + 8;
    QImage sheet(columns * cellW, rows * cellH + 2 * stripH + 8, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0xFA, 0xFA, 0xFA));
    QPainter p(&sheet);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    p.setFont(font);
    for (int i = 0; i < list.Count(); ++i) {
        const QImage *picture = list.GetPictureByIndex(i);
        const int x = (i % columns) * cellW + 12;
        const int y = (i / columns) * cellH + 6;
        for (int cy = 0; cy < 32; ++cy) {
            for (int cx = 0; cx < 32; ++cx) {
                const bool dark = ((cx / 4) + (cy / 4)) % 2 == 1;
                p.fillRect(x + cx * zoom, y + cy * zoom, zoom, zoom, dark ? QColor(0xD8, 0xD8, 0xD8) : QColor(0xF2, 0xF2, 0xF2));
            }
        }
        if (picture)
            p.drawImage(QRect(x, y, 32 * zoom, 32 * zoom), *picture);
        p.setPen(QColor(0x30, 0x30, 0x30));
        const QString label = list.Name(i) + QLatin1Char(' ') + (size_t(i) < icons.size() ? icons[size_t(i)].description : QString());
        p.drawText(QRect(x - 10, y + 32 * zoom + 2, cellW - 4, 20), Qt::AlignHCenter | Qt::AlignTop, label);
    }
    // Real size, as on the map: on a light and on a dark ground, 31 icons a row.
    const int stripY = rows * cellH + 4;
    const QColor grounds[] = {QColor(0xF2, 0xEF, 0xE6), QColor(0x3A, 0x3F, 0x44)};
    for (int g = 0; g < 2; ++g) {
        const int y0 = stripY + g * stripH;
        p.fillRect(0, y0, sheet.width(), stripH, grounds[g]);
        for (int i = 0; i < list.Count(); ++i) {
            if (const QImage *picture = list.GetPictureByIndex(i))
                p.drawImage(8 + (i % 31) * 38, y0 + 5 + (i / 31) * 38, *picture);
        }
    }
    return sheet;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);

    QStringList args = app.arguments();
    args.removeFirst();
    QString out;
    QString sheetPath;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--sheet") && i + 1 < args.size())
            sheetPath = args[++i];
        else if (out.isEmpty() && !args[i].startsWith(QLatin1String("--")))
            out = args[i];
        else {
            out.clear();
            break;
        }
    }
    if (out.isEmpty()) {
        err << "usage: gradnik-icons OUT.lib [--sheet SHEET.png]\n";
        return 2;
    }

    const std::vector<DefaultIcon> icons = drawDefaultIcons();
    IconLibraryWriter writer;
    writer.setHeaderText(QStringLiteral("Gradnik icon library"));
    writer.setLibraryName(QString::fromLatin1(kBuiltinLibraryName));
    for (const DefaultIcon &icon : icons)
        writer.addIcon(icon.name, kTransparentTColor, true, imageToBmp8(icon.image, colorFromTColor(kTransparentTColor).rgb()));
    if (!writer.writeFile(out)) {
        err << "gradnik-icons: cannot write " << out << "\n";
        return 1;
    }
    if (!sheetPath.isEmpty() && !contactSheet(writer.toBytes(), icons).save(sheetPath)) {
        err << "gradnik-icons: cannot write " << sheetPath << "\n";
        return 1;
    }
    return 0;
}
