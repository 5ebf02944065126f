#pragma once
// TKartoid: the map control. It carries the whole city map in memory (object list, header,
// street and town dictionaries, spatial index), the edit buffer through which every object is
// created, changed and deleted, the loader of map streams, the object queries, and the view.
//
// The class is the facade over parts that work without it:
//   MapModel       the objects, header, dictionaries, extent, index, queries and streams
//   MapViewport    the view (scale, window, output factor) and every coordinate conversion
//   MapRenderer    drawing a model through a viewport onto any painter
//   MapHitTest     which objects lie under a point
// and carries itself, across files by concern:
//   KartoidModel.cpp   edit buffer, object operations, bitsets, linked maps
//   KartoidStream.cpp  loading a map into the model, progress and the object check
//   KartoidQuery.cpp   queries that fill FoundList, showing objects, the view rectangle
//   KartoidView.cpp    moving the view (scale, centre, fit, scroll, fly)
//   KartoidRender.cpp  the back buffer, paint and the render settings
//   KartoidOverview.cpp  the overview picture and moving the view from it (TSmallPreView)
//   KartoidPrint.cpp   printing pages and the layout sketch (TXemMapPrint is its dialog)
//   Kartoid{Input,Selection,Blink}.cpp  instruments, selection, blinking, hints
//
// Coordinate spaces: see MapViewport.h. Scale is a percentage: 100 = one world unit per pixel.

#include "Building3D.h"
#include "CategorySet.h"
#include "DrawObject.h"
#include "MapModel.h"
#include "MapRenderEvents.h"
#include "MapTypes.h"
#include "MapViewport.h"
#include "MyImage.h"
#include "XemDictionary.h"
#include "XemMapIndex.h"
#include "XemMapOptions.h"
#include "XemMapPrinterSettings.h"

#include <QRectF>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace xem {
struct InflateResult;
}

class TXemIcon;
class TSmallPreView;
class MapRenderer;
class MapHitTest;
class BandRenderer;
class QPainter;
class QPrinter;

// The print state of a map control: true only during a run, measured from the printer at its
// start (printer pixels; Ppmm printer pixels per millimetre, used for both axes).
struct TXemPrintState {
    bool Printing = false;
    bool LayoutMode = false; // the layout sketch is printed (no scale text)
    int PrinterDpiX = 0;
    int PrinterDpiY = 0;
    float Ppmm = 0;
    int MarginLeftPx = 0, MarginRightPx = 0, MarginTopPx = 0, MarginBottomPx = 0;
    int PageWidth = 0, PageHeight = 0; // the whole sheet
    int PrintableWidth = 0, PrintableHeight = 0;
    int PageColumn = 1, PageRow = 1; // 1-based number of the page being printed
    QString PrintTitle;
    int PagesPrinted = 0;  // by the last run
    QRectF LastPageRect;   // world rectangle of the last page printed
    QString Failure;       // why the last run printed nothing, for the user; empty after a run that printed
};

// One cell of the page grid of a whole-map print: 1-based column and row, its world rectangle,
// and whether nothing of the map is drawn on it (such a sheet is not printed).
struct TXemPrintSheet {
    int Column = 1;
    int Row = 1;
    QRectF World;
    bool Blank = false;
};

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

class TKartoid : public QWidget, public TMyImage, public MapRenderEvents
{
    Q_OBJECT

public:
    explicit TKartoid(QWidget *parent = nullptr);
    ~TKartoid() override;

    // ---- Error boxes -------------------------------------------------------------------------
    // The engine's few error boxes ("Ошибка"), shown through the program's message hook.
    static void showErrorMessage(const QString &text);

    // ---- Model -------------------------------------------------------------------------------
    // The model shown (our own, or the main map's while linked).
    MapModel &Model() { return *m_doc; }
    const MapModel &Model() const { return *m_doc; }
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
    const TXemMapExtent &MapExtent() const { return m_doc->Extent; }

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
    static constexpr int MaxCategory = CategorySet::MaxCategory;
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
    void setInstrument(TInstrument instrument) { changeInstrument(instrument); }

