// gradnik-map render FILE -o OUT.png [--size WxH] [--scale S] [--center X,Y] [--smooth]
//                    [--3d ANGLE] [--labels] [--icons DIR]
// Renders a map headless through the map renderer (no widget), with the view settings the
// guide's main window gives its map (background, thin-line threshold, label look), into a PNG.

#include "Commands.h"
#include "MapFile.h"

#include "MapModel.h"
#include "MapRenderer.h"
#include "MapViewport.h"
#include "XemIcon.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace cli {

const char *const kRenderUsage =
    "render ФАЙЛ -o КАРТИНКА.png [--size ШxВ] [--scale S] [--center X,Y] [--smooth] [--3d УГОЛ] [--labels] [--icons ПАПКА]\n"
    "                                   нарисовать карту в PNG (по умолчанию 1280x800, вся карта)";

namespace {

// The map settings of the guide's main window that change how the map looks.
void applyGuideLook(TXemMapOptions &o)
{
    o.setmpLineWidthMin(1.01f);
    o.setMinScaleAddress(150);
    o.setmpNumberDomFill(false);
    o.setmpNumberDomBorder(false);
    o.setmpNumberDomBorderColor(0x0000FF); // clRed
}

bool parseNumber(const QString &text, double &value)
{
    bool ok = false;
    value = text.toDouble(&ok);
    return ok && std::isfinite(value);
}

} // namespace

