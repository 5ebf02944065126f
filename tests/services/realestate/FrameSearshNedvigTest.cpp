// The real-estate frame over the small demo city: the choice lists, searches checked against the
// offers read directly, cards, links, history, markers on the real map, photos and printing.

#include "DataMod.h"
#include "../../app/DemoCityFixture.h"
#include "Kartoid.h"
#include "NedvigTestSupport.h"
#include "realestate/FrameSearshNedvig.h"
#include "realestate/NedvigFilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One offer as the search sees it.
struct Offer {
    // SetUp fills an Offer by position, so the order of these members must match the order of the
    // columns read there.
    int id, kind, rajon, street, komnat, cena, square, novostroy, rieltor;
    QString house;
};

// The fixture holds two views of the same data: what the frame lists, and m_offers, read straight
// from the table. The tests filter m_offers with a plain condition and compare the result with the
// rows of the grid.
class FrameSearshNedvigTest : public SmallDemoCityTest
{
protected:
    void SetUp() override
    {
        openCityAndMap(m_dm, m_map);
        // A fatal assertion inside the helper only returns from the helper, so without this check
        // the set-up would go on with a missing module or map.
        if (HasFatalFailure())
            return;
        // The guide takes the map and the module, and the frame takes the guide, which fixes the
        // order of construction.
        m_guide = std::make_unique<NedvigTestGuide>(m_map.get(), m_dm.get());
        m_frame = std::make_unique<TFrameSearshNedvig>(m_guide.get());
        m_frame->Init();
        // Stands in for the user: it keeps the question's text and gives the answer the test has
        // put in m_answer.
        m_frame->OnAskQuestion = [this](const QString &text) {
            m_questions << text;
            return m_answer;
        };
        // Takes the place of the photo window. It walks the whole source and keeps the IDs in the
        // source's order, starting afresh at each call.
        m_frame->OnShowPhotos = [this](TTableView *source, const QString &caption) {
            m_photoCaption = caption;
            m_photoIds.clear();
            for (source->First(); !source->Eof(); source->Next())
                m_photoIds.push_back(source->FieldByName("ID").AsInteger());
        };
        m_frame->OnOpenUrl = [](const QUrl &) {};

        // A view of its own, with its own cursor and filter, so a filter set on the module's
        // Nedvigimost view cannot narrow the offers used for comparison.
        TTableView all("all", m_dm->BaseDatabase(), m_dm->TableDeclaration("BASE", "Nedvigimost.ADT"));
        ASSERT_TRUE(all.Open());
        for (all.First(); !all.Eof(); all.Next()) {
            auto i = [&all](const char *f) { return all.FieldByName(QString::fromLatin1(f)).AsInteger(); };
            m_offers.push_back({ i("ID"), i("Type_Nedvig"), i("Rajon"), i("Street"), i("Komnat"), i("Cena"),
                i("Square_Sum"), i("Novostroy"), i("Rieltor"), all.FieldByName("House").AsString() });
        }
        // With only a handful of offers, many searches would come out empty and agree without
        // proving much.
        ASSERT_GE(m_offers.size(), 20u);
    }

    // Returns the offers in grid order. Row 0 is the grid's heading, and a card row has Header
    // false, so an unfolded offer still counts once.
    std::vector<int> listedIds() const
    {
        std::vector<int> ids;
        for (int row = 1; row < m_frame->NedvigGrid->rowCount(); ++row)
            if (const auto record = m_frame->NedvigRow(row); record && record->Header)
                ids.push_back(record->ID);
        return ids;
    }

    // A set, because the searches are compared by content and not by order.
    QSet<int> expectedIds(const std::function<bool(const Offer &)> &keep) const
    {
        QSet<int> ids;
        for (const Offer &o : m_offers)
            if (keep(o))
                ids.insert(o.id);
        return ids;
    }

    // The ID must be one of m_offers, since the search result is dereferenced directly; the IDs
    // passed in come from the grid's list.
    const Offer &offer(int id) const
    {
        return *std::find_if(m_offers.begin(), m_offers.end(), [id](const Offer &o) { return o.id == id; });
    }

