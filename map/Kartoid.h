#pragma once
// TKartoid: the map control. It carries the whole city map in memory (object list, header,
// street and town dictionaries, spatial index), the edit buffer through which every object is
// created, changed and deleted, the loader of map streams, the object queries, and the view.
//
// The class is one facade implemented across files by concern:
//   KartoidModel.cpp   edit buffer, object operations, bitsets, linked maps
//   KartoidBounds.cpp  bounding boxes and extent (text boxes are measured with the label fonts)
//   KartoidStream.cpp  loading (and writing) map streams and deflated blobs
//   KartoidQuery.cpp   dictionary look-ups, finding objects by id and address, the view rectangle
//   KartoidView.cpp    view state (scale, window position) and conversions
//
// Coordinate spaces: world units (float, X right, Y down) for everything stored; screen pixels
// of the control for the view. Scale is a percentage: 100 = one world unit per pixel.

#include "MapTypes.h"
#include "XemDictionary.h"
#include "XemMapIndex.h"
#include "XemMapOptions.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TXemIcon;

// Instruments of the map control (the editing ones are never enabled by the guide).
enum TInstrument {
    iNone,
    iMeasure,
    iPick,
    iPolygon,
    iRectangle,
    iLine,
    iPixel,
    iBezier,
    iBezierFill,
    iEllipse,
    iText,
    iBitmap,
    iZametka,
    iLinza,
    iRegion,
    iRegionRect,
    iDragMap,
    iGraphVertex,
    iGraphEdge,
    iGraphModify,
};

// The part of a map that linked maps share: objects, header, dictionaries and spatial index.
struct MapDocument {
    MapDocument();
    ~MapDocument();
    MapDocument(const MapDocument &) = delete;
    MapDocument &operator=(const MapDocument &) = delete;

    TXemMapList ObjectList;
    TKartoidHeader Header;
    XemDictionary StreetDict;
    XemDictionary TownDict;
    TXemMapIndex Index;
};

struct TXemMapExtent {
    float MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
};

class TKartoid : public QWidget
{
    Q_OBJECT

public:
    explicit TKartoid(QWidget *parent = nullptr);
    ~TKartoid() override;

    // ---- Error boxes -------------------------------------------------------------------------
    // The engine's few error boxes go through one replaceable hook (tests catch them here).
    using MessageHook = std::function<void(const QString &text)>;
    static void setErrorMessageHook(MessageHook hook);
    static void showErrorMessage(const QString &text);

    // ---- Model -------------------------------------------------------------------------------
    int ObjectCount() const { return int(m_doc->ObjectList.size()); }
    const TXemMapList &ObjectList() const { return m_doc->ObjectList; }
    // The stored record at index, or nullptr outside the list.
    TXemMapObjectMem *Object(int index) const;
    // Copies the record (pointers copied, not the data they point to); false outside the list.
    static bool GetObjectRecord(const TXemMapList &list, int index, TXemMapObjectMem &out);

    TKartoidHeader &Header() { return m_doc->Header; }
    const TKartoidHeader &Header() const { return m_doc->Header; }
    XemDictionary &StreetDict() { return m_doc->StreetDict; }
    XemDictionary &TownDict() { return m_doc->TownDict; }
    const TXemMapExtent &MapExtent() const { return m_extent; }

    QString NameMap() const { return m_doc->Header.NameMap.text(); }
    void setNameMap(const QString &name) { m_doc->Header.NameMap.setText(name); }
    QString CreatedBy() const { return m_doc->Header.CreatedBy.text(); }
    void setCreatedBy(const QString &name) { m_doc->Header.CreatedBy.setText(name); }
    int Mashtab() const { return m_doc->Header.Mashtab; }
    void setMashtab(int value);

