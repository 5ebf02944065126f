// The main window over the small demo city: the start-up sequence, picks on the map (a building
// lists the firms at its address and opens the hover popup; a logo lists its firm), and showing
// an address with blinking.

#include "DataMod.h"
#include "DemoCityFixture.h"
#include "FrameFirm.h"
#include "HtmlPopup.h"
#include "Kartoid.h"
#include "MainUnit.h"
#include "MapObjects.h"
#include "MessageHook.h"
#include "OwnMapObjects.h"
#include "Rubrikator.h"
#include "Searsh.h"
#include "TableView.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>

namespace {

// The firm IDs the firm list shows, top to bottom.
std::vector<int> listedFirms(const TFrameFirm &list)
{
    // Rows start at 1, so row 0 is never read. A row for which FirmRow gives no record adds
    // nothing, so the list can be shorter than rowCount() - 1.
    std::vector<int> ids;
    for (int row = 1; row < list.SpisokFirm->rowCount(); ++row)
        if (const auto record = list.FirmRow(row))
            ids.push_back(record->FirmID);
    return ids;
}

// The categories of every firm, read from the firm-category table past the program's views.
std::map<int, std::set<int>> categoriesOfFirms(TDM &dm)
{
    // Link is taken as the firm's ID and KATEG as one of its categories. The inner set folds
    // repeated rows: Link 7 with KATEG 3, 3 and 5 becomes 7 -> {3, 5}.
    std::map<int, std::set<int>> out;
    // A view of its own, with its own cursor, is walked here, so the count does not depend on the
    // filter or position of the views the window uses.
    TTableView tovar(QStringLiteral("TovarCheck"), dm.BaseDatabase(), dm.TableDeclaration("BASE", "Tovar.ADT"));
    EXPECT_TRUE(tovar.Open());
    for (tovar.First(); !tovar.Eof(); tovar.Next())
        out[tovar.FieldByName("Link").AsInteger()].insert(tovar.FieldByName("KATEG").AsInteger());
    return out;
}

// Builds a fully started main window over the demo city for each test. Google Test creates a new
// fixture object per test, so sections, filters and collected messages do not carry over from one
// test to the next.
class MainWindowDemoCityTest : public SmallDemoCityTest
{
protected:
    // The message hook comes first, so that texts raised while the form is built and started are
    // collected too. The map gets its size and view mode last, once FormCreate has succeeded.
    void SetUp() override
    {
        // The hook captures this fixture, so it must not outlive it; TearDown replaces it with an
        // empty one.
        messages::setHook([this](messages::Kind, const QString &, const QString &text) {
            m_messages << text;
            return true;
        });
        form = std::make_unique<TForm1>(demoCityPath());
        form->resize(1023, 734);
        // A fatal failure in SetUp makes Google Test skip the test body, so no test runs on a
        // half-started form. TearDown still runs.
        ASSERT_TRUE(form->FormCreate(nullptr));
        // A fixed map size keeps the visible area the same from run to run. The address test works
        // out the right and bottom edges of the view from this width and height.
        form->Karta->resize(700, 600);
        form->Karta->Options().setView3D(false);
    }
    void TearDown() override
    {
        // The form goes before the hook, so a message raised while it is being destroyed still
        // reaches m_messages.
        form.reset();
        messages::setHook({});
    }

    // Takes map coordinates, not pixels: the tests pass object centres, note positions and points
    // relative to the map extent.
    void clickAt(float x, float y) { clickMapAt(*form->Karta, x, y); }

