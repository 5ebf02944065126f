// Printing through a real PDF printer: the pages are checked as a reader sees them, rasterised
// with pdftoppm and read back with pdftotext (poppler-utils).

#include "RenderFixture.h"

#include "XemMapPrint.h"
#include "platform/MessageHook.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPageSize>
#include <QTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using namespace rendertest;

// A 400 x 300 map at the map scale 1:2000 under a 400 x 300 view, printed on A4 at 600 dpi with
// the default margins: at one world unit per millimetre a page holds 179 x 266 world units.
class PrintTest : public RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        map->resize(400, 300);
        map->setNameMap(QStringLiteral("Карта Градника"));
        map->setMashtab(2000);
        addRect(0, 0, 400, 300, 0xE0F0F0);
        // A house numbered 95, labelled while Scale > MinScaleAddress (299).
        map->setInstrument(iPolygon);
        map->NewObject();
        for (const TXemPoint &p : {TXemPoint{180, 130}, TXemPoint{220, 130}, TXemPoint{220, 170}, TXemPoint{180, 170}})
            map->SetPoint(map->BufferObject().PointCount, p.X, p.Y);
        map->BufferObject().Brush = TXemMapBrush{0x808080, 0};
        map->BufferAddress().Town = QStringLiteral("Градник");
        map->BufferAddress().Street = QStringLiteral("Ленина");
        map->BufferAddress().House = QStringLiteral("95");
        map->PostObject();
        map->UnlockPaint();
        map->CentreAt(100, 150, 200);
        map->setPrintTitle(map->NameMap());
    }

    // A PDF printer writing `name` in the test's folder.
    std::unique_ptr<QPrinter> pdf(const QString &name)
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setResolution(600);
        printer->setOutputFileName(dir.filePath(name));
        return printer;
    }
    // Prints and returns the PDF's path.
    QString print(const QString &name, bool layout = false)
    {
        auto printer = pdf(name);
        EXPECT_TRUE(map->PrintPages(*printer, layout)) << name.toStdString();
        return dir.filePath(name);
    }
    static QByteArray run(const QString &program, const QStringList &args)
    {
        QProcess process;
        process.start(program, args);
        EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
        EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    }
    // The pages rasterised at `dpi`, in order.
    std::vector<QImage> pages(const QString &path, int dpi = 20)
    {
        const QString prefix = dir.filePath(QFileInfo(path).baseName() + QStringLiteral("-page"));
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), path, prefix});
        std::vector<QImage> out;
        const QFileInfoList files = QDir(dir.path()).entryInfoList({QFileInfo(prefix).fileName() + QStringLiteral("*.png")},
                                                                  QDir::Files, QDir::Name);
        for (const QFileInfo &f : files)
            out.emplace_back(f.filePath());
        return out;
    }
    QString text(const QString &path)
    {
        return QString::fromUtf8(run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}));
    }

    tXemMapPrinterSettings &settings() { return map->PrinterSettings(); }
    void TearDown() override
    {
        messages::setHook({});
        TKartoid::setPrintQuestions({});
    }
    // Runs PrintMap, pressing "Печатать" in its dialog as soon as the dialog is up.
    void printMapPressingPrint()
    {
        QTimer press;
        press.setInterval(0);
        QObject::connect(&press, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<TXemMapPrint *>(w); dialog && dialog->isVisible()) {
                    press.stop();
                    dialog->PrintButton->click();
                    return;
                }
        });
        press.start();
        map->PrintMap();
    }
    QTemporaryDir dir;
};

