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

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Restores a value on every exit path.
template <typename T>
class Restore
{
public:
    // The current value is saved while the members are initialised, before the body overwrites it;
    // the other way round the new value would be saved and the old one lost.
    Restore(T &ref, T value)
        : m_ref(ref)
        , m_old(ref)
    {
        m_ref = value;
    }
    // Objects die in reverse order of construction, so two of them on the same value unwind
    // correctly.
    ~Restore() { m_ref = m_old; }
    // A copy would write the old value back a second time, possibly long after the scope that
    // changed it, so copying is barred.
    Restore(const Restore &) = delete;
    Restore &operator=(const Restore &) = delete;

private:
    // A reference, not a copy: the guarded value has to outlive this object.
    T &m_ref;
    T m_old;
};

// Pages a whole-map run may print; a larger grid (an absurd scale) prints nothing.
constexpr double kMaxPages = 10000;
// House numbers on paper, in points (the screen's size grows with its scale).
constexpr int kPaperLabelPoints = 7;
// Pixels of the picture that finds the blank sheets of a whole-map run, at most.
constexpr double kProbePixels = 4.0e6;

// The size is in points, so it becomes pixels through the dpi of the device drawn on; text
// measured for the layout needs metrics made for that same device.
QFont arial(int points)
{
    QFont font(QStringLiteral("Arial Cyr"));
    font.setPointSize(points);
    return font;
}

// "листе" after 1, 21, 31 ...; "листах" otherwise (на N листах).
QString sheetsWord(int n)
{
    // The last digit decides except in the teens: 21 gives 21 % 10 == 1 and 21 % 100 == 21, so
    // "листе"; 11 and 111 both leave 11 after % 100, so "листах".
    return n % 10 == 1 && n % 100 != 11 ? QStringLiteral("листе") : QStringLiteral("листах");
}

QString askPdfFile(QWidget *parent, const QString &suggested)
{
    // A cancelled dialog returns an empty string, which PrintMap takes as "do not print".
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Печать в файл (PDF)"), suggested,
                                        QStringLiteral("Файлы PDF (*.pdf)"));
}

bool confirmSheets(QWidget *parent, int sheets)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Печать"),
                    QStringLiteral("Карта будет напечатана на %1 %2. Печатать?").arg(sheets).arg(sheetsWord(sheets)),
                    QMessageBox::NoButton, parent);
    QPushButton *print = box.addButton(QStringLiteral("Печатать"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Отменить"), QMessageBox::RejectRole);
    box.exec();
    // Comparing with the button itself makes closing the box by Escape or its corner count as a
    // refusal.
    return box.clickedButton() == print;
}

// One set of questions for the whole program, made at the first call and shared by all TKartoid
// objects. The two message box functions above are its starting values.
TKartoid::PrintQuestions &questions()
{
    static TKartoid::PrintQuestions q{askPdfFile, confirmSheets};
    return q;
}

} // namespace

tXemMapPrinterSettings &TKartoid::PrinterSettings()
{
    return m_printerSettings;
}

// The printer is made at the first call and then reused, so the choices made in the dialog last
// from one run to the next. References returned from here die when renewPrinter replaces the
// object.
QPrinter &TKartoid::Printer()
{
    if (!m_printer) {
        // Without a system printer Qt's printer is the PDF writer with no file yet.
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // MeasurePrinter subtracts the margins itself, counted from the paper's corner, hence the
        // full page and not the driver's printable area.
        m_printer->setFullPage(true);
    }
    return *m_printer;
}

void TKartoid::renewPrinter()
{
    // A printer whose job failed to start stays "active" and refuses every change (its output
    // file among them), so the next run gets a new one with the same choices.
    auto fresh = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (m_printer) {
        const QPrinter &old = *m_printer;
        // A system printer is carried over by name. In the other case the format is set to PDF and
        // the old file name is deliberately not copied: PrintMap asks for a file when it finds the
        // name empty.
        if (old.outputFormat() == QPrinter::NativeFormat && !old.printerName().isEmpty())
            fresh->setPrinterName(old.printerName());
        else
            fresh->setOutputFormat(QPrinter::PdfFormat); // the file is asked for again
        fresh->setPageLayout(old.pageLayout());
        fresh->setCopyCount(old.copyCount());
        fresh->setCollateCopies(old.collateCopies());
        fresh->setColorMode(old.colorMode());
        fresh->setDuplex(old.duplex());
        fresh->setDocName(old.docName());
    }
    // This must follow setPageLayout, because the copied layout brings a page mode of its own and
    // would replace the one set here.
    fresh->setFullPage(true);
    // The old printer is destroyed here, so a QPrinter reference taken before this call must not
    // be used after it.
    m_printer = std::move(fresh);
}

// An empty function is replaced by the built-in dialog, so the code that asks can call both
// without testing them. Passing a default PrintQuestions therefore restores the standard
// behaviour.
void TKartoid::setPrintQuestions(PrintQuestions q)
{
    if (!q.pdfFile)
        q.pdfFile = askPdfFile;
    if (!q.confirmSheets)
        q.confirmSheets = confirmSheets;
    questions() = std::move(q);
}