    // Undo: the editing instruments arm a step before an append; the guide keeps none.
    void ArmUndoAppend() { m_undoArmed = true; }
    int UndoCount() const { return int(m_undoSteps.size()); }
    void DropUndo();

    // ---- Loading -----------------------------------------------------------------------------
    // Replaces the model by the map stream in `stream` (from its first byte). `limit` >= 1 caps
    // the number of top-level objects read from a version-14 stream.
    void LoadFromStream(const QByteArray &stream, bool check = false, int limit = 0);
    // Inflates a raw-deflate blob and loads it. False when the blob could not be inflated or the
    // stream in it has no readable header (the model is then empty).
    bool LoadFromBlob(const QByteArray &blob);
    // The same for a blob inflated beforehand (on another thread, say).
    bool LoadFromInflated(const xem::InflateResult &inflated);
    // What the last LoadFromStream found in its stream.
    struct LoadReport
    {
        bool headerRead = false; // a known version and a complete header
        int objectsDamaged = 0; // objects (members included) dropped as damaged
        bool truncated = false; // the stream ended before its declared contents
    };
    LoadReport LastLoadReport() const { return m_lastLoad; }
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
    int FindStreet(const QString &name) const { return m_doc->FindStreet(name); }
    int FindTown(const QString &name) const { return m_doc->FindTown(name); }
    int FindStreetByWords(const QString &name) const { return m_doc->FindStreetByWords(name); }
    int FindTownByWords(const QString &name) const { return m_doc->FindTownByWords(name); }
    QString StreetName(int id) const { return m_doc->StreetName(id); }
    QString TownName(int id) const { return m_doc->TownName(id); }
    // (name, id) pairs in dictionary order, for combo boxes.
    std::vector<std::pair<QString, int>> GetStreets() const { return m_doc->StreetDict.pairs(); }
    std::vector<std::pair<QString, int>> GetTowns() const { return m_doc->TownDict.pairs(); }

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
    // The screen view (its size follows the control's).
    const MapViewport &Viewport() const
    {
        m_view.setSize(QSize(width(), height()));
        return m_view;
    }
    double Scale() const { return m_view.scale(); }
    void setScale(double scale);
    float XWind() const { return m_view.xWind(); }
    float YWind() const { return m_view.yWind(); }
    void setXWind(float x);
    void setYWind(float y);
    float ViewWidth() const { return m_viewWidth; }
    float ViewHeight() const { return m_viewHeight; }
    double ZoomFactor() const { return m_view.zoomFactor(); }
    void GetCenter(float &x, float &y);
    void ShowRect(float x1, float y1, float x2, float y2);
    // Marks the picture for a full render and schedules a repaint.
    void RedrawMap();
    bool fullRedrawPending() const { return m_fullRedraw; }
    // Threads a render may draw on (1: the interface thread alone); by default one per core.
    void setRenderThreads(int threads);
    int RenderThreads() const;
    // Threads the last render drew on (1 when its hooks or its size kept it on one).
    int LastRenderThreads() const { return m_lastRenderThreads; }
    // The per-object drawing hooks (OnPaintObject, OnPaintPolyLineEvent, OnPaintAddress,
    // OnHeightObject, OnBlinkObject) only read, so several drawing threads may call them at
    // once; without this a render that has them draws on one thread.
    void setConcurrentHooks(bool concurrent);
    bool ConcurrentHooks() const { return m_concurrentHooks; }

