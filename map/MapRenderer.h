#pragma once
// MapRenderer: draws a map model through a viewport onto any QPainter (the control's back buffer,
// the overview picture, a printed page). It keeps what a render reuses: the per-layer draw lists,
// the shared point buffer, the drawing back end, the 3D depth line, label measurements and the
// picture caches. It reads the model and the view and never changes them.
//
// Order of a render (per device rectangle): background, OnBeforeRisovan, collect, background
// picture, then layers -64..64 each with pass 0, pass 1 and the building pass, OnAfterRisovan.
// Pixels here are device pixels of the canvas being drawn (MapViewport.h).
//
// Files: MapRenderer.cpp (renders, bands, the passes over the lists, pictures, options, raised
// buildings), MapCollect.cpp (the collect, alone or shared out), MapLabelLayout.cpp (which house
// numbers collide), MapLabels.cpp (house numbers and note pictures), and one object in steps:
// MapRendererStyle.cpp (style), MapRendererGeometry.cpp (geometry and rows per kind),
// MapRendererObject.cpp (groups, cull and emit), with MapRendererShape.h between them.

#include "Building3D.h"
#include "CategorySet.h"
#include "DrawObject.h"
#include "MapModel.h"
#include "MapRenderEvents.h"
#include "MapTypes.h"
#include "MapViewport.h"
#include "XemIcon.h"
#include "XemMapOptions.h"

#include <QHash>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSize>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// What a render needs besides the model and the view. Pointers are not owned and must outlive
// the draws made with them.
struct MapRenderSettings {
    const TXemMapOptions *options = nullptr; // required
    const MapRenderEvents *events = nullptr; // required
    TXemIcon *icons = nullptr;               // note icons; nullptr: the built-in library
    const CategorySet *filter = nullptr;     // drawn categories; nullptr: no filter
    // Indexes (sorted) of the objects drawn in the blink colours; nullptr: none.
    const std::vector<int> *blinking = nullptr;
    // Vertices of polygons and lines as small squares (while drawing them).
    bool showPoints = false;
    int32_t background = 32768; // TColor under the map
    // The per-object hooks (OnPaintObject, OnPaintPolyLineEvent, OnPaintAddress, OnHeightObject,
    // OnBlinkObject, OnFilteredObject) only read shared state, so that several drawing threads
    // may call them at once. Without this promise a render that uses them draws on one thread.
    bool concurrentHooks = false;
};

class MapRenderer : public TXemIconClient
{
public:
    static constexpr int LayerCount = 129; // layers -64..64, list = layer + 64
    // Buckets of the collected rows that rowLoad() counts objects in.
    static constexpr int RowLoadBuckets = 64;
    // The shared point buffer (slot 0 reserved; objects are converted into slots 1 onward).
    static constexpr int PointBufferSize = 100000;

    MapRenderer();
    ~MapRenderer() override;
    MapRenderer(const MapRenderer &) = delete;
    MapRenderer &operator=(const MapRenderer &) = delete;

    void setSettings(const MapRenderSettings &settings)
    {
        Q_ASSERT(settings.options && settings.events);
        s = settings;
    }
    const MapRenderSettings &settings() const { return s; }

    // Applies options changed since the last call (back end, smoothing, alpha base, the depth
    // line for the view's centre, the label probe). True when something was applied.
    bool syncOptions(const MapViewport &view, int dpi);
    // The next syncOptions applies the options whatever their change count (another options
    // object than before).
    void invalidateOptions() { m_appliedOptions = ~uint64_t(0); }

    // A whole render of the device rectangle `device` of `canvas` (a clip when it is not all).
    void render(QPainter &canvas, const QRect &device, const MapModel &model, const MapViewport &view);
    // The parts of a render before and after the layers: background, OnBeforeRisovan, collect and
    // OnPaintBackground; then OnAfterRisovan. render() is beginRender, drawLayers, endRender.
    void beginRender(QPainter &canvas, const QRect &device, const MapModel &model, const MapViewport &view);
    void endRender(QPainter &canvas);
    // The same without the collect: background and OnBeforeRisovan only (a banded render, which
    // collects on several threads and has no OnPaintBackground).
    void beginBackground(QPainter &canvas, const QRect &device, const MapModel &model, const MapViewport &view);
    // The world rectangle a render of `device` collects: the device rectangle's world rectangle,
    // widened for roofs whose footprints lie outside it while the 3D view is on.
    QRectF collectRect(const QRect &device, const MapViewport &view) const;
    // Band drawing (BandRenderer): every layer's passes over `source`'s collected lists, leaving
    // out what lies wholly outside the device rows top..bottom; the caller clips `canvas` to
    // those rows. This renderer takes `source`'s settings and applied options first, and asks
    // `source` for note and picture images. After a shared collect that measured the objects,
    // an object whose measured rows miss the band is left out without reading its record.
    void drawBand(QPainter &canvas, MapRenderer &source, int top, int bottom, const MapModel &model,
                  const MapViewport &view);