    // Texts caught by the hook, in order of arrival. A test that expects a silent operation checks
    // that this is empty.
    QStringList m_messages;
    std::unique_ptr<TForm1> form;
};

TEST_F(MainWindowDemoCityTest, StartUpLoadsLocksAndPlacesEverything)
{
    // Two independent counts are compared: the logo objects found on the map and the banner rows
    // that should have produced them.
    TKartoid &map = *form->Karta;
    TDM &dm = *form->DM();
    ASSERT_GT(map.ObjectCount(), 100);
    int logos = 0, unlocked = 0;
    for (int i = 0; i < map.ObjectCount(); ++i) {
        const TXemMapObjectMem *object = map.Object(i);
        if (object->Category == 400002)
            ++logos;
        // Counting the exceptions and expecting zero covers the whole map with one check after the
        // loop.
        if (!object->Locked)
            ++unlocked;
    }
    EXPECT_EQ(unlocked, 0);
    int expectedLogos = 0;
    for (dm.MapBannersTable->First(); !dm.MapBannersTable->Eof(); dm.MapBannersTable->Next()) {
        const int typ = dm.MapBannersTable->FieldByName("Typ").AsInteger();
        // The comparison adds 1 or 0, so rows with Typ 1, 2 and 3 raise the count by 2 in all.
        expectedLogos += typ == 1 || typ == 2;
    }
    // Without this guard, an empty banner table would let the next check pass as 0 == 0.
    EXPECT_GT(expectedLogos, 0);
    EXPECT_EQ(logos, expectedLogos);
    // Logos have to be pickable by category, or a click on one would not lead to its firm.
    EXPECT_TRUE(map.GetPickBit(400002));
    // Placing them again (after an update) replaces them instead of doubling them.
    const int objects = map.ObjectCount();
    // FormCreate has already placed the logos, so this is the second placing. An unchanged object
    // total shows that the old ones were removed first.
    form->PlaceLogosOnMap();
    EXPECT_EQ(map.ObjectCount(), objects);

    // The expected centre is the middle of the extent: MinX 100 and MaxX 300 would give 100 + 200
    // / 2 = 200.
    const TXemMapExtent extent = map.MapExtent();
    EXPECT_FLOAT_EQ(form->MapCentreX, extent.MinX + (extent.MaxX - extent.MinX) / 2);
    EXPECT_FLOAT_EQ(form->MapCentreY, extent.MinY + (extent.MaxY - extent.MinY) / 2);
    EXPECT_TRUE(form->ScrollTimer.isActive());
    EXPECT_FALSE(dm.TickerText.isEmpty());
    // The firm logos reach the HTML cells' pictures.
    bool logoPicture = false;
    // A name beginning with '#' marks a logo picture in the container; one such name is enough.
    for (const QString &name : form->PictureContainer1.names())
        logoPicture = logoPicture || name.startsWith(QLatin1Char('#'));
    EXPECT_TRUE(logoPicture);
    ASSERT_NE(form->firmList(), nullptr);
    EXPECT_GT(form->firmList()->FirmCount(), 0); // the start-up firms
}

TEST_F(MainWindowDemoCityTest, PickingABuildingListsTheFirmsAtItsAddress)
{
    // The expected firms are worked out through the data module first. The click then has to
    // arrive at the same list by way of the map.
    TKartoid &map = *form->Karta;
    TDM &dm = *form->DM();
    // A building (not one of the program's own objects) whose address has firms.
    int building = -1;
    TAdres address;
    std::vector<int> expected;
    for (int i = 0; i < map.ObjectCount() && building < 0; ++i) {
        const TXemMapObjectMem *object = map.Object(i);
        // Categories from 400000 up belong to objects the program adds itself, such as firm
        // markers, notes and logos, so they cannot serve as a city building.
        if (object->Kind != cPolygon || !object->HasAddress || object->Category >= 400000)
            continue;
        // EditObject loads the object into the map's buffer, and BufferAddress reads from that
        // buffer, so the call has to come first.
        map.EditObject(i);
        address = map.BufferAddress();
        if (address.House.isEmpty())
            continue;
        // A category of -1 sets no limit by category. The result is left in FirmFilterIDs, which
        // the next lines read.
        dm.FindFirmsAtAddress(-1, address.Street, address.House, address.Street1, address.House1);
        if (!dm.FirmFilterIDs.isEmpty()) {
            building = i;
            expected = dm.FirmFilterIDs.ids();
        }
    }
    ASSERT_GE(building, 0);
    // The lookup above left its result in the filter. Emptying it makes sure that the IDs checked
    // after the click were put there by the click.
    dm.FirmFilterIDs.clear();
    const TXemMapObjectMem *object = map.Object(building);
    // The address block is copied by value, so the comparisons below do not depend on what the
    // click does to the map's objects.
    const TXemMapAddress block = *object->AddressBlock;
    clickAt(object->CentreX, object->CentreY);

    EXPECT_EQ(form->PickedStreet, block.StreetId);
    EXPECT_EQ(form->PickedHouse, block.House.text());
    EXPECT_EQ(dm.FirmFilterIDs.ids(), expected);
    EXPECT_GT(form->firmList()->FirmCount(), 0);
    // The window starts in the rubricator, section 0, and a building pick does not leave it.
    EXPECT_EQ(form->CurrentSection, 0);
    EXPECT_TRUE(form->PopupShown);
    EXPECT_TRUE(form->HTMLPopup1->html().contains(QStringLiteral("ул. ") + address.Street));
    // A click on empty ground clears the picked address.
    const TXemMapExtent extent = map.MapExtent();
    // The point lies 5000 map units beyond the lowest corner in both directions, where no object
    // can be hit.
    clickAt(extent.MinX - 5000, extent.MinY - 5000);
    // A street of -1 together with an empty house is the state for no picked address.
    EXPECT_EQ(form->PickedStreet, -1);
    EXPECT_TRUE(form->PickedHouse.isEmpty());
}

TEST_F(MainWindowDemoCityTest, PickingALogoListsExactlyThatFirm)
{
    TKartoid &map = *form->Karta;
    int logo = -1;
    // The kind is checked as well as the category, because GetBufferNote below needs a note
    // object.
    for (int i = 0; i < map.ObjectCount() && logo < 0; ++i)
        if (map.Object(i)->Category == 400002 && map.Object(i)->Kind == cZametka)
            logo = i;
    ASSERT_GE(logo, 0);
    // A logo object's ID is its firm's ID plus 5000000, so object 5000123 stands for firm 123.
    const int firm = map.Object(logo)->ID - 5000000;
    map.EditObject(logo);
    TXemMapZametka note;
    // The click goes to the note's own X and Y, read from the buffer, and not to the object's
    // centre.
    ASSERT_TRUE(map.GetBufferNote(note));
    // Another section is opened first, so that finding section 1 afterwards proves that the logo
    // click switched to the search.
    form->TransportClick();
    clickAt(note.X, note.Y);
    EXPECT_EQ(form->DM()->FirmFilterIDs.ids(), std::vector<int> { firm });
    EXPECT_EQ(form->CurrentSection, 1); // the search section shows the firm
    EXPECT_EQ(form->firmList()->FirmCount(), 1);
    EXPECT_FALSE(form->PopupShown); // logos have no popup
}

TEST_F(MainWindowDemoCityTest, ShowingAnAddressMovesThereAndBlinks)
{
    TKartoid &map = *form->Karta;
    int building = -1;
    for (int i = 0; i < map.ObjectCount() && building < 0; ++i) {
        const TXemMapObjectMem *object = map.Object(i);
        if (object->Kind == cPolygon && object->HasAddress && object->Category < 400000) {
            // The house number is read through the buffer, so a candidate must be loaded before it
            // can be rejected for having none.
            map.EditObject(i);
            if (!map.BufferAddress().House.isEmpty())
                building = i;
        }
    }
    ASSERT_GE(building, 0);
    map.EditObject(building);
    const TAdres address = map.BufferAddress();
    // With flight off the move is finished when ShowAddressOnMap returns, so the view can be
    // checked at once.
    form->FlyEnabled = false;
    map.setScale(5);
    form->ShowAddressOnMap(QString(), address.Street, address.House);
    // An address that is found raises no message; if one does appear, its text is printed with the
    // failure.
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
    EXPECT_FALSE(map.BlinkList().empty());
    EXPECT_TRUE(form->Timer1.isActive());
    EXPECT_TRUE(map.SelectedObject());
    const TXemMapObjectMem *object = map.Object(building);
    // Pixels become map units as pixels * 100 / scale: 700 pixels at scale 50 span 1400 units.
    // XWind and YWind are the left and top edges of the view.
    const float right = map.XWind() + float(map.width() * 100.0 / map.Scale());
    const float bottom = map.YWind() + float(map.height() * 100.0 / map.Scale());
    EXPECT_TRUE(object->CentreX > map.XWind() && object->CentreX < right);
    EXPECT_TRUE(object->CentreY > map.YWind() && object->CentreY < bottom);
    EXPECT_GE(map.Scale(), 2.0);
    // The blink-stop timer ends the blinking.
    form->Timer1.setInterval(1);
    // Shortening the interval to 1 ms saves waiting for the real blink time. qWaitFor runs the
    // event loop, without which the timer could not fire, and gives up after 2 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return map.BlinkList().empty(); }, 2000));
    EXPECT_FALSE(form->Timer1.isActive());
}

TEST_F(MainWindowDemoCityTest, MarkersStandOnTheirBuildingsAfterTheMapTurns)
{
    // The map is turned before any marker is placed, so the markers have to be put at the turned
    // positions of their buildings.
    TKartoid &map = *form->Karta;
    TDM &dm = *form->DM();
    form->FlyEnabled = false;
    form->RotateMap(45);
    // The order matters: the filter is reset, the list is filled from the filtered table, and only
    // then are markers made for the listed firms.
    dm.ResetFirmFilter();
    dm.MainTable->setFiltered(true);
    TFrameFirm &list = *form->firmList();
    list.FillFirmList(true);
    list.ShowFirmsOnMap(true);
    const std::vector<int> markers = list.FirmMarkerIndexes();
    // With no markers the loop below would check nothing and the test would pass emptily.
    ASSERT_FALSE(markers.empty());
    for (int marker : markers) {
        map.EditObject(marker);
        TXemMapZametka note;
        ASSERT_TRUE(map.GetBufferNote(note));
        // The marker's note and address are copied out now, because the inner loop loads buildings
        // into the same buffer.
        const TAdres address = map.BufferAddress();
        bool onBuilding = false;
        for (int i = 0; i < map.ObjectCount() && !onBuilding; ++i) {
            const TXemMapObjectMem *object = map.Object(i);
            if (object->Kind != cPolygon || !object->HasAddress || object->Category >= 400000)
                continue;
            float minX = 0, minY = 0, maxX = 0, maxY = 0;
            // The box around the corners is a cheap first test. Boxes of neighbouring buildings
            // can overlap, so a hit is confirmed by the address, and the search goes on if that
            // differs.
            xem::cornerBox(*object, minX, minY, maxX, maxY);
            if (note.X < minX || note.X > maxX || note.Y < minY || note.Y > maxY)
                continue;
            map.EditObject(i);
            onBuilding = map.BufferAddress().Street == address.Street && map.BufferAddress().House == address.House;
        }
        EXPECT_TRUE(onBuilding) << address.Street.toStdString() << " " << address.House.toStdString();
    }
}

// Sections other than the rubricator and the search hand a building pick to the search section.
TEST_F(MainWindowDemoCityTest, BuildingPickSwitchesToTheSearchFromOtherSections)
{
    TKartoid &map = *form->Karta;
    int building = -1;
    for (int i = 0; i < map.ObjectCount() && building < 0; ++i) {
        // The house is read straight from the address block here, so nothing has to be loaded into
        // the buffer. The null check must come before the block is used.
        const TXemMapObjectMem *object = map.Object(i);
        if (object->Kind == cPolygon && object->HasAddress && !ownobjects::isOwnCategory(object->Category)
            && object->AddressBlock && !object->AddressBlock->House.text().isEmpty())
            building = i;
    }
    ASSERT_GE(building, 0);
    // Each case names a handler that opens a section and the section expected after the pick. The
    // rubricator keeps the pick, the search stays where it is, and the other four end in the
    // search.
    const struct {
        void (TForm1::*open)();
        int section; // after the pick
    } cases[] = {
        { &TForm1::TransportClick, 1 },
        { &TForm1::NedvigClick, 1 },
        { &TForm1::NotebookClick, 1 },
        { &TForm1::BookmarksClick, 1 },
        { &TForm1::RubrikatorClick, 0 },
        { &TForm1::SearshClick, 1 },
    };
    // The cases share one form. Each opens its own section before the click, so the section left
    // by the case before does not matter.
    for (const auto &c : cases) {
        (form.get()->*c.open)();
        // Read after the section is opened, and used only to name the starting section in a
        // failure.
        const int before = form->CurrentSection;
        clickAt(map.Object(building)->CentreX, map.Object(building)->CentreY);
        EXPECT_EQ(form->CurrentSection, c.section) << "from section " << before;
        EXPECT_EQ(form->SearshButton->isChecked(), c.section == 1) << "from section " << before;
    }
}

// Leaving the rubricator saves the firm list; coming back through "Рубрикатор" shows it again.
TEST_F(MainWindowDemoCityTest, RubrikatorButtonRestoresTheSavedList)
{
    // The list as filled at start-up is the reference, taken before any section change.
    TFrameFirm &list = *form->firmList();
    const std::vector<int> shown = listedFirms(list);
    ASSERT_FALSE(shown.empty());
    form->NotebookClick(); // the chosen firms replace the list
    // If the notebook showed the same firms, the final comparison would prove nothing, so this
    // difference is a precondition.
    ASSERT_NE(listedFirms(list), shown);
    // A real button click runs the signal connection as well as the handler.
    form->RubrikatorButton->click();
    EXPECT_EQ(listedFirms(list), shown);
}

// A search's words and its list go together: after a trip to another section "Поиск" shows both
// as they were.
TEST_F(MainWindowDemoCityTest, SearchSectionKeepsItsWordsWithItsList)
{
    TFrameFirm &list = *form->firmList();
    auto *search = form->findChild<TFrameSearsh *>();
    ASSERT_TRUE(search);
    form->SearshButton->click();
    // The text is set first, as the search started on the next line reads its fields. The found
    // IDs are then the reference for all the trips.
    search->NAME->setText(QStringLiteral("а"));
    search->SearshClick();
    const std::vector<int> found = listedFirms(list);
    ASSERT_FALSE(found.empty());
    // The trips run one after another on the same search, so the words and the list must survive
    // repeated saving and restoring, not just one round.
    for (QToolButton *away : { form->TransportButton, form->NedvigButton, form->NotebookButton }) {
        away->click();
        form->SearshButton->click();
        EXPECT_EQ(search->NAME->text(), QStringLiteral("а")) << away->toolTip().toStdString();
        EXPECT_EQ(listedFirms(list), found) << away->toolTip().toStdString();
    }
}

// The search section at a small and a large window: with the second panel open every field has
// at least the height and width it needs and lies inside the upper host; folded, the host holds
// no blank room above the firm list.
TEST_F(MainWindowDemoCityTest, SearchFieldsAreUsableAtEveryWindowSize)
{
    auto *search = form->findChild<TFrameSearsh *>();
    ASSERT_TRUE(search);
    // The window must really be shown: isVisible() is false for children of a hidden window, and
    // then no field would be checked.
    form->show();
    // Handling one layout event can post another, so a single pass might leave sizes unfinished.
    auto settle = [] {
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
    };
    // Checks the input fields now visible and returns how many there were. The caller compares
    // these counts to see that the panel really opened and folded.
    auto fieldsUsable = [&](const QString &what) {
        const QRect host = form->AdvPanel5->rect();
        int checked = 0;
        for (QWidget *field : search->findChildren<QWidget *>()) {
            if (!field->isVisibleTo(search) || !field->isVisible()
                || !(qobject_cast<QLineEdit *>(field) || qobject_cast<QComboBox *>(field)
                    || qobject_cast<QAbstractSpinBox *>(field) || qobject_cast<QCheckBox *>(field)))
                continue;
            // Combo and spin boxes contain a line edit of their own, which would otherwise be
            // counted and measured as a separate field.
            if (qobject_cast<QLineEdit *>(field->parentWidget()) || qobject_cast<QComboBox *>(field->parentWidget())
                || qobject_cast<QAbstractSpinBox *>(field->parentWidget()))
                continue; // the line edit inside a combo or spin box
            ++checked;
            const QString name = what + QLatin1Char(' ') + QString::fromLatin1(field->metaObject()->className());
            EXPECT_GE(field->height(), field->minimumSizeHint().height()) << name.toStdString();
            EXPECT_GE(field->width(), field->minimumSizeHint().width()) << name.toStdString();
            // The field's rectangle is moved into the coordinates of AdvPanel5, the same system as
            // host, so that contains() compares like with like.
            const QRect at(field->mapTo(form->AdvPanel5, QPoint(0, 0)), field->size());
            EXPECT_TRUE(host.contains(at)) << name.toStdString();
        }
        return checked;
    };
    // The panel button is clicked twice per size, so the second size starts with the panel folded
    // again.
    for (const QSize size : { QSize(1024, 700), QSize(1600, 1000) }) {
        const QString what = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        form->resize(size);
        form->SearshButton->click();
        settle();
        const int closedFields = fieldsUsable(what + QStringLiteral(" folded"));
        search->PanelButton->click();
        settle();
        // Opening the panel must reveal at least seven more fields: with 4 when folded, at least
        // 11 when open.
        EXPECT_GE(fieldsUsable(what + QStringLiteral(" open")), closedFields + 7);
        search->PanelButton->click();
        settle();
        EXPECT_EQ(fieldsUsable(what + QStringLiteral(" folded again")), closedFields);
        // The host may be at most 2 pixels taller than the fields need and never shorter. A need
        // of 120 allows 120 to 122.
        EXPECT_LE(form->AdvPanel5->height(), search->NeededHeight() + 2) << what.toStdString();
        EXPECT_GE(form->AdvPanel5->height(), search->NeededHeight()) << what.toStdString();
    }
}

// A listing of the rubricator puts a marker on the map for the listed firms; a pick of such a
// marker then lists the firms of the current category at its address, not every firm there.
TEST_F(MainWindowDemoCityTest, RubrikatorListingPlacesMarkersAndAMarkerListsItsCategory)
{
    TKartoid &map = *form->Karta;
    TDM &dm = *form->DM();
    form->FlyEnabled = false;
    const std::map<int, std::set<int>> categories = categoriesOfFirms(dm);
    // A category with a firm whose address also holds a firm outside the category.
    int category = -1;
    TAdres address;
    std::vector<int> expected;
    for (int i = 0; i < map.ObjectCount() && category < 0; ++i) {
        const TXemMapObjectMem *object = map.Object(i);
        if (object->Kind != cPolygon || !object->HasAddress || ownobjects::isOwnCategory(object->Category))
            continue;
        map.EditObject(i);
        const TAdres here = map.BufferAddress();
        if (here.House.isEmpty())
            continue;
        dm.FindFirmsAtAddress(-1, here.Street, here.House, here.Street1, here.House1);
        // The IDs are copied, because the lookups by category in the inner loop overwrite
        // FirmFilterIDs.
        const std::vector<int> all = dm.FirmFilterIDs.ids();
        for (int firm : all) {
            const auto found = categories.find(firm);
            if (found == categories.end())
                continue;
            for (int candidate : found->second) {
                dm.FindFirmsAtAddress(candidate, here.Street, here.House, here.Street1, here.House1);
                // Only a real, non-empty part of the firms will do. With 5 firms at the address a
                // category holding 2 of them is taken; one holding all 5 could not show that the
                // pick filters by category.
                if (!dm.FirmFilterIDs.isEmpty() && dm.FirmFilterIDs.size() < int(all.size())) {
                    category = candidate;
                    address = here;
                    expected = dm.FirmFilterIDs.ids();
                    break;
                }
            }
            // The break above leaves only the candidate loop. This one leaves the firm loop, and
            // the outer loop then ends on its own condition.
            if (category >= 0)
                break;
        }
    }
    ASSERT_GE(category, 0) << "the demo city has no address shared by firms of different categories";

    auto *rubrikator = form->findChild<TFrameRubrikator *>();
    ASSERT_NE(rubrikator, nullptr);
    form->setCurrentCategory(category);
    // The timer's handler is called directly, so the listing for the category just set is done at
    // once.
    rubrikator->Timer1Timer();
    TFrameFirm &list = *form->firmList();
    ASSERT_GT(list.FirmCount(), 0);
    const std::vector<int> markers = list.FirmMarkerIndexes();
    ASSERT_FALSE(markers.empty());
    EXPECT_TRUE(list.MarkersShown);

    int marker = -1;
    // The loop has no break, so the buffer ends up holding the last marker tried. That is why the
    // chosen one is loaded again below.
    for (int index : markers) {
        map.EditObject(index);
        if (map.BufferAddress().Street == address.Street && map.BufferAddress().House == address.House)
            marker = index;
    }
    ASSERT_GE(marker, 0);
    map.EditObject(marker);
    TXemMapZametka note;
    ASSERT_TRUE(map.GetBufferNote(note));
    clickAt(note.X, note.Y);
    EXPECT_EQ(dm.FirmFilterIDs.ids(), expected);
    EXPECT_EQ(list.FirmCount(), int(expected.size()));
}

// The blink time follows the project record, a time of none included.
TEST_F(MainWindowDemoCityTest, BlinkTimeFollowsTheRecord)
{
    TTableView &project = *form->DM()->ProjectTable;
    // The first pair spells out its type, so that the bare braces after it are read as the same
    // type.
    for (const auto &[seconds, interval] : { std::pair { 3, 3000 }, { 0, 0 }, { -2, 0 }, { 5, 5000 } }) {
        project.First();
        ASSERT_TRUE(project.Edit());
        project.FieldByName("TimeBlink").setAsInteger(seconds);
        ASSERT_TRUE(project.Post());
        // The applied settings keep the plain product while the timer stops at zero: -2 seconds
        // gives BlinkIntervalMs -2000 but an interval of 0.
        const TProjectViewSettings applied = form->DM()->ApplyProjectSettings();
        EXPECT_EQ(applied.BlinkIntervalMs, seconds * 1000) << seconds;
        EXPECT_EQ(form->Timer1.interval(), interval) << seconds;
    }
}

} // namespace