const TKartoid::PrintQuestions &TKartoid::printQuestions()
{
    return questions();
}

// Runs a whole print job: title, dialog, PDF file name, pages, then the message if something
// failed. PrintPages does the drawing and leaves its reason in m_print.Failure; this method is
// where that reason is shown.
void TKartoid::PrintMap()
{
    m_print.PrintTitle = NameMap();
    if (!m_printerSettings.ShowDialogPrint)
        return;
    int result = QDialog::Rejected;
    {
        // The dialog has a block of its own, so it is gone before printing starts. Its title is
        // read back whatever the result, so an edited title is kept in m_print even after a
        // cancel.
        TXemMapPrint dialog(m_printerSettings, Printer(), this, this);
        dialog.setTitleText(m_print.PrintTitle);
        result = dialog.exec();
        m_print.PrintTitle = dialog.titleText();
    }
    if (result != QDialog::Accepted && result != TXemMapPrint::LayoutResult)
        return;
    QPrinter &printer = Printer();
    // A PDF printer needs a file before the painter can begin. The suggestion is the trimmed title
    // in the home folder, or "Карта" when the title is blank; an empty answer ends the run with
    // nothing printed.
    if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty()) {
        const QString name = m_print.PrintTitle.trimmed().isEmpty() ? QStringLiteral("Карта") : m_print.PrintTitle.trimmed();
        const QString file = questions().pdfFile(this, QDir::home().filePath(name + QStringLiteral(".pdf")));
        if (file.isEmpty())
            return;
        printer.setOutputFileName(file);
    }
    const bool printed = PrintPages(printer, result == TXemMapPrint::LayoutResult);
    // The state is checked after success as well as failure. Once renewPrinter has run, the local
    // reference "printer" is dead, which is why the code below touches m_print alone.
    if (printer.printerState() != QPrinter::Idle)
        renewPrinter();
    // A false result with an empty Failure ends silently; PrintPages uses this when a layout is
    // asked for but the print region is the current screen.
    if (!printed && !m_print.Failure.isEmpty())
        showErrorMessage(m_print.Failure);
}

// Starts the painter on the printer. On failure it puts into m_print.Failure a message that fits
// the case: PDF with no file, PDF file that cannot be created, no printer installed, or a named
// printer that does not start.
bool TKartoid::beginPrint(QPainter &canvas, QPrinter &printer)
{
    if (canvas.begin(&printer))
        return true;
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        m_print.Failure = printer.outputFileName().isEmpty()
            ? QStringLiteral("Печать не началась: не выбран файл PDF. Выберите «Печать в файл (PDF)» и имя файла в "
                             "окне «Настройка принтера».")
            : QStringLiteral("Печать не началась: не удалось создать файл «%1». Проверьте, что папка существует и в "
                             "неё можно записывать.")
                  .arg(QDir::toNativeSeparators(printer.outputFileName()));
    } else if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        m_print.Failure = QStringLiteral("Печать не началась: в системе не настроен ни один принтер. Выберите «Печать в "
                                         "файл (PDF)» в окне «Настройка принтера».");
    } else {
        m_print.Failure = QStringLiteral("Печать не началась: принтер «%1» не отвечает. Проверьте его или выберите "
                                         "другой в окне «Настройка принтера».")
                              .arg(printer.printerName());
    }
    return false;
}

// Fills the page measurements in m_print that printStep, RenderPage and the decorations read, so
// it has to run before them and again whenever the printer or the margins change. Example: 600 dpi
// gives 600 / 25.4 = 23.62 pixels per millimetre; with a page 4960 pixels wide, 10 mm margins (236
// each) and a 0.5 mm border, the printable width is 4960 - 236 - 236 - 24 = 4464.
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
    // The border takes its width on both sides, hence the factor 2. Large margins can make the
    // printable size zero or negative; printStep refuses that.
    const int frame = roundEven(ps.BorderWidth * p * 2);
    st.PrintableWidth = st.PageWidth - st.MarginLeftPx - st.MarginRightPx - frame;
    st.PrintableHeight = st.PageHeight - st.MarginTopPx - st.MarginBottomPx - frame;
}