TEST_F(PrintTest, ScreenPageAtTheChosenScaleLeavesTheScreenAlone)
{
    auto printer = pdf(QStringLiteral("measure.pdf"));
    map->MeasurePrinter(*printer);
    const TXemPrintState &st = map->PrintState();
    EXPECT_NEAR(st.Ppmm, 23.622, 0.001);
    EXPECT_EQ(st.MarginLeftPx, 472);
    EXPECT_EQ(st.MarginRightPx, 236);
    EXPECT_EQ(st.PrintableWidth, st.PageWidth - 472 - 236 - 24);
    EXPECT_NEAR(st.PrintableWidth / st.Ppmm, 179, 0.5);

    const float xWind = map->XWind(), yWind = map->YWind();
    const double scale = map->Scale();
    const QImage screen = map->BackBuffer().copy();
    struct Case {
        tScalePrint mode;
        int custom;
        double width, height; // world units on the page
    };
    for (const Case &c : {Case{S_x1, 0, 179, 266}, Case{S_Custom, 4000, 358, 532}, Case{S_Custom, 2000, 179, 266}}) {
        settings().MashtabPrint = c.mode;
        settings().CustomMashtab = c.custom;
        print(QStringLiteral("screen.pdf"));
        const QRectF page = map->PrintState().LastPageRect;
        EXPECT_NEAR(page.width(), c.width, 1) << c.custom;
        EXPECT_NEAR(page.height(), c.height, 1) << c.custom;
        EXPECT_NEAR(page.center().x(), 200, 1) << c.custom; // around the view's centre
        EXPECT_NEAR(page.center().y(), 150, 1) << c.custom;
    }
    EXPECT_EQ(map->XWind(), xWind);
    EXPECT_EQ(map->YWind(), yWind);
    EXPECT_EQ(map->Scale(), scale);
    EXPECT_EQ(map->ZoomFactor(), scale / 100);
    EXPECT_EQ(map->OutputFactor(), 1.0f);
    EXPECT_FALSE(map->PrintState().Printing);
    map->RedrawMap();
    EXPECT_EQ(map->BackBuffer(), screen);
}

TEST_F(PrintTest, WholeMapPrintsNumberedPagesOfTheGrid)
{
    // 400 x 300 world units in pages of 179 x 266: three columns, two rows.
    settings().PrintRegion = AllMap;
    settings().MashtabPrint = S_x1;
    struct Case {
        int pageX, pageY;
        size_t pages;
        const char *number; // the number printed on the last page
    };
    for (const Case &c : {Case{0, 0, 6, "3:2"}, Case{2, 0, 6, "3:2"}, Case{2, 1, 1, "2:1"}}) {
        settings().PageX = c.pageX;
        settings().PageY = c.pageY;
        const QString path = print(QStringLiteral("grid%1%2.pdf").arg(c.pageX).arg(c.pageY));
        EXPECT_EQ(pages(path).size(), c.pages) << c.pageX << "," << c.pageY;
        EXPECT_TRUE(text(path).contains(QLatin1String(c.number))) << c.number;
    }
    // The single page is the second of the first row.
    EXPECT_NEAR(map->PrintState().LastPageRect.left(), 179, 1);
}

TEST_F(PrintTest, PageCarriesFrameTitleAndScaleText)
{
    settings().Mashtab = true;
    settings().MashtabPrint = S_x1;
    const QString path = print(QStringLiteral("decorated.pdf"));
    const QString words = text(path);
    EXPECT_TRUE(words.contains(QStringLiteral("Карта Градника"))) << words.toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("1:2000"))) << words.toStdString();
    // The scale bar counts 20 metres to a centimetre, in Russian.
    EXPECT_TRUE(words.contains(QStringLiteral("40 м"))) << words.toStdString();
    EXPECT_FALSE(words.contains(QStringLiteral(" m"))) << words.toStdString();
    // The frame runs 1 mm outside the margins: 19 mm from the left edge, at 100 dpi pixel 75.
    const std::vector<QImage> sheet = pages(path, 100);
    ASSERT_EQ(sheet.size(), 1u);
    const QImage &img = sheet.front();
    int darkest = 255;
    for (int x = 71; x <= 78; ++x)
        darkest = std::min(darkest, qGray(img.pixel(x, img.height() / 2)));
    EXPECT_LT(darkest, 128);
    // Without a frame nothing dark stands there.
    settings().Border = false;
    const QImage bare = pages(print(QStringLiteral("bare.pdf")), 100).front();
    int lightest = 255;
    for (int x = 71; x <= 78; ++x)
        lightest = std::min(lightest, qGray(bare.pixel(x, bare.height() / 2)));
    EXPECT_GT(lightest, 200);
}