    // A collect shared out over several threads (BandRenderer). The source renderer starts it
    // (beginSharedCollect: the objects to consider, in shares), each thread's renderer considers
    // one share into a CollectShare of its own (collectShare), and the source puts the shares
    // together in share order (endSharedCollect): the lists come out exactly as collect() makes
    // them. With `measure` each collected object is also measured while its record is at hand:
    // the device rows its passes and label can reach (drawBand's test) and whether it draws a
    // second pass.
    struct CollectShare {
        std::array<std::vector<int>, LayerCount> draw, building;
        std::array<int, RowLoadBuckets> rowLoad{};
    };
    void beginSharedCollect(const MapModel &model, const MapViewport &view, const QRectF &rect, bool measure);
    void collectShare(MapRenderer &source, CollectShare &out, int share, int shares, const MapModel &model,
                      const MapViewport &view);
    void endSharedCollect(std::vector<CollectShare> &shares, int count);
    // Objects collected per device row band of the last collect (a rough measure of drawing work
    // down the view, for splitting it into bands): RowLoadBuckets counts over the collected rows.
    const std::array<int, RowLoadBuckets> &rowLoad() const { return m_rowLoad; }
    // Whether drawing may be spread over several threads with these settings (no hook that
    // draws on the canvas or changes painter state, per-object hooks only when concurrentHooks).
    bool bandsAllowed() const;
    // Whether the collect may be shared out too (bands allowed, and OnFilteredObject, when set,
    // under the concurrentHooks promise).
    bool sharedCollectAllowed() const;
    // Fills the draw and building lists for a world rectangle.
    void collect(const MapModel &model, const MapViewport &view, float minX, float minY, float maxX, float maxY,
                 bool clearLists);
    // Every layer's passes over the collected lists onto `canvas`.
    void drawLayers(QPainter &canvas, const MapModel &model, const MapViewport &view);
    // One object (pass 0 or 1). False for an object whose data cannot be drawn.
    bool drawMapObject(const TXemMapObjectMem &object, QPainter &canvas, int pass, const MapModel &model,
                       const MapViewport &view);
    // Dotted guide lines with their world coordinates, onto the screen.
    void paintGuideLines(QPainter &screen, const MapViewport &view);

    // Roof and walls of a raised polygon in device pixels of `view`; false (flat) when the 3D
    // view is off, the object is not a raised polygon or has more than TBuilding3D::MaxPoints
    // points. Drawing and hit-testing both take the geometry from here.
    bool buildingGeometry(const TXemMapObjectMem &object, const MapViewport &view, TBuilding3D &out);
    bool view3DActive(const MapViewport &view) const;
    const TDepthLine &depthLine() const { return m_depthLine; }

    // Address labels: the text ("12", "12/3") and its anchor in world units.
    static QString addressLabelText(const TXemMapObjectMem &object);
    static void labelAnchor(const TXemMapObjectMem &object, float &x, float &y);
    // "WWWWWWWWWWWWW" in the label font (the refresh rectangle of a labelled object).
    QSize labelProbe() const { return m_labelProbe; }

    const std::vector<int> &drawList(int list) const;
    const std::vector<int> &buildingList(int list) const;
    // The world rectangle of the last collect.
    const QRectF &collectedRect() const { return m_collected; }
    QPoint *pointBuffer() { return m_points.data(); }
    TDrawObject &draw() { return m_draw; }

    // Background picture tiled under the map while the Texture option is on.
    QImage grass;
    // Radius of the marks of pixel objects in world units (0: one dot of the pen width).
    float pointRadius = 0;
    // World rectangle over which house-number collisions are decided (the whole screen view while
    // a strip or one object of it is drawn again, so that every part decides alike); empty: the
    // collected rectangle.
    QRectF labelArea;
    // House numbers the last collect's label layout left out (tests).
    int hiddenLabelCount() const { return int(m_hiddenLabels.size()); }

    // Print mode: labels follow printNumberDom, note icons are scaled by printPixelSize, and
    // conturOnly draws filled kinds without fill.
    bool printing = false;
    bool printNumberDom = false;
    bool conturOnly = false;
    double printPixelSize = 0.2;