// Finds how much of the world one sheet covers: sx by sy world units, and half of each for
// centring a page. It relies on fresh values from MeasurePrinter and returns false if the sheet
// has no room or the step falls below one unit.
bool TKartoid::printStep(double &sx, double &sy, double &halfW, double &halfH) const
{
    const TXemPrintState &st = m_print;
    const tXemMapPrinterSettings &ps = m_printerSettings;
    const double p = st.Ppmm;
    if (!(p > 0) || st.PrintableWidth <= 0 || st.PrintableHeight <= 0)
        return false;
    const int mashtab = Mashtab();
    // The window's width in world units goes across the sheet, and the height follows the paper's
    // proportions, not the window's. A window of 1000 pixels at Scale 50 gives sx = 2000.
    if (ps.MashtabPrint == S_Current) {
        sx = width() * 100.0 / Scale();
        sy = sx * st.PrintableHeight / st.PrintableWidth;
    } else {
        // S_x1 (and S_Custom without a map scale): one world unit prints as one millimetre.
        const double g = ps.MashtabPrint == S_Custom && mashtab != 0 ? double(ps.CustomMashtab) / mashtab : 1.0;
        // g is world units per paper millimetre. With Mashtab 1000 and CustomMashtab 2000, g is 2,
        // and a printable width of 180 mm covers 360 world units.
        sx = st.PrintableWidth / p * g;
        sy = g * st.PrintableHeight / p;
    }
    // The halves are taken from the unrounded step, so these two lines must stay ahead of the
    // rounding of sx and sy.
    halfW = roundEven(sx / 2);
    halfH = roundEven(sy / 2);
    sx = roundEven(sx);
    sy = roundEven(sy);
    // PrintSheets divides by these steps and advances its loops by them; a step of zero would
    // never reach the end of the map.
    return sx >= 1 && sy >= 1;
}

// Turns z, paper millimetres per world unit, into the screen Scale that shows the map at the same
// size, so that scale-dependent choices match the paper.
double TKartoid::PrintDecisionScale(double z) const
{
    if (m_printerSettings.MashtabPrint == S_Current)
        return Scale();
    // The screen shows a world unit as Scale / 100 pixels of 25.4 / dpi millimetres each.
    const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    // For z = 0.5 at 96 dpi this is 0.5 * 100 * 96 / 25.4, about 189: on the screen a unit is then
    // 1.89 pixels, which is again 0.5 mm.
    return z * 100.0 * dpi / 25.4;
}

// World rectangle of the single page printed for the current screen. In S_Current mode it starts
// at the window's top left corner and ignores the centre and the halves; in the other modes it is
// centred on cx, cy. It divides by PrintableWidth, so printStep must have succeeded first.
QRectF TKartoid::screenPageRect(float cx, float cy, double hw, double hh) const
{
    if (m_printerSettings.MashtabPrint == S_Current) {
        const double w = width() * 100.0 / Scale();
        return QRectF(QPointF(XWind(), YWind()),
                      QPointF(float(XWind() + w), float(YWind() + w * m_print.PrintableHeight / m_print.PrintableWidth)));
    }
    return QRectF(QPointF(float(cx - hw), float(cy - hh)), QPointF(float(cx + hw), float(cy + hh)));
}