TEST_F(PrintTest, LayoutSketchPrintsNoHouseNumbersAndKeepsTheSetting)
{
    map->setScale(400); // house numbers are drawn above MinScaleAddress
    settings().NumberDom = true;
    settings().MashtabPrint = S_x1;
    EXPECT_TRUE(text(print(QStringLiteral("numbers.pdf"))).contains(QLatin1String("95")));

    settings().PrintRegion = AllMap;
    const QString path = print(QStringLiteral("layout.pdf"), true);
    EXPECT_EQ(pages(path).size(), 1u);
    const QString words = text(path);
    EXPECT_TRUE(words.contains(QStringLiteral("Макет распечатки карты масштаба 1:2000"))) << words.toStdString();
    EXPECT_FALSE(words.contains(QLatin1String("95"))) << words.toStdString();
    EXPECT_TRUE(settings().NumberDom);
    EXPECT_FALSE(map->PrintState().LayoutMode);
}

TEST_F(PrintTest, ARunThatCannotStartSaysWhyAndLeavesThePrinterUsable)
{
    QStringList messages;
    messages::setHook([&](messages::Kind, const QString &, const QString &text) { messages << text; return true; });
    QPrinter &printer = map->Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString unwritable = dir.filePath(QStringLiteral("no-such-folder/map.pdf"));
    printer.setOutputFileName(unwritable);
    printMapPressingPrint();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("не удалось создать файл"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("map.pdf"))) << messages[0].toStdString();

    // The printer set-up dialog can choose a file again, and the next run prints into it.
    const QString good = dir.filePath(QStringLiteral("again.pdf"));
    map->Printer().setOutputFileName(good);
    EXPECT_EQ(map->Printer().outputFileName(), good);
    printMapPressingPrint();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(pages(good).size(), 1u);
}

TEST_F(PrintTest, WithoutASystemPrinterThePdfWriterAsksForItsFile)
{
    // The PDF writer without a file is Qt's printer when the system has none.
    const QString chosen = dir.filePath(QStringLiteral("chosen.pdf"));
    QString suggested;
    TKartoid::PrintQuestions questions;
    questions.pdfFile = [&](QWidget *, const QString &proposal) {
        suggested = proposal;
        return chosen;
    };
    TKartoid::setPrintQuestions(questions);
    map->Printer().setOutputFormat(QPrinter::PdfFormat);
    map->Printer().setOutputFileName(QString());
    printMapPressingPrint();
    EXPECT_TRUE(suggested.endsWith(QStringLiteral("Карта Градника.pdf"))) << suggested.toStdString();
    EXPECT_EQ(pages(chosen).size(), 1u);
}

TEST_F(PrintTest, SheetsWithNothingOfTheMapAreNotPrinted)
{
    // Only the corners of the 400 x 300 map hold something: of the 3 x 2 sheets at one world unit
    // per millimetre, the first and the last.
    map->DeleteObject(0, true); // the background rectangle
    map->DeleteObject(0, true); // the house
    addRect(0, 0, 10, 10, kBlack);
    addRect(390, 290, 400, 300, kBlack);
    settings().PrintRegion = AllMap;
    settings().MashtabPrint = S_x1;
    auto printer = pdf(QStringLiteral("corners.pdf"));
    const std::vector<TXemPrintSheet> sheets = map->PrintSheets(*printer);
    ASSERT_EQ(sheets.size(), 6u);
    std::vector<bool> blank;
    for (const TXemPrintSheet &sheet : sheets)
        blank.push_back(sheet.Blank);
    EXPECT_EQ(blank, (std::vector<bool>{false, true, true, true, true, false}));
    EXPECT_EQ(map->SheetCount(*printer), 2);
    const QString path = print(QStringLiteral("corners.pdf"));
    EXPECT_EQ(pages(path).size(), 2u);
    const QString words = text(path);
    EXPECT_TRUE(words.contains(QLatin1String("1:1")) && words.contains(QLatin1String("3:2"))) << words.toStdString();
    // A chosen sheet that is blank prints nothing and says so.
    settings().PageX = 2;
    settings().PageY = 1;
    auto second = pdf(QStringLiteral("blank.pdf"));
    EXPECT_FALSE(map->PrintPages(*second, false));
    EXPECT_TRUE(map->PrintState().Failure.contains(QStringLiteral("2:1")));
}