    // The first anchor of that prefix in the grid's rows.
    QString firstAnchor(const char *prefix) const
    {
        // The captured group is the whole link with its prefix: for "#R_" a cell with href="#R_12"
        // gives "#R_12", and callers cut the prefix with mid(3). The result is empty if no row
        // matches. Some links stand only in cards, so those have to be unfolded first.
        const QRegularExpression link(QStringLiteral("href=\"(%1[^\"]*)\"").arg(QLatin1String(prefix)));
        for (int row = 1; row < m_frame->NedvigGrid->rowCount(); ++row)
            if (const auto match = link.match(m_frame->NedvigGrid->cellHtml(row)); match.hasMatch())
                return match.captured(1);
        return {};
    }

    // Lists every offer. It clears the filter on the shared view as well as the search fields, and
    // it calls BuildNedvigList instead of Search, because Search takes the first kind when none is
    // chosen.
    void searchAll()
    {
        m_frame->ResetSearch();
        m_frame->TeComboBox2->setCurrentIndex(-1);
        m_dm->Nedvigimost->clearFilter();
        m_dm->Nedvigimost->setFiltered(false);
        m_frame->BuildNedvigList();
    }

    // Members are destroyed in reverse order, so the frame goes before the guide it uses, and the
    // guide before the map and the module.
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TKartoid> m_map;
    std::unique_ptr<NedvigTestGuide> m_guide;
    std::unique_ptr<TFrameSearshNedvig> m_frame;
    std::vector<Offer> m_offers;
    QStringList m_questions;
    bool m_answer = true;
    QString m_photoCaption;
    std::vector<int> m_photoIds;
};

} // namespace

TEST_F(FrameSearshNedvigTest, ChoiceListsAndTheStreetsOfADistrict)
{
    EXPECT_EQ(m_frame->RAJON->itemText(0), QStringLiteral("Все"));
    // One item more than there are districts, for "Все" at the top.
    EXPECT_EQ(m_frame->RAJON->count(), m_dm->RajonTable->RecordCount() + 1);
    EXPECT_EQ(m_frame->TeComboBox2->count(), m_dm->Type_Nedvig->RecordCount());
    EXPECT_EQ(m_frame->KomnatMin->count(), 6);

    // Street IDs by district, read directly.
    QHash<int, QSet<int>> byDistrict;
    QSet<int> every;
    TTableView streets("streets", m_dm->BaseDatabase(), m_dm->TableDeclaration("BASE", "Street.ADT"));
    ASSERT_TRUE(streets.Open());
    for (streets.First(); !streets.Eof(); streets.Next()) {
        byDistrict[streets.FieldByName("Rajon_ID").AsInteger()].insert(streets.FieldByName("ID").AsInteger());
        every.insert(streets.FieldByName("ID").AsInteger());
    }
    // A street with district 0 would be mixed up with the item "Все", which carries 0 as well.
    ASSERT_TRUE(byDistrict.value(0).isEmpty()) << "every street of the demo city lies in a district";
    // Gathers the street IDs carried by the items. Item 0 is "Все" and is only checked by its
    // text, so the loop starts at 1.
    auto listedStreets = [this] {
        QSet<int> listed;
        EXPECT_EQ(m_frame->Street->itemText(0), QStringLiteral("Все"));
        for (int i = 1; i < m_frame->Street->count(); ++i)
            listed.insert(m_frame->Street->itemData(i).toInt());
        return listed;
    };
    EXPECT_EQ(listedStreets(), every) << "at start";
    for (int item = 0; item < m_frame->RAJON->count(); ++item) {
        // The test calls RajonChange itself after setting the item, so it does not depend on which
        // signal of the box triggers the change.
        m_frame->RAJON->setCurrentIndex(item);
        m_frame->RajonChange();
        // "Все" (carrying 0) is every district.
        EXPECT_EQ(listedStreets(), item == 0 ? every : byDistrict.value(m_frame->RAJON->itemData(item).toInt()))
            << item;
    }
    // Refilling the street list must not leave the shared street table narrowed to the last
    // district.
    EXPECT_FALSE(m_dm->StreetTable->Filtered());

    // "Расширенный" puts district and street back and lists every street: a typed street is
    // searched for.
    m_frame->RAJON->setCurrentIndex(1);
    // A district is chosen first, so that ToggleExtended has something to put back.
    m_frame->RajonChange();
    m_frame->ToggleExtended();
    EXPECT_TRUE(m_frame->StreetRow->isVisibleTo(m_frame->SearchPanel));
    EXPECT_EQ(m_frame->RAJON->currentIndex(), 0);
    EXPECT_EQ(m_frame->Street->currentText(), QString());
    EXPECT_EQ(listedStreets(), every);
    const int last = m_frame->Street->count() - 1;
    // setEditText changes only the text and not the current item. It is BuildNedvigFilter that
    // finds the item with this text, makes it current and puts its ID into the condition.
    m_frame->Street->setEditText(m_frame->Street->itemText(last));
    const TFilter filter = m_frame->BuildNedvigFilter();
    EXPECT_EQ(m_frame->Street->currentIndex(), last);
    EXPECT_TRUE(filter.toText().contains(QStringLiteral("Street=%1").arg(m_frame->Street->itemData(last).toInt())))
        << filter.toText().toStdString();
}