    // The icon component changed its libraries or went away: the note pictures are stale.
    void iconLibrariesChanged() override;
    void iconComponentDestroyed() override;

private:
    // A span of device rows, top..bottom inclusive; empty (top > bottom) for what draws nothing.
    struct Rows {
        int top = INT_MAX;
        int bottom = INT_MIN;
        bool empty() const { return top > bottom; }
        void add(int t, int b)
        {
            top = std::min(top, t);
            bottom = std::max(bottom, b);
        }
        void add(const Rows &r)
        {
            if (!r.empty())
                add(r.top, r.bottom);
        }
        // The rows of `count` points (QPoint or QPointF), `pad` rows more on either side (empty
        // for no points).
        template <typename Point>
        static Rows ofPoints(const Point *points, int count, int pad);
    };
    // Device rows an object reaches when drawn (both passes and its label). `twice`: it has a
    // second pass.
    struct Reach {
        Rows rows;
        bool twice = false;
    };
    // What a collect of one rectangle tests objects against, computed once per collect.
    struct CollectTest {
        float minX, minY, maxX, maxY;
        double zoom, objectView, lineMin;
        bool notesShown, view3D, filter;
        float loadScale;
    };
    CollectTest collectTest(float minX, float minY, float maxX, float maxY) const;
    // Object i into `draw` or `building` when it passes the tests (true), counting its row.
    bool consider(int i, const CollectTest &t, std::array<std::vector<int>, LayerCount> &draw,
                  std::array<std::vector<int>, LayerCount> &building, std::array<int, RowLoadBuckets> &load);
    // Fills m_candidates with the objects an index query of the rectangle returns, each once;
    // false when the rectangle is better served by walking the whole list.
    bool indexCandidates(const QRectF &rect);
    // Sorts every list into list order (after an index query) and the buildings by depth.
    void finishCollect(bool sortLists);
    // Takes the source's settings and applied options (band and share renderers).
    void adoptSource(MapRenderer &source);
    // Measures object i (drawBand's rows) into the source's reach table; on a share renderer
    // during collectShare, which draws on no canvas. It runs the same style and geometry steps
    // as drawing and emits nothing.
    void measure(int i);
    // `visit(record, blink)` with `rec` itself, or with a copy in the blink colours when `blink`.
    template <typename F>
    bool inColours(const TXemMapObjectMem &rec, bool blink, F &&visit);
    // One listed object, in the blink colours when it blinks.
    void drawListed(int i, int pass);