    // Edit buffer.
    void NewObject();
    void EditObject(int index);
    void PostObject();
    void DeleteObject(int index, bool recalcExtent);
    void CloneObject(float dx, float dy); // offsets in screen pixels
    TXemMapObjectMem &BufferObject() { return m_buffer; }
    const TXemMapObjectMem &BufferObject() const { return m_buffer; }
    TAdres &BufferAddress() { return m_bufferAddress; }
    int BufferIndex() const { return m_bufferIndex; }
    bool BufferValid() const { return m_bufferValid; }

    bool GetBufferText(TXemMapText &text) const;
    bool SetBufferText(const TXemMapText &text);
    bool GetBufferNote(TXemMapZametka &note) const;
    bool SetBufferNote(const TXemMapZametka &note);
    bool GetBufferBitmap(TXemMapBitmap &bitmap) const; // Picture is shared, not copied
    // Replaces the picture's corners, format and transparency; `picture` becomes the new owned
    // picture (nullptr keeps none).
    bool SetBufferBitmap(const TXemMapBitmap &bitmap, const QByteArray *picture);

    // Points of a record (and forwarding versions on the edit buffer).
    bool GetPoint(const TXemMapObjectMem &rec, int i, float &x, float &y) const;
    bool SetPoint(TXemMapObjectMem &rec, int i, float x, float y);
    bool InsertPoint(TXemMapObjectMem &rec, int i, float x, float y);
    bool DeletePoint(TXemMapObjectMem &rec, int i);
    bool GetPoint(int i, float &x, float &y) const { return GetPoint(m_buffer, i, x, y); }
    bool SetPoint(int i, float x, float y) { return SetPoint(m_buffer, i, x, y); }
    bool InsertPoint(int i, float x, float y) { return InsertPoint(m_buffer, i, x, y); }
    bool DeletePoint(int i) { return DeletePoint(m_buffer, i); }

    void MoveObject(TXemMapObjectMem &rec, float dx, float dy);
    void RotateObject(TXemMapObjectMem &rec, double angle, float cx, float cy);
    void RotateBufferObject(double angle, float cx, float cy) { RotateObject(m_buffer, angle, cx, cy); }

    void BringToFront(int index);
    void SendToBack(int index);

    void CalcBounds(TXemMapObjectMem &rec);
    void CalcExtent();
    void ClearMap();

    // Category bitsets over 0..512 000 (outside numbers: setters ignore, getters read clear).
    static constexpr int MaxCategory = 512000;
    bool Filter() const { return m_filter; }
    void setFilter(bool on);
    void SetFilterBit(int category, bool on);
    bool GetFilterBit(int category) const;
    void SetPickBit(int category, bool on);
    bool GetPickBit(int category) const;

    // The engine's own category list (name, number), 39 entries.
    static const std::vector<std::pair<QString, int>> &CategoryNames();
    // clBlack when the largest of red, green and blue is 150 or more, else clWhite.
    static int ContrastColor(int color);

    // Linking: a second map that shows the main map's objects with its own view.
    TKartoid *MainKartoid() const { return m_mainKartoid; }
    void setMainKartoid(TKartoid *main);
    const std::vector<TKartoid *> &LinkedMaps() const { return m_linkedMaps; }

    TXemMapOptions &Options() { return m_options; }
    const TXemMapOptions &Options() const { return m_options; }

    TInstrument Instrument() const { return m_instrument; }
    void setInstrument(TInstrument instrument) { m_instrument = instrument; }

    // Undo: the editing instruments arm a step before an append; the guide keeps none.
    void ArmUndoAppend() { m_undoArmed = true; }
    int UndoCount() const { return int(m_undoSteps.size()); }
    void DropUndo();

    // ---- Loading -----------------------------------------------------------------------------
    // Replaces the model by the map stream in `stream` (from its first byte). `limit` >= 1 caps
    // the number of top-level objects read from a version-14 stream.
    void LoadFromStream(const QByteArray &stream, bool check = false, int limit = 0);
    // Inflates a raw-deflate blob and loads it. False when the blob could not be inflated at all.
    bool LoadFromBlob(const QByteArray &blob);
    // The model as a version-14 map stream.
    QByteArray SaveToStream() const;
    int LoadProgress() const { return m_loadProgress; }