TEST_F(FrameSearshNedvigTest, SearchesListExactlyTheMatchingOffers)
{
    // A district that has two-room offers of the first kind, and a price between theirs.
    const int kind = m_frame->TeComboBox2->itemData(0).toInt();
    const Offer *sample = nullptr;
    // The loop does not stop at the first match, so the sample is the last fitting offer. Its
    // price and district then shape the second case, which is thus sure to find at least one
    // offer.
    for (const Offer &o : m_offers)
        if (o.kind == kind && o.komnat == 2 && o.cena > 0)
            sample = &o;
    ASSERT_TRUE(sample);
    const int district = m_frame->RAJON->findData(sample->rajon);
    // findData gives -1 for a missing district, and item 0 is "Все", so only a positive index is a
    // real district.
    ASSERT_GT(district, 0);

    const struct {
        const char *name;
        std::function<void()> set;
        std::function<bool(const Offer &)> keep;
    } cases[] = {
        { "no kind chosen: the first kind", [&] { m_frame->TeComboBox2->setCurrentIndex(-1); },
            [&](const Offer &o) { return o.kind == kind; } },
        { "two rooms in a district up to a price",
            [&] {
                m_frame->RAJON->setCurrentIndex(district);
                m_frame->RajonChange();
                m_frame->KomnatMin->setCurrentText("2");
                // The upper price is exclusive, so one is added to keep the sample itself in the
                // list: for a price of 500 the limit is 501, and 500 < 501 holds.
                m_frame->cena2->setValue(sample->cena + 1);
            },
            [&](const Offer &o) {
                return o.kind == kind && o.rajon == sample->rajon && o.komnat == 2 && o.cena < sample->cena + 1;
            } },
        { "more than four rooms, any price from 0",
            [&] {
                m_frame->TeComboBox2->setCurrentIndex(m_frame->TeComboBox2->findData(3));
                m_frame->KomnatMin->setCurrentText(nedvig::moreRoomsText());
            },
            [&](const Offer &o) { return o.kind == 3 && o.komnat > 4; } },
        { "area bounds are exclusive, new buildings only",
            [&] {
                // Both bounds are left out of the result: areas of 41 to 89 match, 40 and 90 do
                // not.
                m_frame->Smin->setValue(40);
                m_frame->Smax->setValue(90);
                m_frame->NovostroyCheck->setChecked(true);
            },
            [&](const Offer &o) { return o.kind == kind && o.square > 40 && o.square < 90 && o.novostroy == 1; } },
    };
    for (const auto &c : cases) {
        // The reset comes before the case's own settings, so nothing chosen in one case carries
        // over to the next.
        m_frame->ResetSearch();
        c.set();
        m_frame->Search();
        const std::vector<int> ids = listedIds();
        EXPECT_EQ(QSet<int>(ids.begin(), ids.end()), expectedIds(c.keep)) << c.name;
        // The set comparison above would hide an offer listed twice, so the number of rows is
        // checked against the frame's own count as well.
        EXPECT_EQ(int(ids.size()), m_frame->OfferCount());
        EXPECT_EQ(m_frame->HTMLStatusBar1->text(), nedvig::foundText(int(ids.size()))) << c.name;
    }
}

