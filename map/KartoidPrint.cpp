// Printing the map on a QPrinter (a system printer or a PDF file): the part of the map on the
// screen or the whole map cut into pages, each page at a scale in paper millimetres per world
// unit, with frame, title, scale bar, scale text and page number; and the layout sketch that shows
// how the whole map falls onto pages.
//
// Spaces: world units for the map; printer pixels for the page (the painter's origin is the
// paper's corner, QPrinter::fullPage); Ppmm printer pixels per millimetre on both axes. A page is
// drawn through a viewport of its own (MapViewport::pageView) by a renderer of its own, so the
// screen's view and draw lists are untouched by printing.

#include "Kartoid.h"

#include "Geometry.h"
#include "MapRenderer.h"
#include "XemMapPrint.h"

#include <QPainter>
#include <QPrinter>

#include <cmath>

namespace {

// Restores a value on every exit path.
template <typename T>
class Restore
{
public:
    Restore(T &ref, T value)
        : m_ref(ref)
        , m_old(ref)
    {
        m_ref = value;
    }
    ~Restore() { m_ref = m_old; }
    Restore(const Restore &) = delete;
    Restore &operator=(const Restore &) = delete;

private:
    T &m_ref;
    T m_old;
};

// Pages a whole-map run may print; a larger grid (an absurd scale) prints nothing.
constexpr double kMaxPages = 10000;

QFont arial(int points)
{
    QFont font(QStringLiteral("Arial Cyr"));
    font.setPointSize(points);
    return font;
}

} // namespace

tXemMapPrinterSettings &TKartoid::PrinterSettings()
{
    return m_printerSettings;
}

QPrinter &TKartoid::Printer()
{
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setFullPage(true);
    }
    return *m_printer;
}

void TKartoid::PrintMap()
{
    m_print.PrintTitle = NameMap();
    if (!m_printerSettings.ShowDialogPrint)
        return;
    TXemMapPrint dialog(m_printerSettings, Printer(), this);
    dialog.setTitleText(m_print.PrintTitle);
    const int result = dialog.exec();
    m_print.PrintTitle = dialog.titleText();
    if (result == QDialog::Accepted)
        PrintPages(Printer(), false);
    else if (result == TXemMapPrint::LayoutResult)
        PrintPages(Printer(), true);
}

void TKartoid::MeasurePrinter(QPrinter &printer)
{
    TXemPrintState &st = m_print;
    const tXemMapPrinterSettings &ps = m_printerSettings;
    printer.setFullPage(true);
    st.PrinterDpiX = printer.logicalDpiX();
    st.PrinterDpiY = printer.logicalDpiY();
    st.Ppmm = float(st.PrinterDpiX / 25.4);
    const double p = st.Ppmm;
    st.MarginLeftPx = roundEven(ps.LeftMargin * p);
    st.MarginRightPx = roundEven(ps.RightMargin * p);
    st.MarginTopPx = roundEven(ps.TopMargin * p);
    st.MarginBottomPx = roundEven(ps.BottomMargin * p);
    st.PageWidth = printer.width();
    st.PageHeight = printer.height();
    const int frame = roundEven(ps.BorderWidth * p * 2);
    st.PrintableWidth = st.PageWidth - st.MarginLeftPx - st.MarginRightPx - frame;
    st.PrintableHeight = st.PageHeight - st.MarginTopPx - st.MarginBottomPx - frame;
}

bool TKartoid::printStep(double &sx, double &sy, double &halfW, double &halfH) const
{
    const TXemPrintState &st = m_print;
    const tXemMapPrinterSettings &ps = m_printerSettings;
    const double p = st.Ppmm;
    if (!(p > 0) || st.PrintableWidth <= 0 || st.PrintableHeight <= 0)
        return false;
    const int mashtab = Mashtab();
    if (ps.MashtabPrint == S_Current) {
        sx = width() * 100.0 / Scale();
        sy = sx * st.PrintableHeight / st.PrintableWidth;
    } else {
        // S_x1 (and S_Custom without a map scale): one world unit prints as one millimetre.
        const double g = ps.MashtabPrint == S_Custom && mashtab != 0 ? double(ps.CustomMashtab) / mashtab : 1.0;
        sx = st.PrintableWidth / p * g;
        sy = g * st.PrintableHeight / p;
    }
    halfW = roundEven(sx / 2);
    halfH = roundEven(sy / 2);
    sx = roundEven(sx);
    sy = roundEven(sy);
    return sx >= 1 && sy >= 1;
}