    // Drawing one object, in steps (MapRendererShape.h describes what passes between them):
    //   resolveStyle  (MapRendererStyle.cpp)    the canvas pen, brush, alpha and casing of a pass;
    //   shapeObject   (MapRendererGeometry.cpp) one function per kind: the device geometry and
    //                 the rows it reaches;
    //   drawParts     (MapRendererObject.cpp)   asks `wanted(rows)` for the shape, the vertex
    //                 marks and the house number in turn and emits each part it wants.
    // drawObject wants what meets the band; measureObject adds up the rows and wants nothing.
    // Either way each part's rows come from the step that computed the part.
    struct ObjectStyle;
    struct ObjectShape;
    template <typename Wanted>
    bool drawParts(const TXemMapObjectMem &rec, const TXemMapObjectMem &group, const TXemMapObjectMem *original,
                   int pass, bool blink, Wanted &&wanted);
    // One object; `group` is the enclosing group (or the object itself); `original` the stored
    // record `rec` is drawn for (rec may be a blinking copy). False for bad data.
    bool drawObject(const TXemMapObjectMem &rec, const TXemMapObjectMem &group, const TXemMapObjectMem *original,
                    int pass, bool blink);
    // The rows drawObject with the same arguments would reach, added to `rows`. False for bad data.
    bool measureObject(const TXemMapObjectMem &rec, const TXemMapObjectMem &group, const TXemMapObjectMem *original,
                       int pass, bool blink, Rows &rows);
    // A group's members in `pass` to `visit(member, original, memberPass, blink)` in drawing
    // order: in pass 0 every shown member's pass 0, then the second pass of the shown cased ones
    // (a group's pass 1 draws nothing). False when the member list is missing, the groups nest
    // too deep, or a visit fails (the members after it are left out).
    template <typename F>
    bool forGroupMembers(const TXemMapObjectMem &group, int pass, bool blink, F &&visit);
    // The style of `rec` in `pass` (OnPaintObject asked unless blinking); false when its pen
    // cannot be set up.
    bool resolveStyle(const TXemMapObjectMem &rec, const TXemMapObjectMem &group, int pass, bool blink,
                      ObjectStyle &out);
    // Sets the back end's alpha, caps, pen and brush for drawing with `style`.
    void applyStyle(const ObjectStyle &style);
    // The shape of `rec` drawn with `style`, by kind; false for data that cannot be drawn.
    bool shapeObject(const TXemMapObjectMem &rec, const ObjectStyle &style, ObjectShape &out);
    bool shapePolygon(const TXemMapObjectMem &rec, const ObjectStyle &style, ObjectShape &out);
    bool shapeLine(const TXemMapObjectMem &rec, const ObjectStyle &style, ObjectShape &out);
    bool shapePixels(const TXemMapObjectMem &rec, const ObjectStyle &style, ObjectShape &out);
    bool shapeText(const TXemMapObjectMem &rec, const ObjectStyle &style, ObjectShape &out);
    bool shapeBitmap(const TXemMapObjectMem &rec, ObjectShape &out);
    bool shapeCurve(const TXemMapObjectMem &rec, const ObjectStyle &style, ObjectShape &out);
    bool shapeEllipse(const TXemMapObjectMem &rec, const ObjectStyle &style, ObjectShape &out);
    bool shapeNote(const TXemMapObjectMem &rec, ObjectShape &out);
    // The record's points in device pixels into the shared point buffer from slot 1 (simplified,
    // or plain: every point); their number, or -1 when a coordinate cannot be turned into a pixel.
    int devicePoints(const TXemMapObjectMem &rec, bool plain);
    // The plain device points of `rec` as the points of `out`, with their rows `pad` beyond them;
    // their number (the form is the caller's to set when it is above 0), or -1 for bad data.
    int pointsShape(const TXemMapObjectMem &rec, int pad, ObjectShape &out);
    // The height in device pixels of a raised polygon `height` world units high.
    static int buildingPixels(float height, double k);
    // The squares on the vertices of a polygon or line while showPoints is on (nothing else).
    void shapeVertexMarks(const TXemMapObjectMem &rec, ObjectShape &out);
    // Draws a shape that is not culled with the back end set up for `style`.
    void emitShape(const ObjectShape &shape, const ObjectStyle &style, const TXemMapObjectMem &rec);
    void emitBuilding(const ObjectShape &shape, const ObjectStyle &style);
    void emitRailway(const ObjectShape &shape, const ObjectStyle &style, const TXemMapObjectMem &rec);
    void emitPixelLine(const ObjectShape &shape, const TXemMapObjectMem &rec);
    void emitPicture(const ObjectShape &shape);
    // A house number: where (device pixels, before a roof's shift), what and how; false when the
    // object shows none (no address, below MinScaleAddress, switched off, or, when askHandler,
    // OnPaintAddress). The label layout decides on the place before the handler, which is asked
    // once, when the label is drawn.
    struct LabelPlacement {
        int x = 0, y = 0;
        QString text;
        int fontSize = 0;
        int32_t fontColor = 0, background = 0, border = 0;
        QSize extent; // of the text at fontSize
    };
    // Whether a group draws its child `c` (its box more than objectView device pixels across at
    // k device pixels per world unit, or a note).
    static bool childShown(const TXemMapObjectMem &c, double k, int objectView);
    bool labelsActive() const;
    bool placeLabel(const TXemMapObjectMem &rec, LabelPlacement &out, bool askHandler);
    // The house number `original` shows as drawn, on the roof at roofShift, and the rows it
    // reaches; false when it shows none (placeLabel's reasons, or left out by the layout).
    bool placeAddressLabel(const TXemMapObjectMem &rec, const TXemMapObjectMem *original, QPoint roofShift,
                           LabelPlacement &out, Rows &rows);
    void drawAddressLabel(const LabelPlacement &label, uint8_t alpha);
    // The label layout (MapLabelLayout.cpp): after a collect, on the calling thread, before any
    // drawing, decides which house numbers collide with a name (a text object) or with a number
    // placed before them in drawing order; those are left out wherever they are drawn.
    void layoutLabels();
    bool labelHidden(const TXemMapObjectMem *original);
    // The roof's offset of a raised polygon's label (0 when it stays flat).
    QPoint labelRoofShift(const TXemMapObjectMem &rec) const;
    bool isBlinking(int index) const;
    // Raises a footprint (device points) of a building `height` world units high at k device
    // pixels per world unit; roofShift is the roof's offset (also when the building stays flat
    // for having too many points). False: drawn flat.
    bool raise(const QPoint *footprint, int count, float height, double k, TBuilding3D &out, QPoint &roofShift) const;
    // Label text size handed to the back end for a size in points.
    int labelTextSize(int points) const;
    void measureLabelProbe();
    // The picture a note shows (the "Error!" picture for a missing icon). Safe from any band.
    QImage notePicture(const TXemMapObjectMem &rec);
    // The decoded picture of a picture object for a top edge of `edgePixels` device pixels, with
    // its transparent colour applied; null when there is none or it cannot be decoded. Safe
    // from any band.
    QImage pictureFor(const TXemMapBitmap &bitmap, double edgePixels);
    // The same on this renderer's own caches; the caller holds m_cacheLock.
    QImage notePictureLocked(const TXemMapObjectMem &rec);
    QImage pictureForLocked(const TXemMapBitmap &bitmap, double edgePixels);
    // The renderer whose lists and picture caches are drawn from (this one, or a band's source).
    MapRenderer &source() { return m_source ? *m_source : *this; }
    // True when a band is being drawn and `rows` lie wholly outside it (or are empty).
    bool missesBand(const Rows &rows) const
    {
        return m_banded && (rows.bottom < m_bandTop || rows.top > m_bandBottom || rows.empty());
    }
    // Binds the model and view for the duration of a public call.
    void bind(const MapModel &model, const MapViewport &view)
    {
        m_model = &model;
        m_view = &view;
    }