TEST_F(FrameSearshNedvigTest, EachSortOrderListsByItsKey)
{
    const struct {
        const char *item;
        std::function<int(const Offer &)> key;
    } orders[] = { { "Комнат", [](const Offer &o) { return o.komnat; } },
        { "Цена", [](const Offer &o) { return o.cena; } }, { "Площадь", [](const Offer &o) { return o.square; } },
        { "Фирма", [](const Offer &o) { return o.rieltor; } } };
    searchAll();
    for (const auto &order : orders) {
        // A new order takes effect when the list is built again, hence the call that follows.
        m_frame->Sorted->setCurrentText(QString::fromUtf8(order.item));
        m_frame->BuildNedvigList();
        const std::vector<int> ids = listedIds();
        // Every offer must still be there; a list that lost some could be in order all the same.
        ASSERT_EQ(ids.size(), m_offers.size());
        // Compares each offer with the one before it. Equal keys are allowed, because many offers
        // share a number of rooms or an agency.
        for (size_t k = 1; k < ids.size(); ++k)
            EXPECT_LE(order.key(offer(ids[k - 1])), order.key(offer(ids[k]))) << order.item;
    }
    // Offer rows alternate their tints.
    EXPECT_EQ(m_frame->NedvigGrid->rowColor(1), QColor(248, 248, 248));
    EXPECT_EQ(m_frame->NedvigGrid->rowColor(2), QColor(234, 234, 234));
}

TEST_F(FrameSearshNedvigTest, CardUnfoldsIsRebuiltFromItsRowAndFolds)
{
    searchAll();
    // Counts the heading too, so it is the number of offers plus one while all cards are folded.
    const int rows = m_frame->NedvigGrid->rowCount();
    // Row 1 is the first offer. Its card goes in as row 2 and pushes the later offers down by one.
    m_frame->ClickRow(1);
    ASSERT_EQ(m_frame->NedvigGrid->rowCount(), rows + 1);
    EXPECT_TRUE(m_frame->NedvigRow(1)->Expanded);
    const auto card = m_frame->NedvigRow(2);
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->Header);
    EXPECT_EQ(card->ID, m_frame->NedvigRow(1)->ID);
    // Kept to show that the rebuilt card has the same content.
    const QString html = m_frame->NedvigGrid->cellHtml(2);
    EXPECT_TRUE(html.contains(QStringLiteral("Агентство:")));

    m_frame->ClickRow(2); // the card row: rebuilt in place, the offer row stays unfolded
    EXPECT_EQ(m_frame->NedvigGrid->rowCount(), rows + 1);
    EXPECT_TRUE(m_frame->NedvigRow(1)->Expanded);
    EXPECT_EQ(m_frame->NedvigGrid->cellHtml(2), html);

    m_frame->ClickRow(1);
    EXPECT_EQ(m_frame->NedvigGrid->rowCount(), rows);
    EXPECT_FALSE(m_frame->NedvigRow(1)->Expanded);

    m_frame->ExpandAllCards();
    // With n offers the folded grid has n + 1 rows and the unfolded one 2n + 1, which is 2(n + 1)
    // - 1. For 20 offers that is 21 and 41.
    EXPECT_EQ(m_frame->NedvigGrid->rowCount(), 2 * rows - 1);
    m_frame->CollapseAllCards();
    EXPECT_EQ(m_frame->NedvigGrid->rowCount(), rows);
}