// Cuts the map's extent into sheets, row by row from the minimum corner, and marks those with
// nothing on them. An empty result means failure, with the reason in m_print.Failure. Printing,
// counting and the preview all take their sheets from here, so they agree on numbering and blanks.
std::vector<TXemPrintSheet> TKartoid::PrintSheets(QPrinter &printer)
{
    m_print.Failure.clear();
    MeasurePrinter(printer);
    double sx = 0, sy = 0, hw = 0, hh = 0;
    if (!printStep(sx, sy, hw, hh)) {
        m_print.Failure = QStringLiteral("На листе не осталось места для карты: уменьшите поля.");
        return {};
    }
    // The extent is recomputed before it is read, so the grid fits the objects as they are now.
    CalcExtent();
    const TXemMapExtent e = MapExtent();
    // Counts are rounded up, so the last column and row may reach past the map: an extent 1000
    // wide with a step of 360 gives 3 columns ending at 1080.
    const double columns = std::ceil((double(e.MaxX) - e.MinX) / sx), rows = std::ceil((double(e.MaxY) - e.MinY) / sy);
    // Written as "not at least 1" so that a NaN from a broken extent is refused along with zero.
    if (ObjectCount() == 0 || !(columns >= 1) || !(rows >= 1)) {
        m_print.Failure = QStringLiteral("На карте нечего печатать.");
        return {};
    }
    // The product is compared as a double, before any conversion to an integer and before memory
    // is reserved, so a huge grid cannot overflow.
    if (columns * rows > kMaxPages) {
        m_print.Failure = QStringLiteral("В этом масштабе карта заняла бы %1 листов. Выберите более мелкий масштаб "
                                         "(«Уместить на … лист.»).")
                              .arg(qint64(columns * rows));
        return {};
    }
    std::vector<TXemPrintSheet> sheets;
    sheets.reserve(size_t(columns * rows));
    int row = 1;
    // Columns and rows count from 1, because PageX and PageY use 0 to mean all sheets. All sheets
    // have the same size and the first is the top left one; DrawPrintPreview relies on both.
    for (double y = e.MinY; y < e.MaxY; y += sy, ++row) {
        int column = 1;
        for (double x = e.MinX; x < e.MaxX; x += sx, ++column)
            sheets.push_back(TXemPrintSheet{column, row, QRectF(QPointF(x, y), QPointF(x + sx, y + sy)), false});
    }

    // Blank sheets: the whole grid drawn once, small, as the pages draw it; a sheet whose part
    // of the picture kept the paper colour has nothing of the map on it.
    const TXemPrintState &st = m_print;
    const double p = st.Ppmm;
    // The same formula as in RenderPage, so the probe is drawn with the decision scale the real
    // pages will have.
    const double z = std::min(st.PrintableWidth / p / sx, st.PrintableHeight / p / sy);
    const double gridW = columns * sx, gridH = rows * sy;
    // Probe pixels per paper millimetre, at most 1. A grid of 540 by 520 mm stays under the limit
    // and gets 1; one of 5400 by 5200 mm is 28.08 million square millimetres, so res falls to
    // sqrt(4 / 28.08), about 0.377.
    const double res = std::min(1.0, std::sqrt(kProbePixels / (gridW * z * gridH * z)));
    const QSize size(std::max(1, int(std::ceil(gridW * z * res))), std::max(1, int(std::ceil(gridH * z * res))));
    QImage probe(size, QImage::Format_RGB32);
    const QRgb paper = colorFromTColor(m_printerSettings.PaperColor).rgb();
    // The plain paper colour is the mark of emptiness, so a paper texture is left out of the
    // probe: it would make all sheets look used.
    probe.fill(paper);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter canvas(&probe);
        drawPrintedMap(canvas, QRectF(e.MinX, e.MinY, gridW, gridH), z, float(res), std::max(1, roundEven(res * 25.4)));
    }
    const double k = z * res; // probe pixels per world unit
    for (TXemPrintSheet &sheet : sheets) {
        // Edges are rounded outwards, so a pixel shared by two sheets counts for both: a sheet may
        // be printed needlessly near a border, but is not dropped for a rounding error. The clamp
        // keeps the indexes inside the picture.
        const int x0 = std::clamp(int(std::floor((sheet.World.left() - e.MinX) * k)), 0, size.width());
        const int x1 = std::clamp(int(std::ceil((sheet.World.right() - e.MinX) * k)), 0, size.width());
        const int y0 = std::clamp(int(std::floor((sheet.World.top() - e.MinY) * k)), 0, size.height());
        const int y1 = std::clamp(int(std::ceil((sheet.World.bottom() - e.MinY) * k)), 0, size.height());
        bool blank = true;
        for (int y = y0; y < y1 && blank; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(probe.constScanLine(y));
            for (int x = x0; x < x1; ++x)
                if (line[x] != paper) {
                    blank = false;
                    break;
                }
        }
        sheet.Blank = blank;
    }
    return sheets;
}

// Number of sheets a run would print: 1 for the current screen, -1 if the grid cannot be made (the
// reason is in m_print.Failure), and 0 if the chosen sheets are blank or the chosen number lies
// outside the grid.
int TKartoid::SheetCount(QPrinter &printer)
{
    const tXemMapPrinterSettings &ps = m_printerSettings;
    if (ps.PrintRegion == CurrentEkran)
        return 1;
    const std::vector<TXemPrintSheet> sheets = PrintSheets(printer);
    if (sheets.empty())
        return -1;
    // A zero in either field selects the whole grid, the same rule as in PrintPages and the
    // preview.
    const bool all = ps.PageX == 0 || ps.PageY == 0;
    int count = 0;
    for (const TXemPrintSheet &sheet : sheets)
        if (!sheet.Blank && (all || (sheet.Column == ps.PageX && sheet.Row == ps.PageY)))
            ++count;
    return count;
}

// Finds a CustomMashtab at which the whole map fits on the given number of sheets, or 0 if there
// is none. It estimates the scale from the best split into columns and rows, rounds it up, then
// tests it with printStep.
int TKartoid::FitMashtab(QPrinter &printer, int sheets)
{
    const int mashtab = Mashtab();
    if (mashtab == 0 || sheets < 1)
        return 0;
    MeasurePrinter(printer);
    CalcExtent();
    const TXemMapExtent e = MapExtent();
    const double w = double(e.MaxX) - e.MinX, h = double(e.MaxY) - e.MinY;
    const double p = m_print.Ppmm;
    if (ObjectCount() == 0 || !(w > 0 || h > 0) || !(p > 0) || m_print.PrintableWidth <= 0 || m_print.PrintableHeight <= 0)
        return 0;
    // Paper millimetres across a sheet; g world units per millimetre is CustomMashtab / Mashtab.
    const double a = m_print.PrintableWidth / p, b = m_print.PrintableHeight / p;
    // For each number of columns the rows are what whole division leaves, and the tighter axis
    // sets g; the best split wins. A 1000 by 500 map on two sheets of 180 by 260 mm needs g = 5.56
    // with one column but 2.78 with two, so g = 2.78.
    double g = std::numeric_limits<double>::max();
    for (int columns = 1; columns <= sheets; ++columns)
        g = std::min(g, std::max(w / (a * columns), h / (b * (sheets / columns))));
    // Up to two significant digits, then further until the grid really fits (rounded steps).
    const double exact = std::max(1.0, std::ceil(g * mashtab));
    // Going on with g = 2.78 and Mashtab 1000: exact is 2778, step is 100 and n becomes 2800. Then
    // sx = 504 and sy = 728, which makes 2 columns by 1 row, and 2800 is returned.
    const double step = std::max(1.0, std::pow(10.0, std::floor(std::log10(exact)) - 1));
    double n = std::ceil(exact / step) * step;
    // printStep reads the mode and scale from the settings, so trial values are put there; both
    // guards give the user's values back on each return.
    const Restore<tScalePrint> mode(m_printerSettings.MashtabPrint, S_Custom);
    const Restore<int> custom(m_printerSettings.CustomMashtab, 0);
    // The bound on n keeps the conversion to int in range, and the attempt limit ends the search
    // when no scale fits.
    for (int attempt = 0; attempt < 1000 && n < 1.0e9; ++attempt, n += step) {
        m_printerSettings.CustomMashtab = int(n);
        double sx = 0, sy = 0, hw = 0, hh = 0;
        // A map flat along one axis gives zero sheets on it; the maximum with 1 still counts the
        // row or column it occupies.
        if (printStep(sx, sy, hw, hh) && std::max(1.0, std::ceil(w / sx)) * std::max(1.0, std::ceil(h / sy)) <= sheets)
            return int(n);
    }
    return 0;
}

