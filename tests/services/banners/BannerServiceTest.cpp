// The banners in the guide over the small demo city: the splash's four places, the header and
// rotating banners after start, clicks leading to the advertiser, the exit window, and firm
// logos on the map from pictures of every kind.

#include "banners/BannerRotation.h"
#include "banners/BannerService.h"
#include "CityServices.h"
#include "DataMod.h"
#include "banners/FormExit.h"
#include "MessageHook.h"
#include "PictureDecoder.h"
#include "XemIcon.h"
#include "Zastav.h"

#include "../../app/DemoCityFixture.h"
#include "MainUnit.h"

#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QProgressBar>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A QLabel holds either a movie, as for an animated picture, or a still pixmap, so both have to be
// looked at.
bool showsPicture(const QLabel *place)
{
    return place->movie() != nullptr || !place->pixmap().isNull();
}

// Sends press and release at the widget's centre. sendEvent delivers at once, so the effects of
// the click can be checked as soon as this returns. The release names the left button as its cause
// but holds no button down, as in a real click.
void click(QWidget *widget)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    for (QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
}

class BannerServiceTest : public SmallDemoCityTest
{
protected:
    void SetUp() override
    {
        // The services are registered, and the hooks and temporary folder set, before the form
        // exists, so that FormCreate already runs with them.
        registerCityServices();
        messages::setHook([](messages::Kind, const QString &, const QString &) { return true; });
        TForm1::setTempFolder(m_temp.path());
        // Records each path that is opened, so that tests can count the documents and read their
        // contents.
        TForm1::setOpenDocumentHook([this](const QString &path) {
            m_opened << path;
            return true;
        });
        splash = std::make_unique<TFormZastav>();
        form = std::make_unique<TForm1>(demoCityPath());
        // FormCreate fills the splash and makes the start tick, so each test begins with banners
        // already showing.
        ASSERT_TRUE(form->FormCreate(splash.get()));
        // The cast reaches TickRotator and CreateExitWindow; it gives null if the form's banners
        // are of another type.
        places = dynamic_cast<TBannerPlaces *>(form->Banners());
        ASSERT_NE(places, nullptr);
    }
    void TearDown() override
    {
        // The form was handed the splash's pointer, so it goes first. The hooks are cleared after
        // both, because the one for documents captures this fixture and must not outlive it.
        form.reset();
        splash.reset();
        TForm1::setOpenDocumentHook({});
        TForm1::setTempFolder(QString());
        messages::setHook({});
    }

    // Whether the firm's first advertising row carries an article.
    bool hasArticle(int link)
    {
        // Walks the table that the form uses and leaves its cursor on the row found. The first row
        // of the firm decides, even if a later one has an article; a firm without rows counts as
        // having none.
        TTableView &ads = *form->DM()->ReklamaTable1;
        for (ads.First(); !ads.Eof(); ads.Next())
            if (ads.FieldByName("Link").AsInteger() == link)
                return !ads.FieldByName("Statja").IsNull();
        return false;
    }

    QTemporaryDir m_temp;
    QStringList m_opened;
    std::unique_ptr<TFormZastav> splash;
    std::unique_ptr<TForm1> form;
    // Borrowed from the form and not deleted here; not to be used once form is reset.
    TBannerPlaces *places = nullptr;
};

TEST_F(BannerServiceTest, SplashShowsFourBannersAndTheWindowItsBannersAtOnce)
{
    // The splash is never shown here, so isVisibleTo asks whether a place would be visible if the
    // splash were. A link of 0 would mean a place without an advertiser.
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(splash->BAN[i]->isVisibleTo(splash.get())) << i;
        EXPECT_TRUE(showsPicture(splash->BAN[i])) << i;
        EXPECT_NE(splash->BannerLink[i], 0) << i;
    }
    EXPECT_TRUE(showsPicture(form->VIPBANNER));
    EXPECT_TRUE(showsPicture(form->ROTATOR));

    // The start tick already moved each cursor to its second record.
    for (TTableView *cursor : { form->DM()->VIPBANNER, form->DM()->ReklamaRotator }) {
        // currentLink reads the record the cursor stands on. The link is taken before First and
        // Next move the cursor to the second record for comparison.
        int shown = 0, second = 0;
        ASSERT_TRUE(banners::currentLink(*cursor, shown));
        cursor->First();
        cursor->Next();
        ASSERT_TRUE(banners::currentLink(*cursor, second));
        EXPECT_EQ(shown, second) << cursor->Name().toStdString();
    }
}