    // ---- Printing -----------------------------------------------------------------------------
    tXemMapPrinterSettings &PrinterSettings();
    const TXemPrintState &PrintState() const { return m_print; }
    // The title printed above the frame (PrintMap sets it from NameMap and the dialog).
    void setPrintTitle(const QString &title) { m_print.PrintTitle = title; }
    // The print dialog, then pages or the layout sketch on Printer(). A run that cannot start
    // says why in a message box and leaves Printer() usable for the next one.
    void PrintMap();
    // The printer PrintMap prints on (the system's default printer until the dialog changes it;
    // the PDF writer when the system has no printer).
    QPrinter &Printer();
    // Prints the screen or the whole map in pages (layout: the layout sketch of the whole map).
    // False when nothing could be printed (PrintState().Failure says why). The screen view is
    // unchanged. A whole-map run leaves out the sheets with nothing of the map on them.
    bool PrintPages(QPrinter &printer, bool layout);
    void MeasurePrinter(QPrinter &printer);
    // One page: decorations, then the world rectangle fitted into the printable area.
    void RenderPage(QPainter &canvas, float x1, float y1, float x2, float y2);
    // The page grid of a whole-map run with the current settings on `printer`, in rows; empty
    // when the map is empty or the grid too large (PrintState().Failure says why).
    std::vector<TXemPrintSheet> PrintSheets(QPrinter &printer);
    // How many sheets a run prints with the current settings (-1: none can be printed).
    int SheetCount(QPrinter &printer);
    // The scale number N (1:N) at which the whole map prints on at most `sheets` sheets, rounded
    // up to a round number; 0 when the map has no extent or no scale of its own.
    int FitMashtab(QPrinter &printer, int sheets);
    // Draws a small picture of what a run prints into `area` of `canvas`: the part of the map a
    // page holds, or for the whole map the map with its page grid (the print dialog's sketch).
    void DrawPrintPreview(QPainter &canvas, const QRectF &area, QPrinter &printer);
    // The screen scale whose picture matches a page at z paper millimetres per world unit: what
    // a page shows (categories, house numbers, notes, 3D) is decided as the screen decides at
    // that scale. "Как на экране" keeps the screen's own scale.
    double PrintDecisionScale(double z) const;
    // The categories drawn at a scale other than the screen's (a printed page): the handler
    // changes `filter` (a copy of the control's) as it would set the control's own for `scale`.
    std::function<void(double scale, CategorySet &filter)> OnFilterForScale;
    // Questions a print run asks, replaceable for tests: the PDF file to write when the printer
    // is the PDF writer without a file ("" cancels), and whether to print `sheets` sheets.
    struct PrintQuestions {
        std::function<QString(QWidget *parent, const QString &suggested)> pdfFile;
        std::function<bool(QWidget *parent, int sheets)> confirmSheets;
    };
    static void setPrintQuestions(PrintQuestions questions);
    static const PrintQuestions &printQuestions();
    // Sheets above which a whole-map run asks before printing.
    static constexpr int FewSheets = 4;

    // ---- Overview -----------------------------------------------------------------------------
    // The overview this map renders for. Linking one that is linked to another map shows an
    // error and keeps the old link.
    TSmallPreView *SmallView() const;
    void setSmallView(TSmallPreView *view);
    // Renders the picture of the whole map for the overview (with a linked overview and a map).
    void PaintSmallView();
    // Copies the overview picture into the overview and draws the main view's frame on it.
    void UpdateSmallView();
    // Centres the main view, at its scale, on the world point under an overview pixel.
    void OverviewGoto(int y, int x);
    // The rendered overview picture (overview pixels).
    const QImage &SmallViewPicture() const;

    // Icon libraries the map draws notes from (nullptr: the built-in "Default" library).
    TXemIcon *XemMapIcon() const { return m_xemMapIcon; }
    void setXemMapIcon(TXemIcon *icons) { m_xemMapIcon = icons; }

    // ---- Rendering: pipeline, drawing back ends, 3D view, labels and note icons ------------------
    // Spaces: world units (float) for the map; device pixels for the back buffer, the overlay
    // buffer and the screen (the same pixels while OutputFactor is 1, printer pixels otherwise).

