// Demo banners: the boxes of their texts and the fitting of a text into a box.

#include "BannerLayout.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace democity {

QFont bannerFont(double pixels, bool bold)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(std::max(6, int(std::lround(pixels))));
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

BannerBoxes bannerBoxes(const QSize &banner)
{
    const double w = banner.width(), h = banner.height();
    BannerBoxes b;
    if (h < 60) {
        // Small: the emblem at the left, the name above, the slogan (or phone) below.
        const double e = h * 0.7;
        b.emblem = QRectF(h * 0.15, h * 0.15, e, e);
        const double left = b.emblem.right() + h * 0.2, width = w - left - w * 0.03;
        b.name = QRectF(left, h * 0.04, width, h * 0.5);
        b.slogan = QRectF(left, b.name.bottom(), width, h * 0.44);
        return b;
    }
    // The phone on a strip at the bottom, tall enough for a readable line.
    const double stripHeight = std::max(h * 0.18, kMinTextPixels * 1.5);
    b.strip = QRectF(0, h - stripHeight, w, stripHeight);
    b.phone = b.strip.adjusted(w * 0.05, 0, -w * 0.05, 0);
    const double free = b.strip.top() - h * 0.03; // above the strip, with a gap
    if (h > w * 0.8) {
        // Tall: the emblem on top, name and slogan below it over the whole width.
        const double e = std::min(w, h) * 0.26;
        b.emblem = QRectF(w * 0.06, h * 0.05, e, e);
        const double top = b.emblem.bottom() + h * 0.03;
        b.name = QRectF(w * 0.06, top, w * 0.88, (free - top) * 0.45);
        b.slogan = QRectF(w * 0.06, b.name.bottom(), w * 0.88, free - b.name.bottom());
    } else {
        // Wide: the emblem at the left of name and slogan.
        const double e = std::min(free - h * 0.08, std::min(w, h) * 0.32);
        b.emblem = QRectF(w * 0.05, (free - e) / 2, e, e);
        const double left = b.emblem.right() + w * 0.04, width = w - left - w * 0.03;
        b.name = QRectF(left, h * 0.04, width, (free - h * 0.04) * 0.5);
        b.slogan = QRectF(left, b.name.bottom(), width, free - b.name.bottom());
    }
    return b;
}

namespace {

// Words of the text over lines no wider than `width`; a word wider than a line stands alone.
QStringList wrapWords(const QString &text, const QFontMetricsF &metrics, double width)
{
    QStringList lines;
    QString line;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (line.isEmpty() || metrics.horizontalAdvance(longer) <= width) {
            line = longer;
        } else {
            lines << line;
            line = word;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

} // namespace

FittedText fitText(const QString &text, const QSizeF &box, double largest, int smallest, bool bold)
{
    FittedText fitted;
    const QString simple = text.simplified();
    // As large as the box allows down to the readable minimum: on one line, or wrapped over the
    // lines the box holds.
    const double top = std::max(largest, double(smallest));
    for (double size = top; size >= smallest; size -= 1) {
        const QFont f = bannerFont(size, bold);
        const QFontMetricsF metrics(f);
        QStringList lines { simple };
        if (metrics.horizontalAdvance(simple) > box.width())
            lines = wrapWords(simple, metrics, box.width());
        const bool fits = std::all_of(lines.begin(), lines.end(),
            [&](const QString &line) { return metrics.horizontalAdvance(line) <= box.width(); });
        if (fits && metrics.height() * lines.size() <= box.height() + 1) {
            fitted.font = f;
            fitted.lines = lines;
            return fitted;
        }
    }
    // Wrapped at the minimum over the lines the box holds (at least one), the rest cut.
    fitted.font = bannerFont(smallest, bold);
    const QFontMetricsF metrics(fitted.font);
    const int room = std::max(1, int(std::floor((box.height() + 1) / metrics.height())));
    QStringList lines = wrapWords(simple, metrics, box.width());
    if (lines.size() > room) {
        const QString rest = QStringList(lines.mid(room - 1)).join(QLatin1Char(' '));
        lines = lines.mid(0, room - 1);
        lines << rest;
        fitted.cut = true;
    }
    for (QString &line : lines) {
        if (metrics.horizontalAdvance(line) > box.width()) {
            line = metrics.elidedText(line, Qt::ElideRight, box.width());
            fitted.cut = true;
        }
    }
    fitted.lines = lines;
    return fitted;
}

} // namespace democity