TEST_F(FrameSearshNedvigTest, AgencyLinkLeavesTheOffersUnfiltered)
{
    searchAll();
    // The agency link is looked for once the first offer's card is open.
    m_frame->ExpandCard(1);
    const QString agencyLink = firstAnchor("#R_");
    ASSERT_FALSE(agencyLink.isEmpty());
    const int agency = agencyLink.mid(3).toInt();
    m_frame->AnchorClick(agencyLink);
    const std::vector<int> ids = listedIds();
    EXPECT_EQ(QSet<int>(ids.begin(), ids.end()), expectedIds([agency](const Offer &o) { return o.rieltor == agency; }));
    // The agency's filter serves only to build this one list. If it stayed on the shared view, the
    // rebuild below would still show that agency's offers alone.
    EXPECT_FALSE(m_dm->Nedvigimost->Filtered());
    EXPECT_TRUE(m_guide->Calls.contains(QStringLiteral("clearAddress")));

    m_frame->Sorted->setCurrentText(QStringLiteral("Цена"));
    m_frame->BuildNedvigList();
    EXPECT_EQ(listedIds().size(), m_offers.size());
}

TEST_F(FrameSearshNedvigTest, AddressAndArticleLinks)
{
    searchAll();
    m_frame->ExpandAllCards();
    const QString address = firstAnchor("#A_");
    ASSERT_FALSE(address.isEmpty());
    // Drops the calls made while the list was built, so the exact comparison below sees only those
    // of the click.
    m_guide->Calls.clear();
    m_frame->AnchorClick(address);
    // After the prefix the link holds parts separated by colons; the second is passed on as the
    // street and the third as the house.
    const QStringList parts = address.mid(3).split(QLatin1Char(':'));
    EXPECT_EQ(m_guide->Calls, QStringList { QStringLiteral("ShowAddressOnMap(|%1|%2)").arg(parts[1], parts[2]) });

    const QString article = firstAnchor("#S_");
    // Checked only if an unfolded card carries an article link.
    if (!article.isEmpty()) {
        m_frame->AnchorClick(article);
        EXPECT_EQ(m_guide->Articles, std::vector<int> { article.mid(3).toInt() });
    }
    m_frame->AnchorClick(QStringLiteral("#O_1")); // ignored
}

// Each built list enters the history, also the one from searchAll, which does not go through
// Search. From the third list two steps back reach the first, where the back button goes off; two
// steps forward reach the third, where the forward button does.
TEST_F(FrameSearshNedvigTest, HistoryGoesBackAndForthThroughLists)
{
    EXPECT_FALSE(m_frame->sSpeedButton4->isEnabled());
    EXPECT_FALSE(m_frame->sSpeedButton5->isEnabled());
    m_frame->Search(); // first kind
    const std::vector<int> first = listedIds();
    m_frame->KomnatMin->setCurrentText("1");
    m_frame->Search();
    const std::vector<int> second = listedIds();
    searchAll();
    const std::vector<int> third = listedIds();
    // If both searches gave the same list, the steps through the history could not be told apart.
    ASSERT_NE(first, second);

    EXPECT_TRUE(m_frame->sSpeedButton4->isEnabled());
    m_frame->ShowPreviousList();
    EXPECT_EQ(listedIds(), second);
    m_frame->ShowPreviousList();
    EXPECT_EQ(listedIds(), first);
    EXPECT_FALSE(m_frame->sSpeedButton4->isEnabled());
    m_frame->ShowNextList();
    m_frame->ShowNextList();
    EXPECT_EQ(listedIds(), third);
    EXPECT_FALSE(m_frame->sSpeedButton5->isEnabled());
    // The status line must follow the list that was brought back and not keep the text of an
    // earlier one.
    EXPECT_EQ(m_frame->HTMLStatusBar1->text(), nedvig::foundText(int(third.size())));
}