// As many ticks as there are records must lead back to the start. With three records the cursor
// goes from the second to the third, the first and the second again. A single record would prove
// nothing, hence the minimum of two.
TEST_F(BannerServiceTest, RotatorTicksGoRoundTheRecords)
{
    TTableView &cursor = *form->DM()->ReklamaRotator;
    const int records = cursor.RecordCount();
    ASSERT_GE(records, 2);
    int first = 0, link = 0;
    ASSERT_TRUE(banners::currentLink(cursor, first));
    for (int i = 0; i < records; ++i)
        places->TickRotator();
    ASSERT_TRUE(banners::currentLink(cursor, link));
    EXPECT_EQ(link, first);
}

TEST_F(BannerServiceTest, ClickOnTheRotatorListsItsFirmAndOpensTheArticle)
{
    int link = 0;
    // Read before the click, while the cursor stands on the record whose picture is showing.
    ASSERT_TRUE(banners::currentLink(*form->DM()->ReklamaRotator, link));
    click(form->ROTATOR);
    EXPECT_EQ(form->CurrentSection, 1);
    EXPECT_EQ(form->DM()->FirmFilterIDs.ids(), std::vector<int> { link });
    // The firm is listed in either case, but a document opens only if its advertising row has an
    // article.
    EXPECT_EQ(m_opened.size(), hasArticle(link) ? 1 : 0);
}

TEST_F(BannerServiceTest, ClickOnASplashBannerOpensTheAdvertisersArticle)
{
    // The advertiser of the first place gets an article of its own.
    const int link = splash->BannerLink[0];
    // The article is written into the firm's row first, so the test does not depend on which demo
    // firms have one.
    TTableView &ads = *form->DM()->ReklamaTable1;
    ASSERT_TRUE(ads.Locate("Link", { link }));
    ASSERT_TRUE(ads.Edit());
    ads.FieldByName("Statja").setAsBytes("ITSF article");
    ASSERT_TRUE(ads.Post());
    click(splash->BAN[0]);
    ASSERT_EQ(m_opened.size(), 1);
    // The path that was opened leads to a file holding exactly the bytes of the field.
    QFile copy(m_opened.front());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "ITSF article");
    // The splash click leaves the firm list alone.
    EXPECT_EQ(form->CurrentSection, 0);
}

TEST_F(BannerServiceTest, ExitWindowShowsTheFirstExitBannerAndLeadsToItsFirm)
{
    // The caller owns the window that CreateExitWindow returns.
    std::unique_ptr<TFormExit> window(places->CreateExitWindow());
    EXPECT_TRUE(showsPicture(window->Image2));
    const banners::Banner first = banners::firstBanner(*form->DM()->EXITBANNER, banners::kExitField);
    EXPECT_EQ(window->BannerLink, first.link);
    EXPECT_EQ(window->size(), QSize(265, 297));
    click(window->Image2);
    EXPECT_EQ(m_opened.size(), hasArticle(first.link) ? 1 : 0);
}

// Each logo of type 1 must be registered on the map under its own ID and have the size that
// decoding its bytes gives. Rows of other types are skipped.
TEST_F(BannerServiceTest, LogosOfEveryPictureKindStandOnTheMap)
{
    TTableView &logos = *form->DM()->MapBannersTable;
    QSet<int> kinds;
    for (logos.First(); !logos.Eof(); logos.Next()) {
        if (logos.FieldByName("Typ").AsInteger() != 1)
            continue;
        const QByteArray bytes = logos.FieldByName("Picture").AsBytes();
        kinds.insert(int(pictures::kindOf(bytes)));
        const QImage *icon = form->XemIcon1->GetPicture("REKLAMA", logos.FieldByName("ID").AsString());
        ASSERT_NE(icon, nullptr) << bytes.left(3).toHex().toStdString();
        EXPECT_EQ(icon->size(), pictures::decode(bytes).size());
    }
    // The demo city has to keep at least one logo of each of three picture kinds; otherwise this
    // count fails although each icon is right.
    EXPECT_EQ(kinds.size(), 3);
}

// Fifty ticks bring the bar to 100 with the window still open; only the next tick closes it, with
// the result Accepted.
TEST(FormExitTest, ClosesByItselfAfterFiftyOneTicks)
{
    TFormExit window;
    window.Timer1.stop(); // the test drives the ticks
    window.show();
    for (int tick = 1; tick <= 50; ++tick)
        window.TimerTick();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.ProgressBar1->value(), 100);
    window.TimerTick();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

// Neither way closes the window on the spot. A plain QDialog would reject at once on Escape, but
// here the window stays visible until the next tick, which finds the counter set to its end.
TEST(FormExitTest, EscapeOrTheLabelStripCloseItAtTheNextTick)
{
    for (bool byKey : { true, false }) {
        TFormExit window;
        window.Timer1.stop();
        window.show();
        if (byKey) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(&window, &press);
        } else {
            click(window.LabelStrip);
        }
        EXPECT_TRUE(window.isVisible()) << byKey;
        window.TimerTick();
        EXPECT_FALSE(window.isVisible()) << byKey;
        EXPECT_EQ(window.Counter, 200);
    }
}

} // namespace
