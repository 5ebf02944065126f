// The HTML cells: the dialect's translation as QTextDocument sees it, picture lookup, row fitting,
// anchors under the mouse, content history, update brackets and printing of the grid.
#include "platform/HtmlGrid.h"
#include "platform/MiniHtml.h"
#include "platform/PictureContainer.h"

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <gtest/gtest.h>

#include <cctype>

// Readable failure messages for Qt strings.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

QImage solid(int w, int h, QColor color)
{
    // A new QImage has undefined pixels until it is filled.
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Flattens a laid-out cell into «text»{attributes} per fragment, [picture WxH] per picture, '|'
// per line break, '¶' between paragraphs and '_' for a non-breaking blank.
QString describe(const QTextDocument *doc)
{
    QString out;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (block != doc->begin())
            out += QStringLiteral("¶");
        // The alignment is a set of flags, so the centre bit is tested instead of comparing the
        // whole value.
        if (block.blockFormat().alignment() & Qt::AlignHCenter)
            out += QStringLiteral("(center)");
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // A fragment is a run of text with one format, so a change of format starts a new «…»
            // group in the result.
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            // The order is fixed so that results can be compared as text: bold is put in front,
            // then come link, italic, underline, colour, size and font. A bold link thus reads {b
            // >#A_:Ленина:5 u #c25a7c}.
            QStringList attrs;
            if (f.isAnchor())
                attrs << QLatin1Char('>') + f.anchorHref();
            // A picture's text is just a placeholder character, so its name and laid-out size are
            // written instead. The attributes gathered so far, at most the link, are added, and
            // the checks for text formats are skipped.
            if (f.isImageFormat()) {
                const QTextImageFormat image = f.toImageFormat();
                out += QStringLiteral("[%1 %2x%3]")
                           .arg(minihtml::pictureNameFromUrl(image.name()))
                           .arg(image.width())
                           .arg(image.height());
                if (!attrs.isEmpty())
                    out += QLatin1Char('{') + attrs.join(QLatin1Char(' ')) + QLatin1Char('}');
                continue;
            }
            // A normal weight may be set explicitly as well, so having the property is not enough
            // to count as bold.
            if (f.hasProperty(QTextFormat::FontWeight) && f.fontWeight() >= QFont::DemiBold)
                attrs.prepend(QStringLiteral("b"));
            if (f.fontItalic())
                attrs << QStringLiteral("i");
            if (f.fontUnderline())
                attrs << QStringLiteral("u");
            // Without this check, text with no colour of its own would be listed as black, the
            // colour of an empty brush. Size and font below are likewise listed only when the
            // fragment itself sets them, which leaves out the cell's default font.
            if (f.hasProperty(QTextFormat::ForegroundBrush))
                attrs << f.foreground().color().name();
            if (f.hasProperty(QTextFormat::FontPointSize))
                attrs << QString::number(f.fontPointSize()) + QStringLiteral("pt");
            if (f.hasProperty(QTextFormat::FontFamilies))
                attrs << QLatin1Char('@') + f.fontFamilies().toStringList().join(QLatin1Char(','));
            QString text = fragment.text();
            // Qt stores a <br> inside a paragraph as the line separator U+2028, and &nbsp; as
            // U+00A0. Both would be invisible in a failure message.
            text.replace(QChar(0x2028), QLatin1Char('|')).replace(QChar(0x00A0), QLatin1Char('_'));
            out += QStringLiteral("«") + text + QStringLiteral("»");
            if (!attrs.isEmpty())
                out += QLatin1Char('{') + attrs.join(QLatin1Char(' ')) + QLatin1Char('}');
        }
    }
    return out;
}

// dialect is the input; document and plain are the two results expected from it, the laid-out cell
// and the plain text. name becomes part of the test's name.
struct DialectCase {
    const char *name;
    const char *dialect;
    const char *document; // describe() of the laid-out cell
    const char *plain;    // minihtml::plainText
};

// GoogleTest finds this function through the namespace of its argument, so it has to stay beside
// DialectCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const DialectCase &c, std::ostream *os)
{
    *os << c.name;
}