    // World -> device pixels, fractional: ((x - XWind) * k, (y - YWind) * k), k = ZoomFactor *
    // OutputFactor in single precision.
    void MapToScreen(float &x, float &y) const;
    // Screen pixels -> world (OutputFactor not applied).
    void ScreenToMap(float &x, float &y) const;
    // Polyline conversion world -> device pixels into `out` (room for `count` points). The
    // simplifying flavour drops points within one pixel of the last kept one (only for more
    // than 10 points); the plain flavour keeps every point. Both return the number of points
    // written, or -1 when a coordinate cannot be turned into a pixel (not finite, or beyond the
    // integer range), which the renderer treats as an object it cannot draw.
    int PolylineToScreen(int count, const TXemPoint *points, QPoint *out) const;
    int PolylineToScreenPlain(int count, const TXemPoint *points, QPoint *out) const;
    // The shared point buffer (slot 0 reserved; objects are converted into slots 1 onward).
    static constexpr int PointBufferSize = 100000;
    QPoint *PointBuffer();
    // Extra multiplier for the output device; 1 on the screen (each screen render resets it).
    float OutputFactor() const { return m_view.outputFactor(); }
    void setOutputFactor(float factor) { m_view.setOutputFactor(factor); }

    void CentreAt(double scale, float y, float x);
    // Direction 0 left, 1 up, 2 right, 3 down, 4 up-left, 5 up-right, 6 down-right, 7 down-left;
    // steps in pixels. Shifts the back buffer and renders the uncovered strips; no repaint.
    void ScrollMap(int direction, int dx, int dy);
    void FlyTo(double steps, double targetScale, float y, float x);
    // Frames shown by the last FlyTo.
    int FlyFrames() const { return m_flyFrames; }

    // Painting suspended (nothing is rendered, the screen is not updated) until UnlockPaint,
    // which redraws.
    void LockPaint();
    void UnlockPaint();
    bool PaintEnabled() const { return m_paintEnabled; }

    int32_t BackgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(int32_t color);
    // Background picture tiled under the map while the Texture option is on.
    const QImage &Grass() const;
    void setGrass(const QImage &picture);
    // Radius of the marks of pixel objects in world units (0: one dot of the pen width).
    float PointRadius() const;
    void setPointRadius(float radius);

    // The rendered map (the control's own picture) and the bitmap the paint composes on it.
    QImage &BackBuffer() { return Picture(); }
    const QImage &OverlayBuffer() const;
    void RedrawRegions(const QRect *rects, int high);
    void RedrawRect(const QRect &rect);
    // Sets FullRedraw and schedules a paint, which renders (the cheap form of "redraw later").
    void markFullRedraw();
    bool isRendering() const;
    // Fills DrawLists / BuildingLists (list = layer + 64) with the objects to draw for a world
    // rectangle.
    void CollectVisibleObjects(float minX, float minY, float maxX, float maxY, bool clearLists);
    const std::vector<int> &DrawLists(int list) const;
    const std::vector<int> &BuildingLists(int list) const;
    // Draws one object (pass 0 or 1) onto `canvas` with the current view. Returns false for an
    // object whose data cannot be drawn (missing or short shape data, coordinates that do not
    // convert to pixels); CheckObjects removes such objects. Nothing is thrown.
    bool DrawMapObject(const TXemMapObjectMem &object, QPainter &canvas, int pass);
    TDrawObject &DrawObject();
    // Screen rectangle to redraw when one object changed (box + SizeRect + 8, widened for its label).
    QRect objectRefreshRect(int index);

    // 3D view.
    bool view3DActive() const; // View3D on and Scale >= MinScale3D
    const TDepthLine &DepthLine() const;
    // Roof and walls of a raised polygon in device pixels for the current view; false (flat) when
    // the 3D view is off, the object is not a raised polygon or has more than 500 points.
    bool buildingGeometry(const TXemMapObjectMem &object, TBuilding3D &out);

    // Address labels: the label text ("12", "12/3") and its anchor in world units.
    static QString addressLabelText(const TXemMapObjectMem &object);
    void labelAnchor(const TXemMapObjectMem &object, float &x, float &y) const;

    // Trial-renders every object, logs those that cannot be drawn to "errors.log" in the current
    // folder and removes them. Returns how many were removed.
    int CheckObjects();

    // Render events: the MapRenderEvents hooks (OnBeforeRisovan ... OnAfterRisovan), and:
    std::function<void(QImage &overlay)> OnBeforePaint;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool focusNextPrevChild(bool next) override;

public:
    // ---- end of rendering ----------------------------------------------------------------------