TEST_F(FrameSearshNedvigTest, MarkersForShortListsAndAMarkerPickListsItsAddress)
{
    m_frame->Search();
    const std::vector<int> markers = nedvig::markerIndexes(*m_map);
    ASSERT_FALSE(markers.empty());
    EXPECT_TRUE(m_frame->MarkersShown);
    // The guide is asked to fly to exactly the markers now on the map.
    EXPECT_EQ(m_guide->FlownTo, markers);
    int marked = 0;
    for (int row = 1; row < m_frame->NedvigGrid->rowCount(); ++row) {
        // An index below 0 means that the row has no marker; the others must point to a map object
        // of the marker category.
        if (const int index = m_frame->NedvigRow(row)->MarkerIndex; index >= 0) {
            EXPECT_EQ(int(m_map->Object(index)->Category), nedvig::kMarkerCategory);
            ++marked;
        }
    }
    EXPECT_GT(marked, 0);

    // A new search replaces the markers.
    m_frame->Search();
    // Equal indexes show that the earlier markers were removed first and did not pile up.
    EXPECT_EQ(nedvig::markerIndexes(*m_map), markers);

    // The pick of a marker lists the offers at its address.
    m_map->EditObject(markers.front());
    // EditObject has picked the marker, and the map's buffer now holds its address, which is the
    // input for the search.
    const TAdres picked = m_map->BufferAddress();
    m_frame->SearchByAddress(picked.Street, picked.House);
    const std::vector<int> ids = listedIds();
    ASSERT_FALSE(ids.empty());
    for (int id : ids)
        EXPECT_EQ(offer(id).house, picked.House);
    const int before = int(ids.size());
    // A street that is not found leaves the current list as it was instead of emptying it.
    m_frame->SearchByAddress(QStringLiteral("Нет такой улицы"), picked.House);
    EXPECT_EQ(int(listedIds().size()), before);

    // A list longer than the limit shows no markers and removes the earlier ones.
    m_frame->MarkersLimit = 5;
    m_frame->ResetSearch();
    m_frame->Search();
    // Makes sure that the list really is longer than the limit of 5 set above.
    ASSERT_GT(m_frame->NedvigGrid->rowCount(), 5);
    EXPECT_TRUE(nedvig::markerIndexes(*m_map).empty());
    EXPECT_FALSE(m_frame->MarkersShown);
}

// A list brought back from the history carries no marker indexes of its earlier markers, so
// "Показать на карте адреса" marks all its addresses again.
TEST_F(FrameSearshNedvigTest, AListFromTheHistoryMarksAllItsAddressesAgain)
{
    m_frame->Search();
    // The number of markers that the same list must get again after it comes back from the
    // history.
    const size_t marked = nedvig::markerIndexes(*m_map).size();
    ASSERT_GT(marked, 0u);
    // A longer list than the limit: no markers at all.
    m_frame->MarkersLimit = 5;
    searchAll();
    // The history now holds the first search, the full list and this second search, so the two
    // steps back below land on the first search.
    m_frame->Search();
    ASSERT_FALSE(m_frame->MarkersShown);
    // The normal limit is put back before the old list returns; with 5 its markers would be held
    // back again.
    m_frame->MarkersLimit = TFrameSearshNedvig::kMarkersLimit;

    m_frame->ShowPreviousList();
    m_frame->ShowPreviousList();
    for (int row = 1; row < m_frame->NedvigGrid->rowCount(); ++row)
        EXPECT_EQ(m_frame->NedvigRow(row)->MarkerIndex, -1) << row;
    m_frame->ShowAddressesOnMap(true);
    EXPECT_EQ(nedvig::markerIndexes(*m_map).size(), marked);
}

