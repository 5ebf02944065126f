/*
 * Writes the folder a city guide works from: the publisher database in base/, the password in
 * gradnik.ini and two icon libraries. writeCityFolder takes the password from its caller; the
 * other public functions make one, from a seed or from system randomness, or read the one a folder
 * already has. The database comes first, then the ini file if the password is new, then the
 * libraries. The first failure ends the run with false and a message, and steps already done are
 * not undone.
 */
#include "CityFolder.h"

#include "IconLibraryWriter.h"
#include "Random.h"
#include "XemIcon.h"

#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QSettings>

#include <algorithm>

namespace democity {

// QSettings splits the key at the slash, so the value is stored as Password in the [Database]
// section.
const char *const kPasswordKey = "Database/Password";

namespace {

// Leaves out I, O, l, 0 and 1, which are easily mistaken for one another; 57 symbols remain.
// Changing their number or order changes what passwordFromSeed returns for a given seed.
const QString &passwordSymbols()
{
    static const QString symbols = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789");
    return symbols;
}

bool writeBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    QFile file(path);
    // The flush brings out errors of buffered writes, such as a full disk, while they can still be
    // reported.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush())
        return true;
    if (error)
        *error = QStringLiteral("не удалось записать %1: %2").arg(path, file.errorString());
    return false;
}

void removeDatabase(const QString &path)
{
    // SQLite keeps a write-ahead log and shared memory beside the database; a leftover log must
    // not end up next to a new file of the same name. Files that do not exist are simply skipped.
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// The icons of the "ZNAK" library: "0" visited marker, "1" firm marker, "2" real-estate marker;
// 32 x 32 with alpha.
QImage znakIcon(int which)
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    static const QColor colours[] = {QColor(128, 128, 128), QColor(220, 50, 40), QColor(40, 110, 200)};
    const QColor c = colours[std::clamp(which, 0, 2)];
    QPainterPath pin;
    pin.moveTo(16, 30.5);
    pin.cubicTo(14, 24.5, 6, 19.5, 6, 12);
    // Qt counts angles counter-clockwise, so a sweep of -180 from 180 degrees runs from the left
    // point (6, 12) over the top to (26, 12).
    pin.arcTo(QRectF(6, 2, 20, 20), 180, -180);
    pin.cubicTo(26, 19.5, 18, 24.5, 16, 30.5);
    QLinearGradient fill(0, 2, 0, 30);
    fill.setColorAt(0, c.lighter(140));
    fill.setColorAt(1, c.darker(115));
    p.setPen(QPen(c.darker(170), 1));
    p.setBrush(fill);
    p.drawPath(pin);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    if (which == 0) {
        // Visited: a tick.
        p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF{QPointF(11, 12), QPointF(15, 16), QPointF(21, 8)});
    } else if (which == 1) {
        p.drawEllipse(QPointF(16, 12), 4.5, 4.5);
    } else {
        // A house.
        QPolygonF house;
        house << QPointF(10, 13) << QPointF(16, 7) << QPointF(22, 13) << QPointF(20.5, 13) << QPointF(20.5, 18)
              << QPointF(11.5, 18) << QPointF(11.5, 13);
        p.drawPolygon(house);
    }
    return image;
}

// The "ZNAK" library: "0" visited marker, "1" firm marker, "2" real-estate marker.
QByteArray znakLibrary()
{
    IconLibraryWriter writer;
    writer.setHeaderText(QStringLiteral("Gradnik markers"));
    writer.setLibraryName(QStringLiteral("ZNAK"));
    constexpr int32_t cyanTColor = 0xFFFF00; // $00BBGGRR of cyan, the see-through colour
    // qRgb(0, 255, 255) is the same cyan as cyanTColor in another byte order; the two must change
    // together.
    for (int k = 0; k < 3; ++k)
        writer.addIcon(QString::number(k), cyanTColor, true, imageToBmp8(znakIcon(k), qRgb(0, 255, 255)));
    return writer.toBytes();
}

} // namespace

QString passwordFromSeed(uint64_t seed)
{
    // The generator depends on the seed alone, so a seed can be used again to get the same ten
    // symbols.
    Random rnd(seed ^ 0x5A17C0DEull);
    QString password;
    for (int i = 0; i < 10; ++i)
        password += passwordSymbols().at(rnd.between(0, int(passwordSymbols().size()) - 1));
    return password;
}

QString freshPassword()
{
    QString password;
    // The bound is exclusive: 57 symbols give indexes 0 to 56.
    for (int i = 0; i < 16; ++i)
        password += passwordSymbols().at(int(QRandomGenerator::system()->bounded(quint32(passwordSymbols().size()))));
    return password;
}

QString folderPassword(const QString &folder)
{
    QSettings ini(QDir(folder).filePath(QStringLiteral("gradnik.ini")), QSettings::IniFormat);
    // Gives an empty string when the file or the key is missing.
    return ini.value(QString::fromLatin1(kPasswordKey)).toString();
}

// With newPassword false the ini file is left alone, so the password passed must be the one it
// already holds.
bool writeCityFolder(const QString &outDir, const QString &password, bool newPassword, const DatabaseContent &content,
                     QString *error)
{
    auto failed = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    const QDir out(outDir);
    if (!QDir().mkpath(out.filePath(QStringLiteral("base"))))
        return failed(QStringLiteral("не удалось создать папку %1").arg(out.filePath(QStringLiteral("base"))));
    // Written beside the old file and put in its place once complete.
    const QString dataPath = out.filePath(QStringLiteral("base/data.dat"));
    const QString fresh = dataPath + QStringLiteral(".new");
    // Clears what an interrupted run may have left.
    removeDatabase(fresh);
    QString why;
    if (!writePublisherDatabase(fresh, password, content, why)) {
        removeDatabase(fresh);
        return failed(why);
    }
    // QFile::rename does not overwrite, so the old database has to go first.
    removeDatabase(dataPath);
    if (!QFile::rename(fresh, dataPath))
        return failed(QStringLiteral("не удалось переименовать %1 в %2").arg(fresh, dataPath));
    if (newPassword) {
        // A user database keyed with a password that is gone can never be opened again.
        removeDatabase(out.filePath(QStringLiteral("base/user.dat")));
        const QString iniPath = out.filePath(QStringLiteral("gradnik.ini"));
        QSettings ini(iniPath, QSettings::IniFormat);
        ini.setValue(QString::fromLatin1(kPasswordKey), password);
        // Writes the file now, so that status() can report a failure.
        ini.sync();
        if (ini.status() != QSettings::NoError)
            return failed(QStringLiteral("не удалось записать пароль в %1").arg(iniPath));
    }
    const QByteArray defaultLibrary = builtinLibraryData();
    if (defaultLibrary.isEmpty())
        return failed(QStringLiteral("встроенная библиотека значков Default недоступна"));
    return writeBytes(out.filePath(QStringLiteral("Default.lib")), defaultLibrary, error) &&
           writeBytes(out.filePath(QStringLiteral("Znaki.lib")), znakLibrary(), error);
}

} // namespace democity