bool TKartoid::PrintPages(QPrinter &printer, bool layout)
{
    float cx = 0, cy = 0;
    GetCenter(cx, cy);
    const Restore<bool> printing(m_print.Printing, true);
    m_print.PageColumn = m_print.PageRow = 1;
    m_print.PagesPrinted = 0;
    MeasurePrinter(printer);
    const tXemMapPrinterSettings &ps = m_printerSettings;
    double sx = 0, sy = 0, hw = 0, hh = 0;
    if (!printStep(sx, sy, hw, hh))
        return false;

    if (ps.PrintRegion == CurrentEkran) {
        if (layout)
            return false;
        float x1 = float(cx - hw), y1 = float(cy - hh), x2 = float(cx + hw), y2 = float(cy + hh);
        if (ps.MashtabPrint == S_Current) {
            x1 = XWind();
            y1 = YWind();
            x2 = float(XWind() + width() * 100.0 / Scale());
            y2 = float(YWind() + width() * 100.0 / Scale() * m_print.PrintableHeight / m_print.PrintableWidth);
        }
        QPainter canvas;
        if (!canvas.begin(&printer))
            return false;
        RenderPage(canvas, x1, y1, x2, y2);
        m_print.PagesPrinted = 1;
        return canvas.end();
    }

    CalcExtent();
    const TXemMapExtent e = MapExtent();
    const double columns = std::ceil((double(e.MaxX) - e.MinX) / sx), rows = std::ceil((double(e.MaxY) - e.MinY) / sy);
    if (ObjectCount() == 0 || columns * rows > kMaxPages)
        return false;
    if (layout)
        return printLayoutSheet(printer, sx, sy);

    QPainter canvas;
    if (!canvas.begin(&printer))
        return false;
    const bool all = ps.PageX == 0 || ps.PageY == 0;
    for (double y = e.MinY; y < e.MaxY; y += sy) {
        for (double x = e.MinX; x < e.MaxX; x += sx) {
            if (all || (ps.PageX == m_print.PageColumn && ps.PageY == m_print.PageRow)) {
                if (m_print.PagesPrinted > 0)
                    printer.newPage();
                RenderPage(canvas, float(x), float(y), float(x + sx), float(y + sy));
                ++m_print.PagesPrinted;
            }
            ++m_print.PageColumn;
        }
        ++m_print.PageRow;
        m_print.PageColumn = 1;
    }
    return canvas.end();
}

void TKartoid::RenderPage(QPainter &canvas, float x1, float y1, float x2, float y2)
{
    const TXemPrintState &st = m_print;
    const tXemMapPrinterSettings &ps = m_printerSettings;
    const double p = st.Ppmm;
    const double w = std::fabs(double(x2) - x1), h = std::fabs(double(y2) - y1);
    if (!(p > 0) || !(w > 0) || !(h > 0))
        return;
    // Paper millimetres per world unit.
    const double z = std::min(st.PrintableWidth / p / w, st.PrintableHeight / p / h);

    drawPageDecorations(canvas, z);

    const int b = roundEven(ps.BorderWidth * p);
    canvas.save();
    canvas.setClipRect(QRect(QPoint(st.MarginLeftPx + b, st.MarginTopPx + b),
                             QPoint(st.PageWidth - st.MarginRightPx - b - 1, st.PageHeight - st.MarginBottomPx - b - 1)));
    canvas.translate(st.MarginLeftPx, st.MarginTopPx);
    if (ps.PaperTexture.isNull()) {
        canvas.fillRect(QRect(0, 0, st.PageWidth, st.PageHeight), colorFromTColor(ps.PaperColor));
    } else {
        const int tw = ps.PaperTexture.width(), th = ps.PaperTexture.height();
        const int n = std::max(1, roundEven(double(st.PrintableWidth) / tw));
        const int m = std::max(1, roundEven(double(st.PrintableHeight) / th));
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= m; ++j)
                canvas.drawImage(i * tw, j * th, ps.PaperTexture);
    }

    // The page through a viewport of its own: the screen's Scale still decides labels, notes and
    // the 3D view; ZoomFactor is z and OutputFactor the printer's pixels per millimetre.
    const MapViewport page = Viewport().pageView(x1, y1, z, float(p));
    TXemMapOptions options = m_options;
    options.onChanged = nullptr;
    options.setUseGDIPlus(false); // the anti-aliasing back end is never used on paper
    if (!m_printRender)
        m_printRender.reset(new MapRenderer);
    MapRenderer &r = *m_printRender;
    MapRenderSettings settings;
    settings.options = &options;
    settings.events = this;
    settings.icons = m_xemMapIcon;
    settings.filter = m_filter ? &m_filterSet : nullptr;
    settings.background = ps.PaperColor;
    r.setSettings(settings);
    r.grass = QImage();
    r.pointRadius = m_render->pointRadius;
    r.printing = true;
    r.printNumberDom = ps.NumberDom;
    r.conturOnly = ps.ConturOnly;
    r.printPixelSize = ps.PixelSize;
    r.invalidateOptions();
    r.syncOptions(page, st.PrinterDpiY);
    r.collect(*m_doc, page, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), true);
    r.drawLayers(canvas, *m_doc, page);
    r.draw().setCanvas(nullptr);
    canvas.restore();
    m_print.LastPageRect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
}