bool TKartoid::PrintPages(QPrinter &printer, bool layout)
{
    float cx = 0, cy = 0;
    GetCenter(cx, cy);
    // The guard lowers the Printing flag again on all the returns below.
    const Restore<bool> printing(m_print.Printing, true);
    m_print.PageColumn = m_print.PageRow = 1;
    m_print.PagesPrinted = 0;
    m_print.Failure.clear();
    MeasurePrinter(printer);
    const tXemMapPrinterSettings &ps = m_printerSettings;
    double sx = 0, sy = 0, hw = 0, hh = 0;
    if (!printStep(sx, sy, hw, hh)) {
        m_print.Failure = QStringLiteral("На листе не осталось места для карты: уменьшите поля.");
        return false;
    }

    if (ps.PrintRegion == CurrentEkran) {
        if (layout)
            return false;
        const QRectF page = screenPageRect(cx, cy, hw, hh);
        QPainter canvas;
        if (!beginPrint(canvas, printer))
            return false;
        RenderPage(canvas, float(page.left()), float(page.top()), float(page.right()), float(page.bottom()));
        m_print.PagesPrinted = 1;
        return canvas.end();
    }

    // The layout branch comes after this call on purpose: the sketch loops over the same grid and
    // so profits from the checks for an empty map and for too many pages.
    const std::vector<TXemPrintSheet> sheets = PrintSheets(printer);
    if (sheets.empty())
        return false;
    if (layout)
        return printLayoutSheet(printer, sx, sy);

    QPainter canvas;
    // The painter starts at the first sheet that is really printed. A run with nothing to print
    // thus starts no job, and newPage comes between sheets, never before the first.
    bool begun = false;
    const bool all = ps.PageX == 0 || ps.PageY == 0;
    for (const TXemPrintSheet &sheet : sheets) {
        if (sheet.Blank || !(all || (ps.PageX == sheet.Column && ps.PageY == sheet.Row)))
            continue;
        if (!begun) {
            if (!beginPrint(canvas, printer))
                return false;
            begun = true;
        } else {
            printer.newPage();
        }
        // Set before RenderPage, since the page number in the decorations is taken from these two
        // fields.
        m_print.PageColumn = sheet.Column;
        m_print.PageRow = sheet.Row;
        const QRectF &w = sheet.World;
        RenderPage(canvas, float(w.left()), float(w.top()), float(w.right()), float(w.bottom()));
        ++m_print.PagesPrinted;
    }
    if (!begun) {
        m_print.Failure = all ? QStringLiteral("На карте нечего печатать.")
                              : QStringLiteral("На листе %1:%2 нет ничего от карты.").arg(ps.PageX).arg(ps.PageY);
        return false;
    }
    return canvas.end();
}

