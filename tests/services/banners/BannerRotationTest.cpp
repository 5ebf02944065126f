// The banner cursors' rules over a small advertising table: what each timer tick shows, which
// records fill the splash, and where a click leads.

#include "banners/BannerRotation.h"
#include "DataMod.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

using banners::Banner;

// An advertising row: the firm it belongs to, its rotator picture (none: null) and whether it
// takes part in the rotator.
struct Ad {
    // A nonzero number in these tests, because a tick or place without a picture reports link 0.
    int link;
    std::optional<QByteArray> picture;
    bool rotator = true;
};

class BannerRotationTest : public ::testing::Test
{
protected:
    void SetUp() override { open(); }

    // A new, empty data module in a folder of its own.
    void open()
    {
        // The old module goes before its folder: replacing m_dir deletes the directory that the
        // module's files lie in.
        m_dm.reset();
        m_dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(m_dir->isValid());
        m_dm = std::make_unique<TDM>(m_dir->path());
        ASSERT_TRUE(m_dm->OpenDatabases(false)) << m_dm->OpenError().toStdString();
    }

    // Writes the rows in order and reopens the rotator cursor on its first row.
    TTableView &rotator(const std::vector<Ad> &ads)
    {
        // Rows are only appended and IDs restart at 1, so a second set of rows needs open() first,
        // unless the table is still empty.
        TTableView &all = *m_dm->ReklamaTable1;
        int id = 1;
        for (const Ad &ad : ads) {
            EXPECT_TRUE(all.Append());
            all.FieldByName("ID").setAsInteger(id++);
            all.FieldByName("Link").setAsInteger(ad.link);
            // Both place flags, and below both picture fields, get the same values, so one list of
            // rows feeds the rotator and the splash alike.
            all.FieldByName("fBannerRotator").setAsInteger(ad.rotator ? 1 : 0);
            all.FieldByName("fBannerZastav").setAsInteger(ad.rotator ? 1 : 0);
            if (ad.picture) {
                all.FieldByName("BannerRotator").setAsBytes(*ad.picture);
                all.FieldByName("BannerZastav").setAsBytes(*ad.picture);
            }
            EXPECT_TRUE(all.Post()) << all.LastError().toStdString();
        }
        // The rows were posted through another view, so both reading cursors are reopened and
        // stand on their first record.
        for (TTableView *view : { m_dm->ReklamaRotator, m_dm->ZastavBanner }) {
            view->Close();
            view->Open();
        }
        return *m_dm->ReklamaRotator;
    }

    // Declared before m_dm and so destroyed after it: the module is gone before its folder is
    // removed.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TDM> m_dm;
};

// One run of ticks. shown and links run in parallel, one entry a tick, and must be equally long
// because the loop indexes links by the position in shown.
struct TickCase {
    const char *name;
    std::vector<Ad> ads;
    // Pictures the ticks show in turn ("" = the tick keeps the old picture) and their links.
    std::vector<QByteArray> shown;
    std::vector<int> links;
};

// A tick moves the cursor on and then reads it. With A, B, C and the cursor on A, the first tick
// gives B, then C, then A again after the wrap.
TEST_F(BannerRotationTest, EachTickShowsTheNextRecordAndWrapsAround)
{
    const TickCase cases[] = {
        { "one record: always the same", { { 7, "A" } }, { "A", "A", "A" }, { 7, 7, 7 } },
        { "the start tick already moved on to the second",
            { { 1, "A" }, { 2, "B" }, { 3, "C" } }, { "B", "C", "A", "B" }, { 2, 3, 1, 2 } },
        { "a record without a picture keeps the old one for that tick",
            { { 1, "A" }, { 2, std::nullopt }, { 3, "C" } }, { "", "C", "A" }, { 0, 3, 1 } },
        { "rows outside the place do not take part",
            { { 1, "A" }, { 9, "X", false }, { 3, "C" } }, { "C", "A", "C" }, { 3, 1, 3 } },
    };
    for (const TickCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty table, since rotator() would add its rows to those of the case
        // before.
        open();
        TTableView &cursor = rotator(c.ads);
        for (size_t i = 0; i < c.shown.size(); ++i) {
            const Banner banner = banners::nextBanner(cursor, banners::kRotatorField);
            EXPECT_EQ(banner.picture, c.shown[i]) << "tick " << i;
            EXPECT_EQ(banner.link, c.links[i]) << "tick " << i;
        }
    }
}

TEST_F(BannerRotationTest, EmptyOrClosedCursorShowsNothingAndLeadsNowhere)
{
    TTableView &cursor = rotator({});
    int link = -1;
    EXPECT_TRUE(banners::nextBanner(cursor, banners::kRotatorField).picture.isEmpty());
    EXPECT_FALSE(banners::currentLink(cursor, link));
    // This reopens the same view object, so the reference in cursor stays valid and now stands on
    // the new row.
    rotator({ { 4, "A" } });
    EXPECT_TRUE(banners::currentLink(cursor, link));
    EXPECT_EQ(link, 4);
    // The row is still in the table, so what follows tests the closed state and not emptiness.
    cursor.Close();
    EXPECT_TRUE(banners::nextBanner(cursor, banners::kRotatorField).picture.isEmpty());
    EXPECT_FALSE(banners::currentLink(cursor, link));
}

// A record without a picture still uses up its place: record 2 leaves the second place empty with
// link 0, C stays third, and records 5 and 6 are not shown.
TEST_F(BannerRotationTest, SplashTakesTheFirstFourRecordsOnePerPlace)
{
    rotator({ { 1, "A" }, { 2, std::nullopt }, { 3, "C" }, { 4, "D" }, { 5, "E" }, { 6, "F" } });
    const std::vector<Banner> places = banners::splashBanners(*m_dm->ZastavBanner, banners::kSplashField);
    ASSERT_EQ(places.size(), 4u);
    const QByteArray pictures[] = { "A", "", "C", "D" };
    const int links[] = { 1, 0, 3, 4 };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(places[i].picture, pictures[i]) << i;
        EXPECT_EQ(places[i].link, links[i]) << i;
    }
}

TEST_F(BannerRotationTest, SplashWithFewerRecordsLeavesTheLastPlacesEmpty)
{
    rotator({ { 1, "A" }, { 2, "B" } });
    const std::vector<Banner> places = banners::splashBanners(*m_dm->ZastavBanner, banners::kSplashField);
    // The result has four entries however few records there are, so callers can index every place.
    ASSERT_EQ(places.size(), 4u);
    EXPECT_EQ(places[1].picture, "B");
    EXPECT_TRUE(places[2].picture.isEmpty());
    EXPECT_TRUE(places[3].picture.isEmpty());
    // firstBanner gives record 1 even though splashBanners has just used the same cursor.
    EXPECT_EQ(banners::firstBanner(*m_dm->ZastavBanner, banners::kSplashField).link, 1);
}

} // namespace