TEST_F(PrintTest, ManySheetsAreAskedForAndAScaleFitsTheMapOnTheChosenNumber)
{
    settings().PrintRegion = AllMap;
    settings().MashtabPrint = S_x1;
    auto printer = pdf(QStringLiteral("dialog.pdf"));
    std::vector<int> asked;
    bool answer = false;
    TKartoid::PrintQuestions questions;
    questions.confirmSheets = [&](QWidget *, int sheets) {
        asked.push_back(sheets);
        return answer;
    };
    TKartoid::setPrintQuestions(questions);
    TXemMapPrint dialog(settings(), *printer, nullptr, map.get());
    EXPECT_EQ(dialog.SheetsLabel->text(), QStringLiteral("Листов: 6"));
    dialog.PrintButton->click(); // six sheets: asked, and "no" keeps the dialog open
    EXPECT_EQ(asked, std::vector<int>{6});
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    dialog.FitSheets->setValue(1);
    dialog.FitButton->click();
    EXPECT_TRUE(dialog.ScaleCustom->isChecked());
    EXPECT_EQ(settings().MashtabPrint, S_Custom);
    EXPECT_EQ(settings().CustomMashtab % 100, 0);
    EXPECT_GE(settings().CustomMashtab, 4470); // 400 x 300 world units on 179 x 266 mm at 1:2000
    EXPECT_LE(settings().CustomMashtab, 4500);
    EXPECT_EQ(map->SheetCount(*printer), 1);
    dialog.PrintButton->click(); // one sheet: printed without a question
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(map->FitMashtab(*printer, 2) < settings().CustomMashtab, true);
}

TEST_F(PrintTest, TheSketchShowsTheMapAndTheSheetGrid)
{
    auto printer = pdf(QStringLiteral("sketch.pdf"));
    auto mapPixels = [](const QImage &sketch) {
        int n = 0;
        for (int y = 0; y < sketch.height(); ++y)
            for (int x = 0; x < sketch.width(); ++x)
                n += sketch.pixel(x, y) == rgbOf(0xE0F0F0);
        return n;
    };
    settings().MashtabPrint = S_x1;
    {
        TXemMapPrint dialog(settings(), *printer, nullptr, map.get());
        EXPECT_GT(mapPixels(dialog.sketch()), 1000); // the page's part of the map fills the sheet's area
    }
    settings().PrintRegion = AllMap;
    TXemMapPrint dialog(settings(), *printer, nullptr, map.get());
    const QImage sketch = dialog.sketch();
    EXPECT_GT(mapPixels(sketch), 500);
    // The grid of 3 x 2 sheets over the map: dark lines cross the map's colour.
    int darkInMap = 0;
    for (int y = 1; y + 1 < sketch.height(); ++y)
        for (int x = 1; x + 1 < sketch.width(); ++x)
            if (qGray(sketch.pixel(x, y)) < 80 && sketch.pixel(x - 1, y) == rgbOf(0xE0F0F0)
                && sketch.pixel(x + 1, y) == rgbOf(0xE0F0F0))
                ++darkInMap;
    EXPECT_GT(darkInMap, 10);
}

