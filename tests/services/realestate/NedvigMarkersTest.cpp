// Real-estate markers on a small hand-made map: which building takes which listed address
// (first address, second address, own markers passed over), where the marker stands and what it
// carries, and that removing takes every marker away.

#include "Kartoid.h"
#include "realestate/NedvigMarkers.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Lays out seven buildings in a row, places markers for listed addresses on them and checks who
// got which. The buildings' indexes, 0 to 6 in the order they are posted, are what the expected
// pairs refer to, so adding or reordering one in SetUp shifts those numbers. The count taken
// before any marker is placed tells where the markers' own indexes begin and what must remain
// after removal.
class NedvigMarkersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_map = std::make_unique<TKartoid>();
        m_map->resize(400, 300);
        m_map->setInstrument(iPolygon);
        building(0, "Лесная", "12"); // 0
        building(40, "Лесная", "12"); // 1
        building(80, "Мира", "5", "Лесная", "14"); // 2: a corner house
        // Its address equals a listed one, but its category makes it a marker and not a building,
        // so the entry must go to building 4.
        building(120, "Садовая", "1", "", "", 400000); // 3: a firm marker
        building(160, "Садовая", "1"); // 4
        building(200, "Лесная", "14"); // 5
        building(240, "Мира", "7", "Лесная", "12"); // 6
        m_map->setInstrument(iPick);
        // Taken after the last building, so the first marker is expected at exactly this index.
        m_before = m_map->ObjectCount();
    }

    void building(float x, const char *street, const char *house, const char *street1 = "", const char *house1 = "",
        int category = 1)
    {
        // Opens the object buffer that the following lines fill; nothing joins the map until
        // PostObject.
        m_map->NewObject();
        m_map->BufferObject().Category = category;
        m_map->SetPoint(0, x, 100);
        m_map->SetPoint(1, x + 20, 100);
        m_map->SetPoint(2, x + 20, 130);
        m_map->SetPoint(3, x, 130);
        m_map->BufferAddress().Town = QStringLiteral("Город");
        m_map->BufferAddress().Street = QString::fromUtf8(street);
        m_map->BufferAddress().House = QString::fromUtf8(house);
        m_map->BufferAddress().Street1 = QString::fromUtf8(street1);
        m_map->BufferAddress().House1 = QString::fromUtf8(house1);
        m_map->PostObject();
    }

    static nedvig::MarkerEntry entry(const char *street, const char *house)
    {
        // -1 stands for "no marker yet", the value that removeMarkers must bring back.
        return { -1, QString(), QString::fromUtf8(street), QString::fromUtf8(house) };
    }

    std::unique_ptr<TKartoid> m_map;
    int m_before = 0;
};

} // namespace

TEST_F(NedvigMarkersTest, EachBuildingTakesTheFirstAddressItCarries)
{
    // The second entry repeats the first in capitals. Street names match in any case, so the two
    // share one address and each gets a building of its own.
    std::vector<nedvig::MarkerEntry> entries = { entry("Лесная", "12"), entry("ЛЕСНАЯ", "12"), entry("Лесная", "14"),
        entry("Садовая", "1"), entry("Нет такой", "1") };
    const std::vector<int> created = nedvig::placeMarkers(*m_map, entries);

    // Building -> the entry it marked: 0 -> A, 1 -> B (A has one), 2 -> C by its second address,
    // 3 passed over, 4 -> D, 5 none (C has one), 6 -> A again by its second address.
    const std::vector<std::pair<int, size_t>> expected = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 4, 3 }, { 6, 0 } };
    // Guards the indexing of created below.
    ASSERT_EQ(created.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        const auto [building, n] = expected[k];
        EXPECT_EQ(created[k], m_before + int(k));
        // Loads the marker into the buffer, which the checks after it read.
        m_map->EditObject(created[k]);
        const TXemMapObjectMem &marker = m_map->BufferObject();
        EXPECT_EQ(marker.Category, nedvig::kMarkerCategory);
        EXPECT_EQ(marker.Kind, cZametka);
        EXPECT_EQ(marker.Ploskost, nedvig::kMarkerLayer);
        TXemMapZametka note;
        ASSERT_TRUE(m_map->GetBufferNote(note));
        EXPECT_EQ(note.NameLib, QStringLiteral("ZNAK"));
        EXPECT_EQ(note.NamePic, QStringLiteral("2"));
        EXPECT_FLOAT_EQ(note.X, m_map->Object(building)->CentreX) << building;
        EXPECT_FLOAT_EQ(note.Y, m_map->Object(building)->CentreY) << building;
        // Both sides are raised to capitals because one entry is written that way.
        EXPECT_EQ(m_map->BufferAddress().Street.toUpper(), entries[n].Street.toUpper());
        EXPECT_EQ(m_map->BufferAddress().House, entries[n].House);
    }
    // The first entry marked buildings 0 and 6 and keeps the later marker, created[4] and not
    // created[0].
    EXPECT_EQ(entries[0].MarkerIndex, created[4]);
    EXPECT_EQ(entries[1].MarkerIndex, created[1]);
    EXPECT_EQ(entries[2].MarkerIndex, created[2]);
    EXPECT_EQ(entries[3].MarkerIndex, created[3]);
    EXPECT_EQ(entries[4].MarkerIndex, -1);
    EXPECT_EQ(nedvig::markerIndexes(*m_map), created);

    nedvig::removeMarkers(*m_map, entries);
    EXPECT_EQ(m_map->ObjectCount(), m_before);
    EXPECT_TRUE(nedvig::markerIndexes(*m_map).empty());
    // A stale index would point at an object that no longer exists.
    for (const auto &e : entries)
        EXPECT_EQ(e.MarkerIndex, -1);
}

TEST_F(NedvigMarkersTest, NothingListedOrNothingOnTheMapPlacesNoMarker)
{
    std::vector<nedvig::MarkerEntry> none;
    EXPECT_TRUE(nedvig::placeMarkers(*m_map, none).empty());
    // Most buildings have an empty second address, so the empty entry checks that blank does not
    // match blank.
    std::vector<nedvig::MarkerEntry> elsewhere = { entry("Лесная", "99"), entry("", "") };
    EXPECT_TRUE(nedvig::placeMarkers(*m_map, elsewhere).empty());
    EXPECT_EQ(m_map->ObjectCount(), m_before);
}