// Draws one complete page: decorations, paper, then the map part between the two corners, which
// may come in any order. The painter must be active and m_print freshly measured.
void TKartoid::RenderPage(QPainter &canvas, float x1, float y1, float x2, float y2)
{
    const TXemPrintState &st = m_print;
    const tXemMapPrinterSettings &ps = m_printerSettings;
    const double p = st.Ppmm;
    // Together with the printable size these give z, the smaller of the two axis ratios, so the
    // whole part fits: 360 by 520 units on 180 by 260 mm give 0.5 mm per unit.
    const double w = std::fabs(double(x2) - x1), h = std::fabs(double(y2) - y1);
    if (!(p > 0) || !(w > 0) || !(h > 0))
        return;
    // Paper millimetres per world unit.
    const double z = std::min(st.PrintableWidth / p / w, st.PrintableHeight / p / h);

    // Border, title and scale lie in the margins, so they are drawn before the clip below, which
    // would cut them off.
    drawPageDecorations(canvas, z);

    const int b = roundEven(ps.BorderWidth * p);
    canvas.save();
    // The clip is given in page pixels and so must be set before the translate. QRect includes its
    // bottom right point, hence the -1.
    canvas.setClipRect(QRect(QPoint(st.MarginLeftPx + b, st.MarginTopPx + b),
                             QPoint(st.PageWidth - st.MarginRightPx - b - 1, st.PageHeight - st.MarginBottomPx - b - 1)));
    // From here the origin is the margin corner, where drawPrintedMap puts the top left of its
    // world rectangle.
    canvas.translate(st.MarginLeftPx, st.MarginTopPx);
    if (ps.PaperTexture.isNull()) {
        canvas.fillRect(QRect(0, 0, st.PageWidth, st.PageHeight), colorFromTColor(ps.PaperColor));
    } else {
        const int tw = ps.PaperTexture.width(), th = ps.PaperTexture.height();
        // The tile count is rounded, but the loops run to n inclusive, which covers the remainder:
        // a width of 4464 with 1400 pixel tiles gives n = 3, and four tiles reach 5600. The clip
        // cuts the excess.
        const int n = std::max(1, roundEven(double(st.PrintableWidth) / tw));
        const int m = std::max(1, roundEven(double(st.PrintableHeight) / th));
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= m; ++j)
                canvas.drawImage(i * tw, j * th, ps.PaperTexture);
    }
    drawPrintedMap(canvas, QRectF(QPointF(std::min(x1, x2), std::min(y1, y2)), QPointF(std::max(x1, x2), std::max(y1, y2))),
                   z, float(p), st.PrinterDpiY);
    canvas.restore();
    m_print.LastPageRect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
}

// Common to the pages, the blank-sheet probe and the preview, so all three choose and draw objects
// alike. The caller sets the clip and moves the origin to the top left of "world"; z stays the
// paper's scale, while pixelsPerMm and dpi describe the device.
void TKartoid::drawPrintedMap(QPainter &canvas, const QRectF &world, double z, float pixelsPerMm, int dpi)
{
    // The page through a viewport of its own, whose Scale is the screen scale that shows the world
    // at the page's size: categories, house numbers, notes and the 3D view follow it. ZoomFactor
    // is z and OutputFactor the device's pixels per millimetre.
    const double decision = PrintDecisionScale(z);
    const MapViewport page = Viewport().pageView(float(world.left()), float(world.top()), z, pixelsPerMm, decision);
    TXemMapOptions options = m_options;
    // The handler is removed from the copy before the setters run, so these temporary changes
    // cannot reach the control's own handler.
    options.onChanged = nullptr;
    options.setUseGDIPlus(false); // the anti-aliasing back end is never used on paper
    options.setmpNumberDomSizeFont(kPaperLabelPoints);
    CategorySet filter;
    // The event works on a copy of the filter, so what it adds or removes for the paper scale does
    // not stay in m_filterSet.
    if (m_filter) {
        filter = m_filterSet;
        if (OnFilterForScale)
            OnFilterForScale(decision, filter);
    }
    if (!m_printRender)
        m_printRender.reset(new MapRenderer);
    MapRenderer &r = *m_printRender;
    MapRenderSettings settings;
    // The settings point to options and filter, which are locals of this call, so the renderer
    // must be given new settings before each use, as is done here.
    settings.options = &options;
    settings.events = this;
    settings.icons = m_xemMapIcon;
    settings.filter = m_filter ? &filter : nullptr;
    settings.background = m_printerSettings.PaperColor;
    r.setSettings(settings);
    r.grass = QImage();
    r.pointRadius = m_render->pointRadius;
    r.printing = true;
    r.printNumberDom = m_printerSettings.NumberDom;
    r.conturOnly = m_printerSettings.ConturOnly;
    r.printPixelSize = m_printerSettings.PixelSize;
    r.invalidateOptions();
    r.syncOptions(page, dpi);
    // The draw lists are collected for this rectangle first; drawLayers then draws from them.
    r.collect(*m_doc, page, float(world.left()), float(world.top()), float(world.right()), float(world.bottom()), true);
    r.drawLayers(canvas, *m_doc, page);
    // The renderer outlives the caller's painter, so it must not keep a pointer to it.
    r.draw().setCanvas(nullptr);
}