    // ---- Input: instruments, hit-testing, measuring, selection, blinking, hints ---------------
    // Pixels here are the control's screen pixels; world points are in world units.

    // The full behaviour of setting the Instrument property: leaving iMeasure clears the measure
    // polyline, leaving a region instrument clears its outline, the rubber band is forgotten, the
    // cursor becomes the instrument's, OnChangeInstrument fires.
    void changeInstrument(TInstrument instrument);

    // Overlay hooks called by the paint handler: the measure polyline and the hints go onto the
    // overlay buffer; selection frame, handles, region outline and rubber band go straight onto
    // the control after the buffer was put on screen.
    void paintMeasureLine(QPainter &overlay);
    void paintHints(QPainter &overlay);
    void paintControlOverlays(QPainter &screen);

    // Edge scrolling: the zone code (1000..1007, = its cursor) under a pixel sets ScrollDirection
    // (0..7, -1 outside every zone) and the cursor; true inside a zone.
    bool UpdateScrollZone(int x, int y);
    // Scrolls towards ScrollDirection while the pressing button is held and the pointer stays
    // in a zone, waiting DelayScroll ms between steps with the event loop running. True if it
    // scrolled.
    bool AutoScroll();
    int ScrollDirection() const;
    // True while a middle-button pan runs.
    bool Panning() const;
    // Last pointer position in pixels.
    QPoint MousePos() const;
    // True while an input operation that runs the event loop (edge scroll, pan) is in progress.
    bool IsDrawing() const;

    // Measuring: world points of the measure polyline (the last one follows the pointer).
    const std::vector<TXemPoint> &MeasurePoints() const;
    void ClearMeasure();
    // "L= " and the length formatted "#0.0 м"; the label of a vertex hint ("#0 м" below
    // 1000 m, "#0.00 км" from 1000 m on). Lengths in metres; the units are written in Russian.
    static QString measureText(double metres);
    static QString measureHintText(double metres);

    // Picking: fills FoundList with the objects under a world point, nearest (drawn last) last.
    bool FindObjectsAt(float x, float y);
    int PickObjectAt(float x, float y);
    // `index` when the object list[index] lies under the world point, else -1.
    int HitTestObject(float x, float y, int index, const TXemMapList &list);

    // Selection: the selected flag (the edit buffer holds the selected object) and the multiple
    // selection (object indexes).
    bool SelectedObject() const;
    void setSelectedObject(bool selected);
    const std::vector<int> &SelectedList() const;
    void setSelectedList(const std::vector<int> &indexes);
    void ClearSelection();
    // 0 resize and move, 1 node editing, 2 rotation; setting it repaints.
    int TypeOperand() const;
    void setTypeOperand(int mode);
    // Sets the handle cursor under a pixel; false (and nothing set) when no handle is there.
    bool UpdateHandleCursor(int x, int y);
    // Selection frame and handles, drawn onto the control.
    void PaintSelection(QPainter &screen);
    // The object menu of a selected object (items named and captioned as the engine names
    // them); the caller owns it.
    class QMenu *CreateObjectMenu(QWidget *parent);

    // Blinking: objects of the blink list flash on the blink timer.
    const std::vector<int> &BlinkList() const;
    // True in the "on" phase, in which blinking objects are drawn with the blink colours.
    bool BlinkPhase() const;
    // True when the object at `index` is in the blink list and the phase is "on": the renderer
    // then draws a copy of it through blinkColours (and without OnPaintObject).
    bool isBlinking(int index) const;
    // Applies the "on" phase colours to a copy of a record (MapRenderEvents::blinkColours);
    // leaves the copy alone in the "off" phase.
    void blinkColours(TXemMapObjectMem &copy);
    void StartBlink(const std::vector<int> &indexes, int high);
    void StopBlink();
    // One tick of the blink timer.
    void BlinkTimer();
    int TimerInterval() const; // milliseconds
    void setTimerInterval(int milliseconds);
    // Redraws the screen rectangle of one object when it is in view.
    void RefreshObject(int index);

