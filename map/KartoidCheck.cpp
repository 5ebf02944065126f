// Object checking after a load: every object is trial-drawn onto a 500 x 500 picture; an object
// DrawMapObject cannot draw (it reports false instead of throwing) is written to "errors.log" in
// the current folder and removed from the map.
//
// The log is UTF-8 text, one entry per removed object:
//   ДАТА КОРРЕКЦИИ:<short date> <short time>
//   ========================
//   порядковый # объекта:<index>
//   ID объекта:<ID>
//   Размер информации о форме объекта:<PointCount>
//   Наличие адреса:TRUE|FALSE
//   [Town="…" Street="…" House="…"]
//   [Street1="…" House1="…"]
//   Тип объекта:<kind name>
//   [-> Координаты объекта <-
//    X=<x> Y=<y>   (12 decimals; point kinds only)]
//   ------------------------------
//   <two empty lines>

#include "Kartoid.h"

#include "MapObjects.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QPainter>
#include <QTextStream>

namespace {

void writeEntry(QTextStream &out, int index, const TXemMapObjectMem &rec, const TAdres &address)
{
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    out << QStringLiteral("ДАТА КОРРЕКЦИИ:") << locale.toString(now.date(), QLocale::ShortFormat) << ' '
        << locale.toString(now.time(), QLocale::ShortFormat) << '\n';
    out << QStringLiteral("========================") << '\n';
    out << QStringLiteral("порядковый # объекта:") << index << '\n';
    out << QStringLiteral("ID объекта:") << rec.ID << '\n';
    out << QStringLiteral("Размер информации о форме объекта:") << rec.PointCount << '\n';
    const bool hasAddress = rec.HasAddress != 0;
    out << QStringLiteral("Наличие адреса:") << (hasAddress ? "TRUE" : "FALSE") << '\n';
    if (hasAddress) {
        out << "Town=\"" << address.Town << "\" Street=\"" << address.Street << "\" House=\"" << address.House << "\"\n";
        out << "Street1=\"" << address.Street1 << "\" House1=\"" << address.House1 << "\"\n";
    }
    out << QStringLiteral("Тип объекта:") << kindName(rec.Kind) << '\n';
    const int kind = rec.Kind;
    if (kind == cPolygon || kind == cLine || kind == cPixel || kind == cBezier || kind == cEllipse || kind == cBezierFill) {
        out << QStringLiteral("-> Координаты объекта <-") << '\n';
        if (const TXemPoint *pts = xem::points(rec))
            for (int i = 0; i < rec.PointCount; ++i) {
                const TXemPoint p = pts[i];
                out << "X=" << QString::number(double(p.X), 'f', 12) << " Y=" << QString::number(double(p.Y), 'f', 12)
                    << '\n';
            }
    }
    out << QStringLiteral("------------------------------") << '\n' << '\n' << '\n';
}

} // namespace

int TKartoid::CheckObjects()
{
    QFile file(QStringLiteral("errors.log"));
    const bool logOpen = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);

    QImage picture(500, 500, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter canvas(&picture);

    // Deleting renders nothing while the check runs; the load that called us redraws once.
    const bool paintWas = m_paintEnabled;
    m_paintEnabled = false;
    int removed = 0;
    for (int i = 0; i < ObjectCount();) {
        const TXemMapObjectMem *rec = Object(i);
        if (rec && DrawMapObject(*rec, canvas, 0)) {
            ++i;
            continue;
        }
        if (rec && logOpen) {
            TAdres address;
            decodeAddress(*rec, address);
            writeEntry(out, i, *rec, address);
        }
        const int before = ObjectCount();
        DeleteObject(i, false);
        if (ObjectCount() < before)
            ++removed;
        else
            ++i; // the object is locked against deletion: leave it and go on
    }
    m_paintEnabled = paintWas;
    canvas.end();
    out.flush();
    return removed;
}