// Draws the page or the whole grid, shrunk into "area", through the same measuring and drawing as
// a real run, but without starting a job. It leaves the area untouched if there is nothing to
// show.
void TKartoid::DrawPrintPreview(QPainter &canvas, const QRectF &area, QPrinter &printer)
{
    if (!(area.width() >= 1) || !(area.height() >= 1))
        return;
    const Restore<bool> printing(m_print.Printing, true);
    const tXemMapPrinterSettings &ps = m_printerSettings;
    std::vector<TXemPrintSheet> sheets;
    QRectF world;
    double z = 0;
    if (ps.PrintRegion == AllMap) {
        sheets = PrintSheets(printer);
        if (sheets.empty())
            return;
        // Uniting with a null rectangle yields the other one, so the empty starting value of
        // "world" does not pull the point 0, 0 in.
        for (const TXemPrintSheet &sheet : sheets)
            world = world.united(sheet.World);
        const QRectF cell = sheets.front().World;
        z = std::min(m_print.PrintableWidth / m_print.Ppmm / cell.width(), m_print.PrintableHeight / m_print.Ppmm / cell.height());
    } else {
        MeasurePrinter(printer);
        double sx = 0, sy = 0, hw = 0, hh = 0;
        if (!printStep(sx, sy, hw, hh))
            return;
        float cx = 0, cy = 0;
        GetCenter(cx, cy);
        world = screenPageRect(cx, cy, hw, hh);
        z = std::min(m_print.PrintableWidth / m_print.Ppmm / world.width(), m_print.PrintableHeight / m_print.Ppmm / world.height());
    }
    if (!(z > 0) || world.isEmpty())
        return;
    // Device pixels per world unit, the whole of `world` fitted into the area.
    const double k = std::min(area.width() / world.width(), area.height() / world.height());
    canvas.save();
    canvas.setClipRect(area);
    canvas.translate(area.topLeft());
    // k / z is preview pixels per paper millimetre: 800 units in 400 pixels give k = 0.5, and with
    // z = 0.5 that is 1 pixel per millimetre, or 25 dpi. Passing the paper's z keeps the choice of
    // objects the same as in print.
    drawPrintedMap(canvas, world, z, float(k / z), std::max(1, roundEven(k / z * 25.4)));
    if (!sheets.empty()) {
        // The page grid; sheets that are not printed are greyed. Cells a few pixels small would
        // only blacken the picture: then the grid's outline alone.
        canvas.setRenderHint(QPainter::Antialiasing, false);
        const QRectF first = sheets.front().World;
        // Sheets 360 units wide at k = 0.01 would be 3.6 pixels, below the limit of 4, so just the
        // outline is drawn.
        const bool cells = first.width() * k >= 4 && first.height() * k >= 4;
        if (!cells) {
            canvas.setPen(QPen(Qt::black, 0));
            canvas.setBrush(Qt::NoBrush);
            canvas.drawRect(QRectF(0, 0, world.width() * k, world.height() * k));
        }
        for (const TXemPrintSheet &sheet : sheets) {
            const QRectF cell((sheet.World.left() - world.left()) * k, (sheet.World.top() - world.top()) * k,
                              sheet.World.width() * k, sheet.World.height() * k);
            const bool printed = !sheet.Blank
                && (ps.PageX == 0 || ps.PageY == 0 || (ps.PageX == sheet.Column && ps.PageY == sheet.Row));
            // Greying comes before the test for small cells, so sheets left out stay visible even
            // without grid lines.
            if (!printed)
                canvas.fillRect(cell, QColor(128, 128, 128, 110));
            if (!cells)
                continue;
            canvas.setPen(QPen(Qt::black, 0));
            canvas.setBrush(Qt::NoBrush);
            canvas.drawRect(cell);
        }
    }
    canvas.restore();
}

// Draws what surrounds the map, according to the settings: border, title, scale bar, scale text
// and page number. Positions are page pixels from the paper's corner, so it runs before RenderPage
// moves the origin.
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
        // The rectangle lies one millimetre (rp) outside the margins on each side, which leaves a
        // gap between border and map.
        canvas.drawRect(QRect(QPoint(st.MarginLeftPx - rp, st.MarginTopPx - rp),
                              QPoint(st.PageWidth + rp - st.MarginRightPx, st.PageHeight + rp - st.MarginBottomPx)));
    }
    if (ps.Title) {
        canvas.setFont(ps.TitleFont);
        canvas.setPen(colorFromTColor(ps.TitleColor));
        // Metrics made for the canvas's device give sizes in printer pixels; screen metrics would
        // misplace the text.
        const QFontMetrics metrics(ps.TitleFont, canvas.device());
        // The title sits above the border, clear of its thickness, and is left out when the top
        // margin is too small to hold it.
        const int y = st.MarginTopPx - metrics.height() - rp - roundEven(p * ps.BorderWidth);
        if (y > 0)
            canvas.drawText(st.MarginLeftPx, y + metrics.ascent(), st.PrintTitle);
    }
    const int mashtab = Mashtab();
    if (ps.ScaleBar && mashtab != 0)
        drawScaleBar(canvas, z);
    if (ps.Mashtab && mashtab != 0 && !st.LayoutMode) {
        // Rounded to whole hundreds: Mashtab 1000 with z = 0.36 is 2777.8, printed as 1:2800.
        const QString text = QStringLiteral("1:%1").arg(qint64(std::llround(mashtab / z / 100)) * 100);
        canvas.setFont(ps.MashtabFont);
        canvas.setPen(colorFromTColor(ps.MashtabColor));
        const QFontMetrics metrics(ps.MashtabFont, canvas.device());
        const int y = st.PageHeight - st.MarginBottomPx + roundEven(11 * p);
        // The text begins 11 mm below the map's edge and is skipped if it would run off the paper,
        // so a narrow bottom margin means no scale text.
        if (y + metrics.height() <= st.PageHeight)
            canvas.drawText((st.PageWidth - metrics.horizontalAdvance(text)) / 2, y + metrics.ascent(), text);
    }
    // A sketch shows all sheets at once and a screen print has one, so the number has a meaning
    // for real whole-map sheets alone.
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

