#pragma once
// BandRenderer: a whole render of a device rectangle of a picture with the layers drawn on
// several threads at once. First the collect is shared out: each thread tests a share of the
// objects and, for those it keeps, measures the device rows their drawing can reach while their
// records are at hand. Then the view is cut into horizontal bands of about equal drawing work;
// each band is drawn by a renderer of its own (its own drawing back end, fonts, point buffer and
// 3D scratch) with its own painter, over the collected lists, taking only the objects whose
// measured rows reach it. The first band draws on the picture, the others on pictures of their
// own whose band rows are copied back at the end. Strokes are never clipped to a band, because a
// clip moves the pixels of lines and edges that cross it; what a band leaves out of a stroke is
// only what cannot reach its rows (pieces of a stroke drawn segment by segment, the runs of an
// aliased polyline beyond its rows), and a large filled area is filled through a clip of the
// band's rows, which leaves a fill's pixels as they are. So the rows of each band are the rows
// one thread would have drawn.
//
// The main renderer runs the parts before and after the layers (background, the render hooks)
// on the calling thread. Renders whose hooks draw or are not safe to call from several threads
// (MapRenderer::bandsAllowed) and small rectangles are drawn on the calling thread alone,
// exactly as MapRenderer::render draws them.

#include "MapRenderer.h"

#include <QImage>
#include <QRect>

#include <memory>
#include <vector>

class MapModel;
class MapViewport;
class RenderThreadPool;

class BandRenderer
{
public:
    BandRenderer();
    ~BandRenderer();
    BandRenderer(const BandRenderer &) = delete;
    BandRenderer &operator=(const BandRenderer &) = delete;

    // Threads a render may use (1: the calling thread only); by default one per core.
    void setThreads(int threads);
    int threads() const { return m_threads; }
    static int cores();

    // Renders `device` of `target` (clipped to it when it is not all of the picture) through
    // `renderer`. Returns the number of threads that drew.
    int render(QImage &target, const QRect &device, MapRenderer &renderer, const MapModel &model, const MapViewport &view);

    // Rectangles with fewer pixels than this are drawn on one thread: starting the others would
    // cost more than it saves.
    static constexpr int MinPixels = 64 * 1024;

private:
    // Splits the rows of `device` into `count` bands of about equal collected objects.
    std::vector<QRect> bands(const QRect &device, int count, const MapRenderer &renderer, const MapViewport &view) const;

    int m_threads = 1;
    std::unique_ptr<RenderThreadPool> m_pool;
    std::vector<std::unique_ptr<MapRenderer>> m_bandRenderers; // one per thread
    std::vector<QImage> m_pictures; // one per band after the first, kept for the next render
    std::vector<MapRenderer::CollectShare> m_shares; // one per share of the collect, kept likewise
};
