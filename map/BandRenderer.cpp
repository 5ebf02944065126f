#include "BandRenderer.h"

#include "MapRenderer.h"
#include "RenderThreadPool.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <thread>

BandRenderer::BandRenderer()
{
    setThreads(cores());
}

BandRenderer::~BandRenderer() = default;

int BandRenderer::cores()
{
    return std::max(1, int(std::thread::hardware_concurrency()));
}

void BandRenderer::setThreads(int threads)
{
    m_threads = std::clamp(threads, 1, 64);
    // A pool with fewer helpers is started again by the next banded render; a larger one stays
    // (its threads keep their fonts and glyphs), and some of its threads find nothing to do.
}

std::vector<QRect> BandRenderer::bands(const QRect &device, int count, const MapRenderer &renderer,
                                       const MapViewport &view) const
{
    // The collected objects per bucket of the collected world rows, turned into device rows:
    // the boundaries fall where the running count passes each count-th of the total.
    const auto &load = renderer.rowLoad();
    const QRectF collected = renderer.collectedRect();
    const double k = view.deviceScale();
    const double bucketHeight = collected.height() / MapRenderer::RowLoadBuckets;
    long long total = 0;
    for (int n : load)
        total += n;
    std::vector<int> cuts; // first row of bands 1 .. count - 1
    long long running = 0;
    int bucket = 0;
    for (int b = 1; b < count; ++b) {
        const long long want = total * b / count;
        while (bucket < MapRenderer::RowLoadBuckets && running + load[size_t(bucket)] <= want)
            running += load[size_t(bucket++)];
        // Inside the bucket that passes the mark, in proportion to how far into it the mark lies.
        const double part = bucket < MapRenderer::RowLoadBuckets && load[size_t(bucket)] > 0
            ? double(want - running) / load[size_t(bucket)]
            : 0.0;
        const double worldY = collected.top() + (bucket + part) * bucketHeight;
        double row = (worldY - view.yWind()) * k;
        if (total == 0 || !std::isfinite(row))
            row = device.top() + double(device.height()) * b / count;
        cuts.push_back(int(std::lround(std::clamp(row, double(device.top()), double(device.bottom() + 1)))));
    }
    std::vector<QRect> out;
    int top = device.top();
    for (size_t b = 0; b <= cuts.size(); ++b) {
        // At least a few rows each; the last band ends with the rectangle.
        const int minRows = 8;
        int next = b < cuts.size() ? std::max(cuts[b], top + minRows) : device.bottom() + 1;
        next = std::min(next, device.bottom() + 1);
        if (next > top)
            out.emplace_back(device.left(), top, device.width(), next - top);
        top = next;
    }
    return out;
}

int BandRenderer::render(QImage &target, const QRect &device, MapRenderer &renderer, const MapModel &model,
                         const MapViewport &view)
{
    const QRect area = device.intersected(target.rect());
    if (area.isEmpty())
        return 0;
    const bool clipped = area != target.rect();
    const bool banded = m_threads > 1 && renderer.bandsAllowed() && area.width() * area.height() >= MinPixels
        && area.height() >= 2 * 8 && target.depth() >= 8 && target.depth() % 8 == 0;
    if (!banded) {
        QPainter canvas(&target);
        if (clipped)
            canvas.setClipRect(area);
        renderer.render(canvas, area, model, view);
        renderer.draw().setCanvas(nullptr);
        return 1;
    }

    {
        QPainter canvas(&target);
        if (clipped)
            canvas.setClipRect(area);
        renderer.beginBackground(canvas, area, model, view);
        renderer.draw().setCanvas(nullptr);
    }
    if (!m_pool || m_pool->helpers() < m_threads - 1)
        m_pool = std::make_unique<RenderThreadPool>(m_threads - 1);
    while (m_bandRenderers.size() < size_t(m_pool->helpers() + 1))
        m_bandRenderers.push_back(std::make_unique<MapRenderer>());
    // The collect, shared out: each thread tests a share of the objects and measures the rows
    // of those it keeps while their records are at hand, so that a band later reads only the
    // records of the objects that reach it.
    const int shares = m_threads;
    if (m_shares.size() < size_t(shares))
        m_shares.resize(size_t(shares));
    const QRectF rect = renderer.collectRect(area, view);
    if (renderer.sharedCollectAllowed()) {
        renderer.beginSharedCollect(model, view, rect, true);
        m_pool->run(shares, [&](int item, int worker) {
            m_bandRenderers[size_t(worker)]->collectShare(renderer, m_shares[size_t(item)], item, shares, model, view);
        });
        renderer.endSharedCollect(m_shares, shares);
    } else {
        renderer.collect(model, view, float(rect.left()), float(rect.top()), float(rect.right()), float(rect.bottom()),
                         true);
    }
    const std::vector<QRect> parts = bands(area, m_threads, renderer, view);
    // The first band draws on the picture itself, every other band on a picture of its own that
    // starts as a copy of its rows; those rows are copied back when all bands are done. No band
    // is clipped to its rows: a clip would move the pixels of lines and edges that cross it.
    if (m_pictures.size() < parts.size())
        m_pictures.resize(parts.size());
    const int bytes = target.depth() / 8;
    const qsizetype stride = target.bytesPerLine();
    uchar *bits = target.bits();
    auto copyRows = [&](QImage &picture, const QRect &band, bool back) {
        uchar *own = picture.bits();
        for (int y = band.top(); y <= band.bottom(); ++y) {
            uchar *a = bits + y * stride + band.left() * bytes;
            uchar *b = own + y * picture.bytesPerLine() + band.left() * bytes;
            std::memcpy(back ? a : b, back ? b : a, size_t(band.width() * bytes));
        }
    };
    for (size_t i = 1; i < parts.size(); ++i) {
        QImage &picture = m_pictures[i];
        if (picture.size() != target.size() || picture.format() != target.format())
            picture = QImage(target.size(), target.format());
        copyRows(picture, parts[i], false);
    }
    m_pool->run(int(parts.size()), [&](int item, int worker) {
        const QRect band = parts[size_t(item)];
        QPainter canvas(item == 0 ? &target : &m_pictures[size_t(item)]);
        if (clipped)
            canvas.setClipRect(area);
        m_bandRenderers[size_t(worker)]->drawBand(canvas, renderer, band.top(), band.bottom(), model, view);
    });
    for (size_t i = 1; i < parts.size(); ++i)
        copyRows(m_pictures[i], parts[i], true);
    {
        QPainter canvas(&target);
        if (clipped)
            canvas.setClipRect(area);
        renderer.endRender(canvas);
        renderer.draw().setCanvas(nullptr);
    }
    return int(parts.size());
}