// Every quirk the row, card, popup and tip builders write, and what it must become.
const DialectCase kDialectCases[] = {
    {"bold any case", "<B>Кафе</b> и бар", "«Кафе»{b}« и бар»", "Кафе и бар"},
    {"blanks around = and before >", R"(<font color = "#3BB9FF">a</font  >b)", "«a»{#3bb9ff}«b»", "ab"},
    {"bold closed inside font", R"(<b><font color="#FF0000">a</b>b</font>c)", "«a»{b #ff0000}«b»{#ff0000}«c»",
     "abc"},
    {"anchor crossing font and bold", R"(<A href="#A_:Ленина:5"><font color = "#C25A7C"><b>карта</a></B></font> дом)",
     "«карта»{b >#A_:Ленина:5 u #c25a7c}« дом»", "карта дом"},
    {"anchor never closed", R"(x <a href="#K_12">кат)", "«x »«кат»{>#K_12 u #0000ff}", "x кат"},
    {"anchor colour by default", R"(<A href="mailto:a@b.ru">почта</A>)", "«почта»{>mailto:a@b.ru u #0000ff}", "почта"},
    {"html sizes and points", R"(<font size="1">a</font><font size="10">b</font><font size="+1">c</font>)",
     "«a»{8pt}«b»{10pt}«c»{14pt}", "abc"},
    {"face nested in size", R"(<font color="#41627E" face="Arial" size="1">k<font color="clRed">r</font></font>)",
     "«k»{#41627e 8pt @Arial}«r»{#ff0000 8pt @Arial}", "kr"},
    {"line breaks of both cases", "a<BR>b<br>", "«a|b|»", "a\nb\n"},
    {"paragraphs without empty ones", "<p>x</p><p>y</p></p>", "«x»¶«y»", "x\ny"},
    {"centred paragraph", R"(<p align="Center">t</center><br>u)", "(center)«t»¶«|u»", "t\n\nu"},
    {"entities and blanks", "&nbsp;&nbsp;a  \n\t b &amp; &lt;c&gt; &bogus; a < b", "«__a b & <c> &bogus; a < b»",
     "  a b & <c> &bogus; a < b"},
    {"picture by name, case ignored", R"(<IMG src="PHONE"><img src="phone"> 1)", "[PHONE 16x16][phone 16x16]« 1»", " 1"},
    {"missing picture leaves nothing", R"(<IMG src="nothing">x)", "«x»", "x"},
    {"full-width picture keeps aspect", R"(<IMG width="100%" src="#12">)", "[#12 196x98]", ""},
    {"given picture size", R"(<img width="130" height="150" src="Телефон">)", "[Телефон 130x150]", ""},
    {"picture inside anchor", R"(<a href="#S_1"><IMG src="phone"></a>)", "[phone 16x16]{>#S_1}", ""},
    {"stray closers and unknown tags", "</b></font></a></div><hr><span>x</span>", "«x»", "x"},
    {"comment", "a<!-- <b>no</b> -->b", "«ab»", "ab"},
    {"plain text", "  По данному  запросу\tничего не найдено. ", "«По данному запросу ничего не найдено. »",
     "По данному запросу ничего не найдено. "},
};

class Dialect : public ::testing::TestWithParam<DialectCase>
{
};

// Runs one case through both paths: the cell is laid out and flattened by describe(), while
// plainText() works from the source alone, without pictures or style. The table thus also pins
// defaults: a link is underlined and blue, #0000ff, unless a font tag gives it another colour.
TEST_P(Dialect, RendersAsMeant)
{
    const DialectCase &c = GetParam();
    PictureContainer pictures;
    // The names are stored in a letter case that differs from the table's PHONE, phone and
    // Телефон, so the cases pass only if the lookup ignores case.
    pictures.addPicture(QStringLiteral("Phone"), solid(16, 16, Qt::green));
    pictures.addPicture(QStringLiteral("#12"), solid(100, 50, Qt::blue));
    pictures.addPicture(QStringLiteral("ТЕЛЕФОН"), solid(20, 20, Qt::red));
    MiniHtmlStyle style;
    style.font = QFont(QStringLiteral("Tahoma"), 8);
    // This gives the full-width case its numbers: 200 less two margins of 2 leaves 196, and the
    // 100 x 50 picture grows to 196 x 98.
    style.width = 200; // 196 inside the 2-pixel margins
    style.pictures = &pictures;
    MiniHtmlCell cell;
    cell.setContent(QString::fromUtf8(c.dialect), style);
    // On a mismatch the HTML handed to the document is printed too, made for the same inner width
    // of 196, which tells a wrong translation from a wrong layout.
    EXPECT_EQ(describe(cell.document()), QString::fromUtf8(c.document))
        << minihtml::toDocumentHtml(QString::fromUtf8(c.dialect), &pictures, 196).toStdString();
    EXPECT_EQ(minihtml::plainText(QString::fromUtf8(c.dialect)), QString::fromUtf8(c.plain));
}

INSTANTIATE_TEST_SUITE_P(Quirks, Dialect, ::testing::ValuesIn(kDialectCases),
                         [](const ::testing::TestParamInfo<DialectCase> &info) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "full-width picture keeps aspect" becomes
                             // full_width_picture_keeps_aspect. Names must still differ after the
                             // replacement, since duplicates are refused.
                             std::string name = info.param.name;
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// Printing lays cells out for the printer: the result must be the screen layout, only finer.
TEST(MiniHtmlCell, ScalesWithThePaintDeviceResolution)
{
    PictureContainer pictures;
    pictures.addPicture(QStringLiteral("#12"), solid(100, 50, Qt::blue));
    MiniHtmlStyle style;
    style.font = QFont(QStringLiteral("Tahoma"), 8);
    style.width = 200;
    style.pictures = &pictures;
    const QString logo = QStringLiteral(R"(<IMG width="100%" src="#12">)");
    MiniHtmlCell screen;
    screen.setContent(logo, style);
    // The image serves as a paint device of known resolution; its 10 x 10 pixels do not limit the
    // layout. 7559 dots per metre times 0.0254 is 192 dpi, twice the usual 96 of a screen.
    QImage fine(10, 10, QImage::Format_RGB32);
    fine.setDotsPerMeterX(7559); // 192 dpi
    fine.setDotsPerMeterY(7559);
    MiniHtmlCell printed;
    printed.setContent(logo, style, &fine);
    // The picture is 196 wide and so 98 high, and the two margins add 4. The printed cell should
    // come to about 204; the tolerance of 1 allows for rounding.
    EXPECT_EQ(screen.height(), 98 + 4);
    EXPECT_NEAR(printed.height(), 2 * screen.height(), 1.0);
    EXPECT_NEAR(printed.width(), 2 * screen.width(), 1.0);
}

TEST(PictureContainer, NamesIgnoreLetterCaseCyrillicIncluded)
{
    PictureContainer pictures;
    // The counter is read before the first change so that the last check can measure how far it
    // moved.
    const quint64 start = pictures.generation();
    pictures.addPicture(QStringLiteral("PHONE"), solid(4, 4, Qt::red));
    pictures.addPicture(QStringLiteral("Ёлка"), solid(5, 5, Qt::green));
    EXPECT_TRUE(pictures.contains(QStringLiteral("phone")));
    EXPECT_EQ(pictures.picture(QStringLiteral("Phone")).width(), 4);
    EXPECT_EQ(pictures.picture(QStringLiteral("ёЛКА")).width(), 5);
    EXPECT_TRUE(pictures.picture(QStringLiteral("елка")).isNull()); // Е and Ё are different letters
    pictures.addPicture(QStringLiteral("phone"), solid(6, 6, Qt::blue)); // replaces, keeps one entry
    EXPECT_EQ(pictures.names().size(), 2);
    EXPECT_EQ(pictures.picture(QStringLiteral("PHONE")).width(), 6);
    pictures.removePicture(QStringLiteral("PhOnE"));
    EXPECT_FALSE(pictures.contains(QStringLiteral("phone")));
    // Four changes were made: two pictures added, one replaced, one removed. The counter must have
    // risen by at least three, so adding the two new pictures alone does not satisfy it.
    EXPECT_GT(pictures.generation(), start + 2);
}

// A grid as the firm list uses it, shown offscreen.
class GridFixture : public ::testing::Test
{
protected:
    // The grid has to be really shown: the tests read positions in its viewport, send it clicks
    // and count its paints. The assertion stops a test whose window never appears.
    void SetUp() override
    {
        pictures.addPicture(QStringLiteral("home"), solid(16, 16, Qt::darkYellow));
        grid.setPictureContainer(&pictures);
        // The row heights and picture sizes expected in the tests follow from this width.
        grid.setColumnWidth(270);
        grid.resize(290, 240);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    // Anchors met along a horizontal line through a viewport y, in order, with "" for gaps.
    QStringList anchorsAlong(int y)
    {
        // Neighbouring pixels with the same answer are folded into one entry, so a link in the
        // middle of a row gives "", the link, "". A link broken by a hole would show up as extra
        // entries.
        QStringList seen;
        for (int x = 0; x < grid.columnWidth(); ++x) {
            const QString anchor = grid.anchorAt(QPoint(x, y));
            if (seen.isEmpty() || seen.back() != anchor)
                seen << anchor;
        }
        return seen;
    }

    // Declared before the grid so that it is destroyed after it: the grid holds a pointer to this
    // container.
    PictureContainer pictures;
    HtmlGrid grid;
};

// The link is closed before the bold and font tags opened inside it, the crossed nesting the cells
// have to accept. The picture and the last word lie outside the link, which leaves a gap on both
// sides of it.
const QString kAddressRow = QStringLiteral(
    R"(<IMG src="home"> <A href="#A_Город:Ленина:5"><font color = "#3BB9FF"><b>Ленина, 5</a></B></font> офис)");

TEST_F(GridFixture, AnchorUnderMouseAfterScrollingFarDown)
{
    grid.beginUpdate();
    // Every third row has two lines, so the rows differ in height and the place of row 250 cannot
    // be had by multiplying. A wrong sum of the heights above it would shift the link found under
    // the mouse.
    for (int i = 0; i < 300; ++i)
        grid.appendRow(i % 3 == 0 ? QStringLiteral("строка<BR>вторая") : QStringLiteral("строка %1").arg(i));
    grid.setCellHtml(250, kAddressRow);
    grid.endUpdate();
    grid.scrollToRow(250);
    // Lets pending layout and paint events run before positions are read.
    QCoreApplication::processEvents();
    // Looks for the first viewport line that belongs to row 250, or gives -1 if the row is not in
    // view, which the assertion below catches.
    const int row250Top = [&] {
        for (int y = 0; y < grid.viewport()->height(); ++y)
            if (grid.rowAt(QPoint(5, y)) == 250)
                return y;
        return -1;
    }();
    ASSERT_GE(row250Top, 0);
    // Eight pixels down is inside the row's first line of text, since even an empty row is 21
    // high.
    const QStringList along = anchorsAlong(row250Top + 8);
    EXPECT_EQ(along, (QStringList{QString(), QStringLiteral("#A_Город:Ленина:5"), QString()}));

    QSignalSpy anchors(&grid, &HtmlGrid::anchorClicked);
    QSignalSpy rows(&grid, &HtmlGrid::rowClicked);
    int anchorX = 0;
    // Walks to the first pixel of the link; the click then lands 3 pixels further in, clear of its
    // edge.
    while (grid.anchorAt(QPoint(anchorX, row250Top + 8)).isEmpty())
        ++anchorX;
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(anchorX + 3, row250Top + 8));
    ASSERT_EQ(anchors.count(), 1);
    EXPECT_EQ(anchors.at(0).at(0).toString(), QStringLiteral("#A_Город:Ленина:5"));
    // A click on a link is reported as a link click alone, yet the row still becomes the current
    // one.
    EXPECT_EQ(rows.count(), 0);
    EXPECT_EQ(grid.currentRow(), 250);
    // This point is in the same row but left of the link, so now the row click is reported.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(2, row250Top + 8));
    ASSERT_EQ(rows.count(), 1);
    EXPECT_EQ(rows.at(0).at(0).toInt(), 250);
}

TEST_F(GridFixture, RowsFitTheirContent)
{
    grid.appendRow();
    grid.appendRow(QStringLiteral("одна строка"));
    grid.appendRow(QStringLiteral("a<BR><BR>b"));
    grid.appendRow(QStringLiteral("слово ").repeated(60));
    grid.appendRow(QStringLiteral(R"(<IMG width="100%" src="#7">)"));
    // An empty row and a single line both get the default height; taller content makes the row
    // grow.
    EXPECT_EQ(grid.rowHeight(0), 21);
    EXPECT_EQ(grid.rowHeight(1), 21);
    EXPECT_GT(grid.rowHeight(2), 30);
    EXPECT_GT(grid.rowHeight(3), grid.rowHeight(2));
    EXPECT_EQ(grid.rowHeight(4), 21); // its picture is not there yet

    // The cell is not set again: putting the picture into the container is enough for the row to
    // be fitted anew.
    pictures.addPicture(QStringLiteral("#7"), solid(400, 200, Qt::red)); // a logo arrives later
    // The 400 x 200 picture is scaled to the inner width of 266, which makes it 133 high; with the
    // margins the row is 137.
    EXPECT_EQ(grid.rowHeight(4), (270 - 4) / 2 + 4);
    grid.setDefaultRowHeight(30);
    EXPECT_EQ(grid.rowHeight(0), 30);
    EXPECT_EQ(grid.cellPlainText(2), QStringLiteral("a\n\nb"));
}

TEST_F(GridFixture, SavedContentComesBackWithRecordsAndColours)
{
    grid.appendRow();
    grid.appendRow(QStringLiteral("<b>Фирма</b>"), QVariant(42));
    grid.setRowColor(1, QColor(248, 248, 248));
    grid.appendRow(kAddressRow, QVariant(QStringLiteral("деталь")));
    // The saved content has to stand on its own: the grid is cleared and filled with another list
    // before it is put back, and that other row must be gone afterwards.
    const HtmlGridContent saved = grid.saveContent();

    grid.clear();
    grid.appendRow(QStringLiteral("другой список"));
    grid.restoreContent(saved);
    ASSERT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.cellHtml(1), QStringLiteral("<b>Фирма</b>"));
    EXPECT_EQ(grid.rowData(1).toInt(), 42);
    EXPECT_EQ(grid.rowColor(1), QColor(248, 248, 248));
    // Row 2 was given no colour, so it must come back without one and not take over that of row 1.
    EXPECT_FALSE(grid.rowColor(2).isValid());
    EXPECT_EQ(grid.rowData(2).toString(), QStringLiteral("деталь"));
    EXPECT_EQ(grid.cellHtml(2), kAddressRow);
}

class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    // Returning false lets the event go on to the viewport, so counting does not change what is
    // painted.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

TEST_F(GridFixture, UpdateBracketPaintsOnceAtTheEnd)
{
    PaintCounter counter;
    // A scroll area paints its content in the viewport, so the filter sits there and not on the
    // grid. The counter is destroyed before the grid; Qt then drops the filter by itself.
    grid.viewport()->installEventFilter(&counter);
    // Lets the paints caused by showing the window pass, so that the count starts from a quiet
    // grid.
    QTest::qWait(20);
    counter.paints = 0;

    grid.beginUpdate();
    grid.beginUpdate(); // brackets nest
    for (int i = 0; i < 400; ++i) {
        grid.appendRow(QStringLiteral("<b>Фирма %1</b>").arg(i), i);
        grid.setRowColor(i, i % 2 ? QColor(234, 234, 234) : QColor(248, 248, 248));
        // Runs at rows 0, 100, 200 and 300. Paint events are delivered here, so a grid that asked
        // for repaints inside the bracket would be caught.
        if (i % 100 == 0)
            QCoreApplication::processEvents(); // long fills let the interface breathe
    }
    // Closes the inner bracket only; the grid must stay unpainted until the outer one is closed.
    grid.endUpdate();
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    EXPECT_TRUE(grid.updating());
    grid.endUpdate();
    QTest::qWait(100); // the background fitting of the rest must not repaint
    EXPECT_EQ(counter.paints, 1);
    EXPECT_FALSE(grid.updating());
    // The scroll range is the content height less the viewport. With 400 rows of at least 21 that
    // is 8400 less the viewport; the -1 turns "greater than" into "at least". It shows that the
    // rows out of view are counted too.
    EXPECT_GT(grid.verticalScrollBar()->maximum(), 400 * 21 - grid.viewport()->height() - 1);
}

// Counts the page objects in the file's bytes. The [^s] keeps out /Pages, the node that groups the
// pages. Latin-1 maps each byte to one character, so binary parts do no harm to the search. A
// missing file or one that is no PDF gives -1, which fails the comparisons made with it.
int pdfPages(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("%PDF"))
        return -1;
    return int(QString::fromLatin1(bytes).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

TEST_F(GridFixture, PrintsRowsOntoPdfPages)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file is read while the printer still exists, so print() must have finished the document
    // by the time it returns.
    auto printTo = [&](const QString &name) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(name));
        grid.print(&printer);
        return pdfPages(dir.filePath(name));
    };

    grid.appendRow();
    grid.appendRow(kAddressRow);
    EXPECT_EQ(printTo(QStringLiteral("short.pdf")), 1);

    // Sixty card rows need several pages; a row taller than a page is cut over pages, not lost.
    for (int i = 0; i < 60; ++i)
        grid.appendRow(kAddressRow + QStringLiteral("<BR><font size=\"10\" color=\"#236B83\">22-33-%1</font>").arg(i));
    // The two rows of the first print are still in the grid, so 62 rows are printed here.
    const int cards = printTo(QStringLiteral("cards.pdf"));
    EXPECT_GT(cards, 1);
    grid.appendRow(QStringLiteral("строка<BR>").repeated(150));
    // The tall row has to add at least two pages. A row cut off at the end of a single page could
    // not do that.
    EXPECT_GT(printTo(QStringLiteral("tall.pdf")), cards + 1);
}

} // namespace
