#pragma once
// KartoidRenderer: the rendering side of TKartoid kept out of the facade's header: the per-layer
// draw lists, the shared point buffer, the drawing back end, the 3D and label state and the
// picture caches. It reads the control's view and options directly (it is a friend), and the
// control's public rendering calls forward to it.
//
// Pixels here are device pixels of the canvas being drawn (the back buffer on the screen).

#include "Building3D.h"
#include "DrawObject.h"
#include "Kartoid.h"
#include "MapTypes.h"

#include "XemIcon.h"

#include <QHash>
#include <QImage>
#include <QSize>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class KartoidRenderer : public TXemIconClient
{
public:
    static constexpr int LayerCount = 129; // layers -64..64, list = layer + 64

    explicit KartoidRenderer(TKartoid &map);
    ~KartoidRenderer() override;

    // The icon component changed its libraries or went away: the note pictures are stale.
    void iconLibrariesChanged() override;
    void iconComponentDestroyed() override;

    // ---- Pipeline (KartoidRender.cpp) ----
    // Steps of a render for one device rectangle of `canvas` (the whole buffer or a clip).
    void renderRect(QPainter &canvas, const QRect &deviceRect);
    void collect(float minX, float minY, float maxX, float maxY, bool clearLists);
    // Every layer's passes over the collected lists, onto the canvas of `draw`.
    void drawLayers();
    // One object; `group` is the enclosing group (or the object itself). False for bad data.
    bool drawObject(const TXemMapObjectMem &rec, const TXemMapObjectMem &group, int pass, bool blink);
    void paintGuideLines(QPainter &screen);

    // ---- Labels and notes (KartoidLabels.cpp) ----
    void drawAddressLabel(const TXemMapObjectMem &rec, QPoint roofShift, uint8_t alpha);
    bool drawNote(const TXemMapObjectMem &rec);
    // Label text size handed to the back end for a size in points.
    int labelTextSize(int points) const;
    void measureLabelProbe();

    // ---- Pictures (KartoidRender.cpp) ----
    // The decoded picture of a picture object for a top edge of `edgePixels` device pixels, with
    // its transparent colour applied; null when there is none or it cannot be decoded.
    const QImage *pictureFor(const TXemMapBitmap &bitmap, double edgePixels);

    // ---- State ----
    TKartoid &map;
    TDrawObject draw;
    std::vector<QPoint> points;     // the shared point buffer, TKartoid::PointBufferSize points
    std::vector<QPoint> eventPoints; // points handed to OnPaintPolyLineEvent, kept for its allocation
    std::array<std::vector<int>, LayerCount> drawLists;
    std::array<std::vector<int>, LayerCount> buildingLists;
    // The objects of one layer that are drawn a second time, reused.
    std::vector<int> secondPass;
    // How many objects ahead of its turn a record is asked for from memory.
    static constexpr int kPrefetchDistance = 8;
    // Per-render de-duplication of index candidates: seen[i] == stamp when object i was taken.
    std::vector<uint32_t> seen;
    uint32_t stamp = 0;
    // Depth of the buildings being sorted (pairs of depth and object index), reused.
    std::vector<std::pair<int, int>> depthOrder;
    TBuilding3D building; // reused for every raised polygon

    bool rendering = false;
    bool painting = false;
    uint64_t appliedOptions = ~uint64_t(0);
    TDepthLine depthLine;
    QSize labelProbe; // "WWWWWWWWWWWWW" in the label font
    QImage overlay;
    QImage grass;
    float pointRadius = 0;
    // Drawing alpha base (AlphaBlending) as last applied.
    uint8_t alphaBase = 255;

    // Print mode (set by printing; the screen leaves it off).
    bool printing = false;
    bool printNumberDom = false;
    bool conturOnly = false;
    double printPixelSize = 0.2;

    // The built-in icon library, loaded on the first note drawn without libraries of the map's own.
    std::unique_ptr<TXemIcon> builtinIcons;
    QImage errorIcon;
    // Note pictures by the raw library and icon names of the note record (CP1251 bytes), taken
    // from `noteIcons`; a null image stands for a missing icon. The libraries keep only a few
    // prepared pictures each, and a map shows many different icons at once.
    QHash<QByteArray, QImage> notePictures;
    TXemIcon *noteIcons = nullptr;
    // The picture a note shows (the "Error!" picture for a missing icon).
    QImage notePicture(const TXemMapObjectMem &rec);

private:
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