    // Hints drawn over the map.
    class TXemHint &MapHint();

    // The cursor number last chosen (after OnCursorChange); see MapCursors.
    int CurrentCursor() const;

    // Input events. The inherited mouse events fire from the control's own handlers: OnMouseDown
    // before the instrument handles a press, OnMouseMove and OnMouseUp after it handled the move
    // or release; OnMouseWheel first (a handler sets `handled` to keep the event).
    std::function<void(TKartoid *, bool found)> OnAfterLocate;
    // text may be changed by the handler; lengths in metres.
    std::function<void(TKartoid *, QString &text, double segment, double total)> OnMeasure;
    // active: the control chose a cursor of its own (false: the default cursor).
    std::function<void(int &cursor, bool &active)> OnCursorChange;
    std::function<void(TKartoid *)> OnChangeInstrument;
    std::function<void(TKartoid *)> OnMouseEnter;
    std::function<void(TKartoid *)> OnMouseLeave;
    std::function<void(TKartoid *, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)> OnMouseDown;
    std::function<void(TKartoid *, Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y)> OnMouseMove;
    std::function<void(TKartoid *, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)> OnMouseUp;
    std::function<void(TKartoid *, Qt::KeyboardModifiers shift, int delta, QPoint pos, bool &handled)> OnMouseWheel;
    std::function<void(TKartoid *)> OnDblClick;
    // key may be set to 0 by the handler to keep the control from acting on it.
    std::function<void(TKartoid *, int &key, Qt::KeyboardModifiers shift)> OnKeyDown;
    // Before and after an edge scroll.
    std::function<void(TKartoid *)> OnBeforeScroll;
    std::function<void(TKartoid *)> OnAfterScroll;
    // Region instruments: the outline (world points) before the selection is made from it, and
    // after it was made (SelectedList holds the objects inside).
    std::function<void(TKartoid *, const std::vector<TXemPoint> &outline)> OnRegion;
    std::function<void(TKartoid *)> OnAfterRegion;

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
    void decodeAddress(const TXemMapObjectMem &rec, TAdres &out) const { out = m_doc->decodeAddress(rec); }
    TXemTextFaces textFaces() const { return {m_options.FontSystem(), m_options.FontSystem1()}; }
    void storeBufferAddress();
    void pushChangeToLinkedMaps();
    void receiveFromMain(const TKartoid &main);
    void unlinkFromMain();
    void freeAllObjects();
    void fireProgress();

    // The model in use: our own, or the main map's while linked.
    std::unique_ptr<MapModel> m_ownDoc;
    MapModel *m_doc = nullptr;
    TKartoid *m_mainKartoid = nullptr;
    std::vector<TKartoid *> m_linkedMaps;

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
    CategorySet m_filterSet;
    CategorySet m_pickSet;

    TXemMapOptions m_options;
    TInstrument m_instrument = iPick;
    bool m_undoArmed = false;
    std::vector<int> m_undoSteps;

    int m_loadProgress = 0;
    LoadReport m_lastLoad;

    std::vector<int> m_foundList;
    int m_scaleFind = 800;
    float m_viewRect[4] = {0, 0, 0, 0}; // minX, minY, maxX, maxY for PointOutCode
    float m_mouseMapX = 0;
    float m_mouseMapY = 0;

    // The screen view; its size is brought up to the control's wherever it is read.
    mutable MapViewport m_view;
    float m_viewWidth = 0;
    float m_viewHeight = 0;
    bool m_fullRedraw = true;

    TXemIcon *m_xemMapIcon = nullptr;

    // ---- Rendering state (private) -------------------------------------------------------------
    struct RendererDeleter {
        void operator()(MapRenderer *renderer) const;
    };
    struct HitTestDeleter {
        void operator()(MapHitTest *hitTest) const;
    };
    struct BandsDeleter {
        void operator()(BandRenderer *bands) const;
    };
    static MapRenderer *createRenderer(TKartoid *map);
    static MapHitTest *createHitTest();
    static BandRenderer *createBands();
    // Brings the renderer's settings and options up to date with the control.
    void syncOptions();
    // The render settings of the screen.
    void applyRenderSettings();
    bool renderTo(const QRect *rects, int count);
    void shiftBackBuffer(int dx, int dy);