void TKartoid::drawPageDecorations(QPainter &canvas, double z)
{
    const TXemPrintState &st = m_print;
    const tXemMapPrinterSettings &ps = m_printerSettings;
    const double p = st.Ppmm;
    const int rp = roundEven(p);
    canvas.save();
    canvas.setBackgroundMode(Qt::TransparentMode);
    if (ps.Border) {
        QPen pen(colorFromTColor(ps.BorderColor), std::max(1, roundEven(ps.BorderWidth * p)));
        pen.setJoinStyle(Qt::MiterJoin);
        canvas.setPen(pen);
        canvas.setBrush(Qt::NoBrush);
        canvas.drawRect(QRect(QPoint(st.MarginLeftPx - rp, st.MarginTopPx - rp),
                              QPoint(st.PageWidth + rp - st.MarginRightPx, st.PageHeight + rp - st.MarginBottomPx)));
    }
    if (ps.Title) {
        canvas.setFont(ps.TitleFont);
        canvas.setPen(colorFromTColor(ps.TitleColor));
        const QFontMetrics metrics(ps.TitleFont, canvas.device());
        const int y = st.MarginTopPx - metrics.height() - rp - roundEven(p * ps.BorderWidth);
        if (y > 0)
            canvas.drawText(st.MarginLeftPx, y + metrics.ascent(), st.PrintTitle);
    }
    const int mashtab = Mashtab();
    if (ps.ScaleBar && mashtab != 0)
        drawScaleBar(canvas, z);
    if (ps.Mashtab && mashtab != 0 && !st.LayoutMode) {
        const QString text = QStringLiteral("1:%1").arg(qint64(std::llround(mashtab / z / 100)) * 100);
        canvas.setFont(ps.MashtabFont);
        canvas.setPen(colorFromTColor(ps.MashtabColor));
        const QFontMetrics metrics(ps.MashtabFont, canvas.device());
        const int y = st.PageHeight - st.MarginBottomPx + roundEven(11 * p);
        if (y + metrics.height() <= st.PageHeight)
            canvas.drawText((st.PageWidth - metrics.horizontalAdvance(text)) / 2, y + metrics.ascent(), text);
    }
    if (ps.PrintRegion == AllMap && !st.LayoutMode) {
        const QString text = QStringLiteral("%1:%2").arg(st.PageColumn).arg(st.PageRow);
        const QFont font = arial(8);
        canvas.setFont(font);
        canvas.setPen(Qt::black);
        const QFontMetrics metrics(font, canvas.device());
        const int y = st.PageHeight + roundEven(p * 11) - st.MarginBottomPx;
        if (y + metrics.height() <= st.PageHeight)
            canvas.drawText(st.PageWidth - st.MarginRightPx - metrics.horizontalAdvance(text), y + metrics.ascent(), text);
    }
    canvas.restore();
}

