// gradnik-tips DEMO_DIR OUT_DIR: starts the guide's main window on the city in DEMO_DIR, does in
// it what each tip of the tips window describes and keeps a picture of the part of the window
// that shows it, as OUT_DIR/clueN.png (260 x 300: the tips show them at 130 x 150, sharp on
// screens of double density). Runs on any Qt platform (offscreen or a virtual X server).

#include "CityServices.h"
#include "DataMod.h"
#include "GuideApplication.h"
#include "Kartoid.h"
#include "MainUnit.h"
#include "MapCursors.h"
#include "Pictures.h"
#include "Rubrikator.h"
#include "settings/FormConfig.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QToolButton>
#include <cstdio>
#include <functional>

namespace {

constexpr int kWidth = 260;
constexpr int kHeight = 300;

enum class Fit { Cover, Contain };

// The picture of one tip: the shot fitted into the card, on white, with a rounded frame in the
// tips' blue.
QImage card(const QImage &shot, Fit fit)
{
    QImage out(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::white);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF inner(6, 6, kWidth - 12, kHeight - 12);
    QPainterPath clip;
    clip.addRoundedRect(inner, 10, 10);
    p.setClipPath(clip);
    if (!shot.isNull()) {
        const QSizeF size = shot.size().scaled(inner.size().toSize(),
            fit == Fit::Cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        QRectF target(QPointF(), size);
        target.moveCenter(inner.center());
        p.drawImage(target, shot);
    }
    p.setClipping(false);
    p.setPen(QPen(QColor(0x2B, 0x60, 0xDE), 3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(inner, 10, 10);
    return out;
}

QImage grabOf(QWidget *widget, const QRect &rect = QRect())
{
    QCoreApplication::processEvents();
    return widget->grab(rect.isNull() ? QRect(QPoint(), widget->size()) : rect).toImage();
}

// Draws a cursor picture or glyph onto a shot at `at` (shot pixels), twice its size.
void markWith(QImage &shot, const QImage &mark, QPointF at)
{
    QPainter p(&shot);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(at, QSizeF(mark.size()) * 2), mark);
}

// The category with the most firms among the first rows of the category table.
int busiestCategory(TForm1 &form)
{
    TDM &dm = *form.DM();
    std::vector<int> ids;
    TTableView &categories = *dm.KategTable;
    for (categories.First(); !categories.Eof() && ids.size() < 300; categories.Next())
        ids.push_back(categories.FieldByName(QStringLiteral("ID")).AsInteger());
    int best = -1, bestCount = 0;
    for (int id : ids) {
        const int count = dm.CategoryFirmIDs(id);
        if (count > bestCount && count <= 12) {
            best = id;
            bestCount = count;
        }
    }
    dm.ResetFirmFilter();
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: gradnik-tips DEMO_DIR OUT_DIR\n");
        return 2;
    }
    const QString demo = QString::fromLocal8Bit(argv[1]);
    const QDir out(QString::fromLocal8Bit(argv[2]));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "gradnik-tips: cannot make %s\n", argv[2]);
        return 1;
    }
    prepareGuideApplication();
    registerCityServices();

    TForm1 form(demo);
    form.setGeometry(0, 0, 1400, 900);
    if (!form.FormCreate(nullptr))
        return 1;
    form.show();
    form.FitWholeMap();
    TKartoid &map = *form.Karta;
    const QRect mapRect = map.geometry();
    float cx = 0, cy = 0;
    map.GetCenter(cx, cy);
    const double wholeScale = map.Scale();

    auto save = [&](int n, const QImage &shot, Fit fit) {
        const QString name = out.filePath(QStringLiteral("clue%1.png").arg(n));
        if (!card(shot, fit).save(name)) {
            std::fprintf(stderr, "gradnik-tips: cannot write %s\n", qPrintable(name));
            std::exit(1);
        }
    };
    auto mapAt = [&](double scale) {
        map.CentreAt(scale, cy, cx);
        map.RedrawMap();
        return grabOf(&map, QRect(map.width() / 2 - 260, map.height() / 2 - 300, 520, 600));
    };

