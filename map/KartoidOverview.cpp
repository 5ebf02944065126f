// The overview of the map control: the picture of the whole map rendered for the linked
// TSmallPreView, the main view's frame drawn over it, and moving the main view from it.
//
// The overview's viewport is fitted around the map's extent: m = the smaller of
// 100 / (extent width / overview width) and 100 / (extent height / overview height) is its scale,
// and its window is centred on the extent (MapViewport::fitted).

#include "Kartoid.h"

#include "Geometry.h"
#include "MapRenderer.h"
#include "SmallPreView.h"

#include <QPainter>

#include <algorithm>
#include <limits>

namespace {

// Narrowest line the overview draws, in overview pixels.
constexpr float kOverviewLineMin = 0.25f;

// Every category: the overview asks its own OnFilteredObject about every object.
const CategorySet &allCategories()
{
    static const CategorySet all;
    return all;
}

} // namespace

TSmallPreView *TKartoid::SmallView() const
{
    return m_smallView;
}

void TKartoid::setSmallView(TSmallPreView *view)
{
    if (view == m_smallView)
        return;
    if (view && view->m_kartoid && view->m_kartoid != this) {
        showErrorMessage(QStringLiteral("Ошибка! С компонентом ") + view->objectName()
                         + QStringLiteral(" уже связан другой компонент Kartoid"));
        return;
    }
    if (m_smallView)
        m_smallView->m_kartoid = nullptr;
    m_smallView = view;
    m_smallPicture = QImage();
    if (!view)
        return;
    view->m_kartoid = this;
    PaintSmallView();
    UpdateSmallView();
}

bool TKartoid::overviewViewport(MapViewport &out) const
{
    const TXemMapExtent &e = m_doc->Extent;
    if (!m_smallView || ObjectCount() == 0 || !(e.MaxX > e.MinX) || !(e.MaxY > e.MinY))
        return false;
    out = MapViewport::fitted(e.MinX, e.MinY, e.MaxX, e.MaxY, m_smallView->size());
    return true;
}

void TKartoid::PaintSmallView()
{
    MapViewport view;
    if (!overviewViewport(view))
        return;
    // The overview draws the whole map plainly: no filter but the overview's own, no labels, no
    // note icons, no 3D view, no vertices, no line styles of the application, no extra drawing.
    TXemMapOptions options = m_options;
    options.onChanged = nullptr;
    if (m_smallView->ObjectView() > 0)
        options.setObjectView(m_smallView->ObjectView());
    options.setmpNumberDom(false);
    // Notes keep their pixel size at any scale: full-size icons (the guide's markers, logos and
    // notes, pictograms) would cover the overview's small picture of the city.
    options.setMinScaleIcon(std::numeric_limits<double>::max());
    // The whole map is small there: roads are a fraction of a pixel wide. The main ones (a
    // quarter of a pixel and more) are still drawn, one pixel wide, so that the overview shows
    // the city's roads and not only its grounds.
    options.setmpLineWidthMin(std::min(options.mpLineWidthMin(), kOverviewLineMin));
    options.setView3D(false);
    options.setShowPointsObject(false);
    MapRenderEvents events = *this;
    events.OnPaintPolyLineEvent = nullptr;
    events.OnBeforeRisovan = nullptr;
    events.OnPaintBackground = nullptr;
    events.OnAfterRisovan = nullptr;
    events.OnFilteredObject = m_smallView->OnFilteredObject;

    if (!m_overviewRender)
        m_overviewRender.reset(new MapRenderer);
    MapRenderer &r = *m_overviewRender;
    MapRenderSettings settings;
    settings.options = &options;
    settings.events = &events;
    settings.icons = m_xemMapIcon;
    settings.filter = events.OnFilteredObject ? &allCategories() : nullptr;
    settings.background = m_backgroundColor;
    r.setSettings(settings);
    r.grass = m_render->grass;
    r.pointRadius = m_render->pointRadius;
    r.invalidateOptions();
    r.syncOptions(view, logicalDpiY());

    const QSize size(std::max(view.width(), 1), std::max(view.height(), 1));
    if (m_smallPicture.size() != size)
        m_smallPicture = QImage(size, QImage::Format_RGB32);
    QPainter canvas(&m_smallPicture);
    r.render(canvas, m_smallPicture.rect(), *m_doc, view);
    r.draw().setCanvas(nullptr);
}

void TKartoid::UpdateSmallView()
{
    MapViewport overview;
    if (!overviewViewport(overview) || m_smallView->width() < 1 || m_smallView->height() < 1)
        return;
    if (m_smallPicture.size() != m_smallView->size())
        PaintSmallView();
    // The main view's rectangle in overview pixels.
    const double f = overview.zoomFactor();
    const float ox = overview.xWind(), oy = overview.yWind();
    const double unit = 100.0 / Scale();
    const int left = roundEven(roundEven(XWind() - ox) * f);
    const int right = roundEven(f * roundEven(XWind() + width() * unit - ox));
    const int top = roundEven(roundEven(YWind() - oy) * f);
    const int bottom = roundEven(f * roundEven(YWind() + height() * unit - oy));

    QImage &picture = m_smallView->Picture();
    picture = m_smallPicture.copy();
    QPainter p(&picture);
    const QColor colour = colorFromTColor(m_smallView->Color());
    const int w = picture.width(), h = picture.height();
    const int cx = (left + right) / 2, cy = (top + bottom) / 2;
    // A dotted cross through the frame's centre, with a black copy one pixel right and below.
    QPen dotted(Qt::black, 1, Qt::DotLine);
    p.setPen(dotted);
    p.drawLine(0, cy + 1, w, cy + 1);
    p.drawLine(cx + 1, 0, cx + 1, h);
    dotted.setColor(colour);
    p.setPen(dotted);
    p.drawLine(0, cy, w, cy);
    p.drawLine(cx, 0, cx, h);
    // The frame three times: black 5 and 4 pixels wide, then the overview's colour 3 wide.
    p.setBrush(Qt::NoBrush);
    const QRect frame(QPoint(left, top), QPoint(right, bottom));
    for (const auto &[c, width] : {std::pair{QColor(Qt::black), 5}, std::pair{QColor(Qt::black), 4}, std::pair{colour, 3}}) {
        p.setPen(QPen(c, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.drawRect(frame);
    }
    p.end();
    m_smallView->update();
}

void TKartoid::OverviewGoto(int y, int x)
{
    MapViewport overview;
    if (!overviewViewport(overview))
        return;
    // Overview pixels -> world: x * 100 / m + origin.
    const double unit = 100.0 / overview.scale();
    const float wx = float(x * unit + overview.xWind());
    const float wy = float(y * unit + overview.yWind());
    CentreAt(Scale(), wy, wx);
}

const QImage &TKartoid::SmallViewPicture() const
{
    return m_smallPicture;
}