TEST_F(FrameSearshNedvigTest, PhotoLinksOpenTheHouseAndFlatPhotos)
{
    searchAll();
    // Flat photo links stand in the offer rows themselves, so no card is unfolded yet; the house
    // links further down are looked for after all cards are open.
    const QString flat = firstAnchor("#M_");
    ASSERT_FALSE(flat.isEmpty());
    m_frame->AnchorClick(flat);
    ASSERT_FALSE(m_photoIds.empty());
    // The linked flat photo may stand anywhere among those shown, whereas a house link must have
    // its own photo first.
    EXPECT_NE(std::find(m_photoIds.begin(), m_photoIds.end(), flat.mid(3).toInt()), m_photoIds.end());
    EXPECT_TRUE(m_photoCaption.startsWith(QStringLiteral("Фотографии квартиры по адресу:")));

    m_frame->ExpandAllCards();
    const QString house = firstAnchor("#P_");
    ASSERT_FALSE(house.isEmpty());
    // Emptied by hand, so that IDs from the click before cannot pass for a result if no photos are
    // shown this time.
    m_photoIds.clear();
    m_frame->AnchorClick(house);
    ASSERT_FALSE(m_photoIds.empty());
    EXPECT_EQ(m_photoIds.front(), house.mid(3).toInt());
    EXPECT_TRUE(m_photoCaption.startsWith(QStringLiteral("Фотографии здания по адресу:")));

    // Another house's photos after the first window closed.
    const QRegularExpression houseLink(QStringLiteral("href=\"#P_(\\d+)\""));
    // Looks for a house link whose photo was not among those just shown, so that the second click
    // has to load a different set. The value 0 means none found yet, and the loop ends at the
    // first hit.
    int other = 0;
    for (int row = 1; row < m_frame->NedvigGrid->rowCount() && other == 0; ++row) {
        const auto match = houseLink.match(m_frame->NedvigGrid->cellHtml(row));
        const int id = match.hasMatch() ? match.captured(1).toInt() : 0;
        if (id > 0 && std::find(m_photoIds.begin(), m_photoIds.end(), id) == m_photoIds.end())
            other = id;
    }
    ASSERT_GT(other, 0);
    m_photoIds.clear();
    m_frame->AnchorClick(QStringLiteral("#P_%1").arg(other));
    ASSERT_FALSE(m_photoIds.empty());
    EXPECT_EQ(m_photoIds.front(), other);
}

TEST_F(FrameSearshNedvigTest, PrintingAsksFirstAndPrintsTheUnfoldedCards)
{
    QTemporaryDir out;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    EXPECT_EQ(m_frame->PrintCards(&printer), 0); // an empty list asks nothing
    EXPECT_TRUE(m_questions.isEmpty());

    searchAll();
    const int offers = m_frame->OfferCount();
    printer.setOutputFileName(out.filePath("cancel.pdf"));
    // With no card unfolded, the question is whether to unfold and print all offers. A refusal
    // must print nothing, write no file and leave the cards folded, so the grid keeps one row per
    // offer plus the heading.
    m_answer = false;
    EXPECT_EQ(m_frame->PrintCards(&printer), 0);
    EXPECT_EQ(m_questions, QStringList { nedvig::expandAndPrintQuestion(offers) });
    EXPECT_FALSE(QFileInfo::exists(out.filePath("cancel.pdf")));
    EXPECT_EQ(m_frame->NedvigGrid->rowCount(), offers + 1);

    m_answer = true;
    m_questions.clear();
    m_frame->ExpandCard(1);
    m_frame->ExpandCard(4); // the third offer (row 2 is the first card)
    printer.setOutputFileName(out.filePath("two.pdf"));
    // With some cards open, only those are printed, and the question names their number instead of
    // the number of offers.
    EXPECT_EQ(m_frame->PrintCards(&printer), 2);
    EXPECT_EQ(m_questions, QStringList { nedvig::printQuestion(2) });
    EXPECT_GT(QFileInfo(out.filePath("two.pdf")).size(), 1000);

    // Everything is folded again, so this time a yes unfolds and prints every offer, which must
    // also make a larger file than two cards do.
    m_frame->CollapseAllCards();
    printer.setOutputFileName(out.filePath("all.pdf"));
    EXPECT_EQ(m_frame->PrintCards(&printer), offers);
    EXPECT_GT(QFileInfo(out.filePath("all.pdf")).size(), QFileInfo(out.filePath("two.pdf")).size());
}