void TKartoid::drawScaleBar(QPainter &canvas, double z)
{
    const TXemPrintState &st = m_print;
    const double p = st.Ppmm;
    const int cellW = roundEven(10 * p), cellH = roundEven(2 * p);
    const int x0 = st.PageWidth + roundEven(p) - st.MarginRightPx - roundEven(80 * p);
    const int y0 = st.PageHeight + roundEven(p) - st.MarginBottomPx;
    // Metres of the map per 10 mm cell.
    const qint64 metres = std::llround(Mashtab() / 1000.0 * 10 / z);
    canvas.setPen(QPen(Qt::black, std::max(1, roundEven(m_printerSettings.BorderWidth * p))));
    QFont font(m_options.FontSystem());
    font.setPointSize(8);
    canvas.setFont(font);
    const QFontMetrics metrics(font, canvas.device());
    for (int k = 0; k < 8; ++k) {
        const QRect cell(x0 + k * cellW, y0, cellW, cellH);
        const bool even = k % 2 == 0;
        canvas.setBrush(even ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
        canvas.drawRect(cell);
        if (!even)
            continue;
        const int tickBottom = y0 + cellH * 3 / 2;
        canvas.drawLine(cell.left(), y0, cell.left(), tickBottom);
        canvas.drawText(cell.left() + 3, tickBottom + 3 + metrics.ascent(),
                        QString::number(k * metres) + QStringLiteral(" ") + QStringLiteral(" m"));
    }
}

bool TKartoid::printLayoutSheet(QPrinter &printer, double sx, double sy)
{
    const Restore<bool> layout(m_print.LayoutMode, true);
    const Restore<bool> numbers(m_printerSettings.NumberDom, false);
    const TXemPrintState &st = m_print;
    const double p = st.Ppmm;
    QPainter canvas;
    if (!canvas.begin(&printer))
        return false;
    const TXemMapExtent e = MapExtent();
    const double z = st.PrintableWidth / p / sx;
    canvas.setFont(arial(14));
    canvas.setPen(Qt::black);
    const QString heading = QStringLiteral("Макет распечатки карты масштаба 1:%1")
                                .arg(qint64(std::llround(Mashtab() / z / 100)) * 100);
    const QFontMetrics metrics(canvas.font(), canvas.device());
    canvas.drawText((st.PageWidth - metrics.horizontalAdvance(heading)) / 2,
                    st.PageHeight + roundEven(p * 7) - st.MarginBottomPx + metrics.ascent(), heading);

    RenderPage(canvas, e.MinX, e.MinY, e.MaxX, e.MaxY);
    m_print.PagesPrinted = 1;

    // The page grid over the whole-map picture.
    const double ew = double(e.MaxX) - e.MinX, eh = double(e.MaxY) - e.MinY;
    const double zz = std::min(st.PrintableWidth / p / ew, st.PrintableHeight / p / eh);
    const int b = roundEven(m_printerSettings.BorderWidth * p);
    canvas.save();
    canvas.setClipRect(QRect(QPoint(st.MarginLeftPx + b, st.MarginTopPx + b),
                             QPoint(st.PageWidth - st.MarginRightPx - b - 1, st.PageHeight - st.MarginBottomPx - b - 1)));
    canvas.translate(st.MarginLeftPx, st.MarginTopPx);
    const int penWidth = std::max(1, roundEven(p * 0.17));
    const QFont numberFont = arial(9);
    const QFontMetrics numberMetrics(numberFont, canvas.device());
    int row = 1;
    for (double y = e.MinY; y < e.MaxY; y += sy, ++row) {
        int column = 1;
        for (double x = e.MinX; x < e.MaxX; x += sx, ++column) {
            const QRectF cell((x - e.MinX) * zz * p, (y - e.MinY) * zz * p, sx * zz * p, sy * zz * p);
            canvas.setPen(QPen(Qt::black, penWidth));
            canvas.setBrush(Qt::NoBrush);
            canvas.drawRect(cell);
            const int number = row == 1 ? column : column == 1 ? row : 0;
            if (number == 0)
                continue;
            const QString text = QString::number(number);
            const QRect box(int(cell.left()) + penWidth, int(cell.top()) + penWidth, numberMetrics.horizontalAdvance(text),
                            numberMetrics.height());
            canvas.fillRect(box, Qt::white);
            canvas.setFont(numberFont);
            canvas.drawText(box.left(), box.top() + numberMetrics.ascent(), text);
        }
    }
    canvas.restore();
    return canvas.end();
}