// Draws eight cells of 10 mm, filled and hollow in turn, under the map's right corner. The caller
// has checked that Mashtab is not zero.
void TKartoid::drawScaleBar(QPainter &canvas, double z)
{
    const TXemPrintState &st = m_print;
    const double p = st.Ppmm;
    const int cellW = roundEven(10 * p), cellH = roundEven(2 * p);
    const int x0 = st.PageWidth + roundEven(p) - st.MarginRightPx - roundEven(80 * p);
    const int y0 = st.PageHeight + roundEven(p) - st.MarginBottomPx;
    // Metres of the map per 10 mm cell.
    const qint64 metres = std::llround(Mashtab() / 1000.0 * 10 / z);
    // With Mashtab 1000 and z = 0.5 a cell stands for 1000 / 1000 * 10 / 0.5 = 20 metres, so the
    // labels read 0, 40, 80 and 120.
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
        // The tick runs half a cell below the bar and leads to the label; hollow cells have
        // neither.
        const int tickBottom = y0 + cellH * 3 / 2;
        canvas.drawLine(cell.left(), y0, cell.left(), tickBottom);
        canvas.drawText(cell.left() + 3, tickBottom + 3 + metrics.ascent(),
                        QString::number(k * metres) + QStringLiteral(" м"));
    }
}

// Prints the whole map on one sheet with the page grid over it. sx and sy are the steps of the
// real print, and PrintSheets must have run first, as it refreshes the extent read here.
bool TKartoid::printLayoutSheet(QPrinter &printer, double sx, double sy)
{
    // LayoutMode keeps the scale text and page number off this sheet; house numbers are switched
    // off for it too. Both settings return to their old values on exit.
    const Restore<bool> layout(m_print.LayoutMode, true);
    const Restore<bool> numbers(m_printerSettings.NumberDom, false);
    const TXemPrintState &st = m_print;
    const double p = st.Ppmm;
    QPainter canvas;
    if (!canvas.begin(&printer))
        return false;
    const TXemMapExtent e = MapExtent();
    // This is the scale of the real pages and serves the heading; the picture below gets a smaller
    // one worked out by RenderPage.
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
    // Must match the z that RenderPage finds for the same extent, or the grid would not lie on the
    // picture. An extent of 1000 by 500 on 180 by 260 mm gives 0.18, so a 360 unit sheet is drawn
    // 64.8 mm wide.
    const double zz = std::min(st.PrintableWidth / p / ew, st.PrintableHeight / p / eh);
    const int b = roundEven(m_printerSettings.BorderWidth * p);
    canvas.save();
    // RenderPage has restored the canvas, so the same clip and origin are set again for the grid.
    canvas.setClipRect(QRect(QPoint(st.MarginLeftPx + b, st.MarginTopPx + b),
                             QPoint(st.PageWidth - st.MarginRightPx - b - 1, st.PageHeight - st.MarginBottomPx - b - 1)));
    canvas.translate(st.MarginLeftPx, st.MarginTopPx);
    const int penWidth = std::max(1, roundEven(p * 0.17));
    const QFont numberFont = arial(9);
    const QFontMetrics numberMetrics(numberFont, canvas.device());
    int row = 1;
    // The same stepping as in PrintSheets, so these numbers are the ones to enter as PageX and
    // PageY.
    for (double y = e.MinY; y < e.MaxY; y += sy, ++row) {
        int column = 1;
        for (double x = e.MinX; x < e.MaxX; x += sx, ++column) {
            const QRectF cell((x - e.MinX) * zz * p, (y - e.MinY) * zz * p, sx * zz * p, sy * zz * p);
            canvas.setPen(QPen(Qt::black, penWidth));
            canvas.setBrush(Qt::NoBrush);
            canvas.drawRect(cell);
            // The first row carries the column numbers and the first column the row numbers; the
            // corner cell shows 1 for both.
            const int number = row == 1 ? column : column == 1 ? row : 0;
            if (number == 0)
                continue;
            const QString text = QString::number(number);
            const QRect box(int(cell.left()) + penWidth, int(cell.top()) + penWidth, numberMetrics.horizontalAdvance(text),
                            numberMetrics.height());
            // The white box keeps the number readable over the map.
            canvas.fillRect(box, Qt::white);
            canvas.setFont(numberFont);
            canvas.drawText(box.left(), box.top() + numberMetrics.ascent(), text);
        }
    }
    canvas.restore();
    return canvas.end();
}