TEST_F(PrintTest, APageShowsWhatTheScreenShowsAtThePageScale)
{
    // Street names are shown from Scale 200 on, district names up to Scale 100. The screen shows
    // the whole map at Scale 50; a page at one world unit per millimetre is the screen at 378.
    constexpr int kStreetNames = 31, kDistrictNames = 24;
    const int street = addText(150, 100, 8, QStringLiteral("Цветочный"));
    object(street).Category = kStreetNames;
    const int district = addText(120, 200, 20, QStringLiteral("ЗАРЕЧНЫЙ"));
    object(district).Category = kDistrictNames;
    auto shownAt = [](double scale, CategorySet &filter) {
        filter.set(kStreetNames, scale >= 200);
        filter.set(kDistrictNames, scale <= 100);
    };
    map->setFilter(true);
    map->OnFilterForScale = shownAt;
    map->setScale(50);
    CategorySet screen;
    shownAt(map->Scale(), screen);
    map->SetFilterBit(kStreetNames, screen.test(kStreetNames));
    map->SetFilterBit(kDistrictNames, screen.test(kDistrictNames));
    map->CentreAt(50, 150, 200);
    settings().MashtabPrint = S_x1;
    settings().Mashtab = true;
    EXPECT_NEAR(map->PrintDecisionScale(1.0), 377.95, 0.01);
    const QString words = text(print(QStringLiteral("scale.pdf")));
    EXPECT_TRUE(words.contains(QStringLiteral("Цветочный"))) << words.toStdString();
    EXPECT_FALSE(words.contains(QStringLiteral("ЗАРЕЧНЫЙ"))) << words.toStdString();
    // "Как на экране" keeps the screen's own decisions.
    settings().MashtabPrint = S_Current;
    const QString asScreen = text(print(QStringLiteral("screen-scale.pdf")));
    EXPECT_FALSE(asScreen.contains(QStringLiteral("Цветочный"))) << asScreen.toStdString();
    EXPECT_TRUE(asScreen.contains(QStringLiteral("ЗАРЕЧНЫЙ"))) << asScreen.toStdString();
}

TEST_F(PrintTest, RoundJoinsOfWideLinesHaveNoRim)
{
    // A wide light line bent at the page's middle: its round join prints as a plain disk, not
    // as a picture whose see-through edge the viewer smooths into a dark ring.
    map->DeleteObject(0, true);
    map->DeleteObject(0, true);
    add(iLine, {{110, 150}, {200, 150}, {200, 280}}, 0x80E0FF, 24, kWhite, 1);
    settings().MashtabPrint = S_x1;
    settings().Title = settings().Border = settings().ScaleBar = false;
    const QImage page = pages(print(QStringLiteral("join.pdf")), 300).front();
    // The page's middle (world 200, 150) lies 20 + 89.5 mm from the left and 10 + 133 mm from the top.
    const double dotsPerMm = 300 / 25.4;
    const QPointF join((20 + 89.5) * dotsPerMm, (10 + 133) * dotsPerMm);
    int darkest = 255;
    for (int a = 0; a < 360; a += 5)
        for (double r = 9; r <= 15; r += 0.5) {
            const QPoint p = (join + QPointF(std::cos(a * M_PI / 180) * r, std::sin(a * M_PI / 180) * r) * dotsPerMm).toPoint();
            darkest = std::min(darkest, qGray(page.pixel(p)));
        }
    EXPECT_GT(darkest, 200); // the line's own colour and its smoothed edge towards the white paper
}

TEST_F(PrintTest, DialogEditsTheSettingsObjectItself)
{
    settings().PrintRegion = CurrentEkran;
    auto printer = pdf(QStringLiteral("dialog.pdf"));
    {
        TXemMapPrint dialog(settings(), *printer);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Печать"));
        EXPECT_FALSE(dialog.LayoutButton->isEnabled()); // only for the whole map
        dialog.RegionAll->setChecked(true);
        EXPECT_TRUE(dialog.LayoutButton->isEnabled());
        dialog.PageX->setValue(3);
        dialog.PageY->setValue(2);
        dialog.ClearPages->click();
        dialog.MarginLeft->setValue(25);
        dialog.PrintButton->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(settings().PrintRegion, AllMap);
    EXPECT_EQ(settings().LeftMargin, 25);
    EXPECT_EQ(settings().PageX, 0);
    EXPECT_EQ(settings().PageY, 0);
    EXPECT_FLOAT_EQ(settings().BorderWidth, 0.5f); // the frame keeps its fraction
    {
        TXemMapPrint dialog(settings(), *printer);
        EXPECT_EQ(dialog.MarginLeft->value(), 25);
        dialog.LayoutButton->click();
        EXPECT_EQ(dialog.result(), TXemMapPrint::LayoutResult);
    }
}

} // namespace