    // ---- Spatial index and queries -----------------------------------------------------------
    TXemMapIndex &MapIndex() { return m_doc->Index; }
    bool UseIndex() const { return m_doc->Index.Enabled(); }
    void setUseIndex(bool on) { m_doc->Index.setEnabled(on); }
    int IndexSize() const { return m_doc->Index.IndexSize(); }
    void setIndexSize(int size) { m_doc->Index.setIndexSize(size); }

    int16_t StreetId(const QString &name);
    int16_t TownId(const QString &name);
    int FindStreet(const QString &name) const;
    int FindTown(const QString &name) const;
    int FindStreetByWords(const QString &name) const;
    int FindTownByWords(const QString &name) const;
    QString StreetName(int id) const;
    QString TownName(int id) const;
    // (name, id) pairs in dictionary order, for combo boxes.
    std::vector<std::pair<QString, int>> GetStreets() const;
    std::vector<std::pair<QString, int>> GetTowns() const;

    int FindById(int id, bool fromEnd);
    int FindByAddress(int category, const QString &town, const QString &house, const QString &street);
    int FindByAddressByWords(int category, const QString &town, const QString &house, const QString &street);
    const std::vector<int> &FoundList() const { return m_foundList; }

    void ShowObjects(const std::vector<int> &indexes, int high, double scale);
    int ScaleFind() const { return m_scaleFind; }
    void setScaleFind(int scale) { m_scaleFind = scale; }

    void SetViewRect(float minX, float minY, float maxX, float maxY);
    bool IsObjectInView(const TXemMapList &list, int index) const;
    int PointOutCode(float x, float y) const;

    float MouseMapX() const { return m_mouseMapX; }
    float MouseMapY() const { return m_mouseMapY; }

    // ---- View ---------------------------------------------------------------------------------
    double Scale() const { return m_scale; }
    void setScale(double scale);
    float XWind() const { return m_xWind; }
    float YWind() const { return m_yWind; }
    void setXWind(float x);
    void setYWind(float y);
    float ViewWidth() const { return m_viewWidth; }
    float ViewHeight() const { return m_viewHeight; }
    double ZoomFactor() const { return m_zoomFactor; }
    void GetCenter(float &x, float &y);
    void ShowRect(float x1, float y1, float x2, float y2);
    // Marks the picture for a full render and schedules a repaint.
    void RedrawMap();
    bool fullRedrawPending() const { return m_fullRedraw; }

    // Icon libraries the map draws notes from (nullptr: the built-in "Default" library).
    TXemIcon *XemMapIcon() const { return m_xemMapIcon; }
    void setXemMapIcon(TXemIcon *icons) { m_xemMapIcon = icons; }

    // ---- Rendering: pipeline, drawing back ends, 3D view, labels and note icons ------------------
    // (members of the rendering side are declared here)
    // ---- end of rendering ----------------------------------------------------------------------

    // ---- Input: instruments, hit-testing, measuring, selection, blinking, hints ---------------
    // Overlay hooks called by the paint handler: the measure polyline and the hints go onto the
    // overlay buffer (screen pixels); selection frame, handles and rubber band go straight onto
    // the control after the buffer was put on screen.
    void paintMeasureLine(QPainter &overlay);
    void paintHints(QPainter &overlay);
    void paintControlOverlays(QPainter &screen);

    // Blinking: objects of the blink list flash on the blink timer.
    bool isBlinking(int index) const;
    // Applies the blink colours of the current phase to a copy of a record (fires OnBlinkObject).
    void blinkColours(TXemMapObjectMem &copy);
    void StartBlink(const std::vector<int> &indexes, int high);
    void StopBlink();
    void RefreshObject(int index);

    // Picking: fills FoundList with the objects under a world point.
    bool FindObjectsAt(float x, float y);
    int PickObjectAt(float x, float y);
    int HitTestObject(float x, float y, int index, const TXemMapList &list);