    // 1. Moving the map: the map's edge with the edge-scroll arrow.
    {
        QImage shot = mapAt(wholeScale * 4);
        markWith(shot, MapCursors::picture(MapCursors::XemLeft), QPointF(8, shot.height() / 2.0 - 32));
        save(1, shot, Fit::Cover);
    }
    // 2. Zooming: a closer look with the magnifier.
    {
        QImage shot = mapAt(wholeScale * 12);
        markWith(shot, pictures::glyph(pictures::Glyph::Zoom, 32, QColor(0x2B, 0x60, 0xDE)).toImage(),
            QPointF(shot.width() / 2.0 - 32, shot.height() / 2.0 - 32));
        save(2, shot, Fit::Cover);
    }
    // 3. An object's card: the houses close up under the pick pointer, beside the firm list.
    {
        QImage shot = mapAt(wholeScale * 30);
        markWith(shot, pictures::glyph(pictures::Glyph::Pick, 32, Qt::black).toImage(),
            QPointF(shot.width() / 2.0, shot.height() / 2.0));
        save(3, shot, Fit::Cover);
    }
    // 4. The rubricator with a category typed in.
    if (auto *rubrikator = form.findChild<TFrameRubrikator *>()) {
        form.RubrikatorClick();
        rubrikator->sEdit1->setText(QStringLiteral("кафе"));
        rubrikator->Timer2Timer(); // the filter runs at once instead of after its pause
        QCoreApplication::processEvents();
        save(4, grabOf(form.sPanel1, QRect(0, 0, form.sPanel1->width(), 430)), Fit::Contain);
        rubrikator->sEdit1->clear();
        rubrikator->Timer2Timer();
    }
    // 5. The search.
    form.SearshClick();
    save(5, grabOf(form.sPanel1, QRect(0, 0, form.sPanel1->width(), 380)), Fit::Contain);
    // 6. Transport.
    form.TransportClick();
    save(6, grabOf(form.sPanel1, QRect(0, 0, form.sPanel1->width(), 420)), Fit::Contain);
    // 7 - 8. The firms of a category on the map, and their cards.
    form.RubrikatorClick();
    const int category = busiestCategory(form);
    if (category >= 0)
        form.ShowCategoryFirms(category);
    map.CentreAt(wholeScale, cy, cx);
    map.RedrawMap();
    save(7, grabOf(&map), Fit::Cover);
    save(8, grabOf(form.AdvPanel6, QRect(0, 0, form.AdvPanel6->width(), 340)), Fit::Contain);
    // 9. Measuring: the instrument buttons.
    form.SelectInstrument(iMeasure);
    save(9, grabOf(form.TePanel2, QRect(0, 0, 190, 48)), Fit::Contain);
    form.SelectInstrument(iPick);
    // 10. The whole city.
    form.FitWholeMap();
    save(10, grabOf(&map), Fit::Cover);
    // 11. The map turned.
    form.RotateMap(45);
    save(11, grabOf(&map), Fit::Cover);
    form.RotateMap(-45);
    // 12. The 3D view and smoothing switches over houses in 3D.
    {
        form.CheckBox3D->setChecked(true);
        form.CheckBoxSmooth->setChecked(true);
        map.CentreAt(wholeScale * 40, cy, cx);
        map.RedrawMap();
        QImage shot = grabOf(form.Panel1, QRect(mapRect.left(), mapRect.top(), 420, 480));
        save(12, shot, Fit::Cover);
        form.CheckBoxSmooth->setChecked(false);
    }
    // 13 - 14. The map menu: a note, hiding the logos.
    {
        form.MapMenu->adjustSize();
        const QList<QAction *> actions = form.MapMenu->actions();
        if (!actions.isEmpty())
            form.MapMenu->setActiveAction(actions.front());
        save(13, grabOf(form.MapMenu), Fit::Contain);
        form.MapMenu->setActiveAction(form.ActionLogos);
        save(14, grabOf(form.MapMenu), Fit::Contain);
    }
    // 15 (the help tip) and 16 (the city's news): the right-hand buttons, the header banner.
    const QRect right(form.TePanel2->width() - 170, 0, 170, 48);
    save(17, grabOf(form.TePanel2, right), Fit::Contain);
    save(16, grabOf(form.TePanel2, QRect(form.VIPBANNER->geometry().adjusted(-20, -4, 20, 4))), Fit::Contain);
    // 17 (the settings tip): the settings window.
    {
        TFormConfig settings(form);
        settings.show();
        save(15, grabOf(&settings), Fit::Contain);
        settings.hide();
    }
    form.CloseAllowed = true;
    std::printf("gradnik-tips: 17 pictures in %s\n", qPrintable(out.path()));
    return 0;
}