    MapRenderSettings s;
    MapRenderer *m_source = nullptr; // the renderer whose lists a band draws (drawBand)
    bool m_banded = false;
    int m_bandTop = INT_MIN, m_bandBottom = INT_MAX;
    std::array<int, RowLoadBuckets> m_rowLoad{};
    // The reach of every collected object by object index, valid after a measured shared collect.
    std::vector<Reach> m_reach;
    bool m_reachValid = false;
    // A shared collect in progress: the whole list (m_candidates unused) or the index's answers.
    bool m_shareWholeList = false;
    bool m_shareMeasure = false;
    CollectTest m_shareTest{};
    // Guards the note and picture caches, which every band of a render reaches through its
    // source renderer.
    std::mutex m_cacheLock;
    const MapModel *m_model = nullptr;
    const MapViewport *m_view = nullptr;

    TDrawObject m_draw;
    std::vector<QPoint> m_points;      // the shared point buffer, PointBufferSize points
    std::vector<QPoint> m_eventPoints; // points handed to OnPaintPolyLineEvent, kept for its allocation
    std::array<std::vector<int>, LayerCount> m_drawLists;
    std::array<std::vector<int>, LayerCount> m_buildingLists;
    // The objects of one layer that are drawn a second time, reused.
    std::vector<int> m_secondPass;
    // How many objects ahead of its turn a record is asked for from memory.
    static constexpr int kPrefetchDistance = 8;
    // Per-render de-duplication of index candidates: seen[i] == stamp when object i was taken.
    std::vector<uint32_t> m_seen;
    std::vector<int> m_candidates; // index answers, kept for their allocation
    uint32_t m_stamp = 0;
    // Depth of the buildings being sorted (pairs of depth and object index), reused.
    std::vector<std::pair<int, int>> m_depthOrder;
    TBuilding3D m_building; // reused for every raised polygon
    QImage m_notePicture;   // the picture of the note being drawn
    QRectF m_collected;
    // The label layout's answer: the records whose house numbers are left out (sorted), valid
    // while m_labelsLaidOut; and its scratch lists, kept for their allocations.
    std::vector<const TXemMapObjectMem *> m_hiddenLabels;
    bool m_labelsLaidOut = false;
    std::array<std::vector<int>, LayerCount> m_layoutDraw, m_layoutBuilding;

    uint64_t m_appliedOptions = ~uint64_t(0);
    TDepthLine m_depthLine;
    QSize m_labelProbe;
    // Drawing alpha base (AlphaBlending) as last applied.
    uint8_t m_alphaBase = 255;

    // The built-in icon library, loaded on the first note drawn without libraries of the map's own.
    std::unique_ptr<TXemIcon> m_builtinIcons;
    QImage m_errorIcon;
    // Note pictures by the raw library and icon names of the note record (CP1251 bytes), taken
    // from `m_noteIcons`; a null image stands for a missing icon. The libraries keep only a few
    // prepared pictures each, and a map shows many different icons at once.
    QHash<QByteArray, QImage> m_notePictures;
    TXemIcon *m_noteIcons = nullptr;

    struct PictureEntry {
        QByteArray bytes; // shallow copy: keeps the encoded data (and its address) alive
        int denom = 1;
        bool transparent = false;
        int32_t transparentColor = 0;
        QImage image;
        uint64_t lastUse = 0;
    };
    std::vector<PictureEntry> m_pictures;
    uint64_t m_pictureClock = 0;
};