    // Input events.
    std::function<void(TKartoid *, bool found)> OnAfterLocate;
    std::function<void(TKartoid *, const QString &text, double lastLength, double totalLength)> OnMeasure;
    std::function<void(int &cursor, bool &active)> OnCursorChange;
    std::function<void(const TXemMapObjectMem &object, TXemMapPen &pen, TXemMapBrush &brush)> OnBlinkObject;
    std::function<void(TKartoid *)> OnChangeInstrument;
    std::function<void(TKartoid *)> OnMouseEnter;
    std::function<void(TKartoid *)> OnMouseLeave;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

public:
    // ---- end of input ----------------------------------------------------------------------------

    // ---- Events --------------------------------------------------------------------------------
    std::function<void(TKartoid *)> OnBeforePostObject;
    std::function<void(TKartoid *)> OnAfterPostObject;
    std::function<void(TKartoid *)> OnAfterAppendObject;
    std::function<void(const TXemMapObjectMem &)> OnBeforeDelete;
    std::function<void(const TXemMapObjectMem &)> OnAfterDelete;
    std::function<void(bool active)> OnUndoAction;
    std::function<void(TKartoid *)> OnBeforeLoad;
    std::function<void(TKartoid *)> OnAfterLoad;
    std::function<void(TKartoid *, int percent)> OnProgress;
    std::function<void(TKartoid *, bool found)> OnAfterFind;
    std::function<void(double &newScale)> OnBeforeChangeScale;
    std::function<void(TKartoid *)> OnChangeScale;

private:
    friend class KartoidLoader;

    bool refusedByLock(const TXemMapObjectMem &rec) const;
    TXemMapObjectMem *bufferTarget() const;
    bool sharedWithStored(const void *block) const;
    void releaseBufferShape();
    void discardBufferPrivateData();
    void decodeAddress(const TXemMapObjectMem &rec, TAdres &out) const;
    void storeBufferAddress();
    void pushChangeToLinkedMaps();
    void receiveFromMain(const TKartoid &main);
    void unlinkFromMain();
    void freeAllObjects();
    void fireProgress();
    void extendExtent(const TXemMapObjectMem &rec);

    // The document in use: our own, or the main map's while linked.
    std::unique_ptr<MapDocument> m_ownDoc;
    MapDocument *m_doc = nullptr;
    TKartoid *m_mainKartoid = nullptr;
    std::vector<TKartoid *> m_linkedMaps;

    TXemMapExtent m_extent;

    TXemMapObjectMem m_buffer;
    TAdres m_bufferAddress;
    TXemMapText m_bufferText;
    TXemMapObjectMem *m_bufferSource = nullptr; // stored record the buffer shares its blocks with
    int m_bufferIndex = 0;
    bool m_bufferValid = false;

    TXemMapPen m_defaultPen{0xFFFFFF, 0, 0.0f, 0};
    TXemMapBrush m_defaultBrush{0, 1};
    TXemMapText m_defaultText;

    bool m_filter = false;
    std::vector<uint16_t> m_filterSet;
    std::vector<uint16_t> m_pickSet;

    TXemMapOptions m_options;
    TInstrument m_instrument = iPick;
    bool m_undoArmed = false;
    std::vector<int> m_undoSteps;

    int m_loadProgress = 0;

    std::vector<int> m_foundList;
    int m_scaleFind = 800;
    float m_viewRect[4] = {0, 0, 0, 0}; // minX, minY, maxX, maxY for PointOutCode
    float m_mouseMapX = 0;
    float m_mouseMapY = 0;

    double m_scale = 100;
    double m_zoomFactor = 1;
    float m_xWind = 0;
    float m_yWind = 0;
    float m_viewWidth = 0;
    float m_viewHeight = 0;
    bool m_fullRedraw = true;

    TXemIcon *m_xemMapIcon = nullptr;

    // ---- Rendering state (private) -------------------------------------------------------------
    // ---- end of rendering state ------------------------------------------------------------------

    // ---- Input state (private) -----------------------------------------------------------------
    // ---- end of input state ----------------------------------------------------------------------
};