// Works in stages: parse the arguments, read the file, set up options and icons, load the model,
// fix the view, draw, save. Usage errors return before the map file is opened, and the picture is
// written only at the end, so an earlier failure leaves an existing output untouched.
int runRender(const QStringList &args)
{
    const QString usage = QStringLiteral("Использование: gradnik-map ") + QString::fromUtf8(kRenderUsage);
    QString input, output, iconDir;
    int width = 1280, height = 800;
    double scale = 0, angle = 0, cx = 0, cy = 0;
    bool haveScale = false, haveCentre = false, smooth = false, view3d = false, labels = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        const bool hasValue = i + 1 < args.size();
        // A missing value becomes an empty string, which the number parsers reject, so only the
        // keys that take free text test hasValue.
        const QString value = hasValue ? args[i + 1] : QString();
        if (arg == QLatin1String("-o") || arg == QLatin1String("--output")) {
            if (!hasValue)
                return usageError(QStringLiteral("ключ %1 требует имени файла").arg(arg), usage);
            output = value;
            // Skipping the value here keeps it from being read as an argument, so a value that
            // begins with a minus, as in --center -50,20, is not taken for a key.
            ++i;
        } else if (arg == QLatin1String("--size")) {
            const QStringList parts = value.split(QLatin1Char('x'));
            bool okW = false, okH = false;
            if (parts.size() == 2) {
                width = parts[0].toInt(&okW);
                height = parts[1].toInt(&okH);
            }
            // "640x480" passes; "640" has one part and leaves both flags false. At the upper limit
            // the picture takes 16384 * 16384 * 4 bytes, which is 1 GiB.
            if (!okW || !okH || width < 1 || height < 1 || width > 16384 || height > 16384)
                return usageError(QStringLiteral("ключ --size требует размера ШxВ (1..16384)"), usage);
            ++i;
        } else if (arg == QLatin1String("--scale")) {
            if (!parseNumber(value, scale) || !(scale > 0))
                return usageError(QStringLiteral("ключ --scale требует положительного числа"), usage);
            haveScale = true;
            ++i;
        } else if (arg == QLatin1String("--center")) {
            const QStringList parts = value.split(QLatin1Char(','));
            // The comma separates the coordinates, so fractions need a point: "10.5,20" gives 10.5
            // and 20.
            if (parts.size() != 2 || !parseNumber(parts[0], cx) || !parseNumber(parts[1], cy))
                return usageError(QStringLiteral("ключ --center требует координат X,Y"), usage);
            haveCentre = true;
            ++i;
        } else if (arg == QLatin1String("--3d")) {
            if (!parseNumber(value, angle))
                return usageError(QStringLiteral("ключ --3d требует угла в градусах"), usage);
            view3d = true;
            ++i;
        } else if (arg == QLatin1String("--icons")) {
            if (!hasValue)
                return usageError(QStringLiteral("ключ --icons требует папки"), usage);
            iconDir = value;
            ++i;
        } else if (arg == QLatin1String("--smooth")) {
            smooth = true;
        } else if (arg == QLatin1String("--labels")) {
            labels = true;
        } else if (arg.startsWith(QLatin1String("-"))) {
            // Has to follow the known keys, since it refuses whatever else starts with a dash.
            return usageError(QStringLiteral("неизвестный ключ \"%1\"").arg(arg), usage);
        } else if (input.isEmpty()) {
            input = arg;
        } else {
            return usageError(QStringLiteral("лишний аргумент \"%1\"").arg(arg), usage);
        }
    }
    if (input.isEmpty())
        return usageError(QStringLiteral("не указан файл карты"), usage);
    if (output.isEmpty())
        return usageError(QStringLiteral("не указан файл картинки (-o)"), usage);

    MapFile file;
    if (!readMapFileOrSay(input, file))
        return kExitFailure;

    MapModel map;
    map.Index.setEnabled(true);
    TXemIcon icons;
    TXemMapOptions o;
    applyGuideLook(o);
    o.setUseGDIPlus(smooth);
    o.setAntiAliasing(xemSmoothingModeAntiAlias);
    o.setView3D(view3d);
    // The angle is kept in whole degrees: 30.6 becomes 31, and the closing message shows the
    // stored value.
    o.setView3DAngle(int(std::lround(angle)));
    o.setmpNumberDom(labels);
    MapRenderEvents events;
    MapRenderSettings settings;
    // settings holds the addresses of o, events and icons. They are declared before the renderer
    // and so outlive it, and the label size set in o further down is seen through the same
    // pointer.
    settings.options = &o;
    settings.events = &events;
    settings.background = kClBtnShadow;
    if (!iconDir.isEmpty()) {
        const QDir dir(iconDir);
        if (!dir.exists()) {
            printError(QStringLiteral("нет папки значков %1").arg(iconDir));
            return kExitFailure;
        }
        const QStringList libs = dir.entryList({QStringLiteral("*.lib"), QStringLiteral("*.LIB")}, QDir::Files, QDir::Name);
        // A library that fails to load is reported and skipped, while a missing folder ends the
        // command.
        for (const QString &name : libs)
            if (!icons.LoadLibraryFile(dir.filePath(name)))
                printError(QStringLiteral("не удалось прочитать библиотеку значков %1").arg(dir.filePath(name)));
        settings.icons = &icons;
    }
    loadMapFile(map, file);

    // The whole map, then the asked scale and centre.
    const TXemMapExtent extent = map.Extent;
    // Fitted even when a scale or centre was given, because the fitted view supplies whichever of
    // the two is absent.
    MapViewport view = MapViewport::fitted(extent.MinX, extent.MinY, extent.MaxX, extent.MaxY, QSize(width, height));
    if (haveScale || haveCentre) {
        float x = 0, y = 0;
        view.centre(x, y);
        if (haveCentre) {
            x = float(cx);
            y = float(cy);
        }
        view.setScale(haveScale ? scale : view.scale());
        // At scale S one map unit covers S / 100 pixels, so the picture spans width * 100 / S
        // units and half of that is taken off the centre. With width 1280, scale 50 and centre x
        // 5000 the span is 2560 and the left edge 3720. The formula reads view.scale(), so
        // setScale must come first.
        view.setWindow(float(x - width * 100.0 / view.scale() / 2), float(y - height * 100.0 / view.scale() / 2));
    }
    // The label size follows the scale, 15 at scale 150, and so has to wait until the view is
    // final.
    if (labels)
        o.setmpNumberDomSizeFont(int(std::lround(view.scale() * 10 / 100)));

    MapRenderer renderer;
    renderer.setSettings(settings);
    renderer.syncOptions(view, 96);
    // A new QImage has undefined pixels and nothing clears them here, so the picture relies on
    // render painting the whole rectangle.
    QImage picture(width, height, QImage::Format_RGB32);
    {
        // The block ends the painter before the picture is saved.
        QPainter canvas(&picture);
        renderer.render(canvas, picture.rect(), map, view);
    }
    // The format is named outright, so the output is PNG whatever suffix the file name has.
    if (!picture.save(output, "PNG")) {
        printError(QStringLiteral("не удалось записать картинку %1").arg(output));
        return kExitFailure;
    }
    float centreX = 0, centreY = 0;
    // Read back from the view, so the message gives the fitted centre when --center was not used.
    view.centre(centreX, centreY);
    printOut(QStringLiteral("%1: %2x%3, масштаб %4, центр %5,%6%7%8\n")
                 .arg(output)
                 .arg(width)
                 .arg(height)
                 .arg(view.scale(), 0, 'f', 2)
                 .arg(centreX, 0, 'f', 1)
                 .arg(centreY, 0, 'f', 1)
                 .arg(smooth ? QStringLiteral(", сглаживание") : QString())
                 .arg(view3d ? QStringLiteral(", 3D %1°").arg(o.View3DAngle()) : QString()));
    return kExitOk;
}

} // namespace cli