    bool m_paintEnabled = true;
    bool m_rendering = false; // a render runs; nested renders are ignored
    bool m_painting = false;  // the paint handler runs; nested paints are ignored
    int32_t m_backgroundColor = 32768;
    int m_flyFrames = 0;
    QImage m_overlay;
    // The renderer of the screen (draw lists, point buffer, back end, caches); created with the control.
    std::unique_ptr<MapRenderer, RendererDeleter> m_render{createRenderer(this)};
    std::unique_ptr<MapHitTest, HitTestDeleter> m_hitTest{createHitTest()};
    // Draws the layers of the screen's renders on every core.
    std::unique_ptr<BandRenderer, BandsDeleter> m_bands{createBands()};
    int m_lastRenderThreads = 0;
    bool m_concurrentHooks = false;
    // ---- end of rendering state ------------------------------------------------------------------

    // ---- Input state (private) -----------------------------------------------------------------
    struct InputState;
    struct InputStateDeleter {
        void operator()(InputState *state) const;
    };
    static InputState *createInputState(TKartoid *map);
    void setMapCursor(int number);
    int instrumentCursor() const;
    bool inBorderMargins(QPoint p) const;
    int handleAt(int x, int y);
    void dragHandle(QPoint p);
    // Runs the event loop for that long (edge scroll and pan wait between their steps).
    void waitProcessingEvents(int milliseconds);
    void runPan(QPoint anchor);
    void pressInstrument(QMouseEvent *event);
    void moveInstrument(QMouseEvent *event);
    void releaseInstrument(QMouseEvent *event);
    void pickPress(QMouseEvent *event);
    void linzaZoom(float x, float y, bool zoomIn);
    void dragMove(QPoint p);
    void measureChanged();
    void endAction();
    void finishDrawing();
    void finishRegion();
    // Printing (KartoidPrint.cpp).
    bool printStep(double &sx, double &sy, double &halfW, double &halfH) const;
    void drawPageDecorations(QPainter &canvas, double z);
    void drawScaleBar(QPainter &canvas, double z);
    bool printLayoutSheet(QPrinter &printer, double sx, double sy);
    // The world rectangle of a screen run (CurrentEkran) around the view centre, after
    // MeasurePrinter and printStep (half sizes hw, hh).
    QRectF screenPageRect(float cx, float cy, double hw, double hh) const;
    // Draws the map of the world rectangle as printed at z paper mm per world unit onto
    // `canvas`, whose origin is the rectangle's top-left corner, at `pixelsPerMm` device pixels
    // per paper mm.
    void drawPrintedMap(QPainter &canvas, const QRectF &world, double z, float pixelsPerMm, int dpi);
    // Starts a print job on `printer`, or notes in Failure why it cannot start.
    bool beginPrint(QPainter &canvas, QPrinter &printer);
    // A new printer like the old one (a printer that failed to start stays unusable).
    void renewPrinter();
    tXemMapPrinterSettings m_printerSettings;
    TXemPrintState m_print;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<MapRenderer, RendererDeleter> m_printRender;
    // The overview's viewport, fitted around the extent; false without an overview or a map.
    bool overviewViewport(MapViewport &out) const;
    TSmallPreView *m_smallView = nullptr;
    QImage m_smallPicture;
    std::unique_ptr<MapRenderer, RendererDeleter> m_overviewRender;
    // Hit-testing with the control's settings.
    MapHitTest &hitTest();
    // The objects drawn in the blink colours now (sorted), or nullptr.
    const std::vector<int> *blinkingIndexes() const;
    // Everything else of the input side (pointer, measure, band, selection, blink timer, hints);
    // created with the control.
    std::unique_ptr<InputState, InputStateDeleter> m_input{createInputState(this)};
    // ---- end of input state ----------------------------------------------------------------------
};
