// The real-estate section inside the main window over the small demo city: the section button
// shows the frame, and a pick of a real-estate marker on the map opens the section and lists the
// offers at the marker's address.

#include "../../app/DemoCityFixture.h"
#include "CityServices.h"
#include "DataMod.h"
#include "Kartoid.h"
#include "MainUnit.h"
#include "MessageHook.h"
#include "realestate/FrameSearshNedvig.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <memory>

namespace {

class NedvigMainWindowTest : public SmallDemoCityTest
{
protected:
    static void SetUpTestSuite()
    {
        SmallDemoCityTest::SetUpTestSuite();
        registerCityServices();
    }

    void SetUp() override
    {
        messages::setHook([](messages::Kind, const QString &, const QString &) { return true; });
        form = std::make_unique<TForm1>(demoCityPath());
        form->resize(1023, 734);
        ASSERT_TRUE(form->FormCreate(nullptr));
        form->Karta->resize(700, 600);
        form->Karta->Options().setView3D(false);
        form->FlyEnabled = false;
    }
    void TearDown() override
    {
        form.reset();
        messages::setHook({});
    }

    TFrameSearshNedvig *frame() const
    {
        for (QWidget *widget : form->findChildren<QWidget *>())
            if (auto *found = dynamic_cast<TFrameSearshNedvig *>(widget))
                return found;
        return nullptr;
    }

    void clickAt(float x, float y) { clickMapAt(*form->Karta, x, y); }

    std::unique_ptr<TForm1> form;
};

} // namespace

TEST_F(NedvigMainWindowTest, AMarkerPickOpensTheSectionAndListsItsAddress)
{
    TFrameSearshNedvig *estate = frame();
    ASSERT_TRUE(estate);
    EXPECT_GT(estate->TeComboBox2->count(), 0); // Init ran
    form->NedvigClick();
    EXPECT_EQ(form->CurrentSection, 4);
    EXPECT_TRUE(estate->isVisibleTo(form.get()));
    estate->Search();
    const std::vector<int> markers = nedvig::markerIndexes(*form->Karta);
    ASSERT_FALSE(markers.empty());

    // Another section is shown when the marker is picked.
    form->RubrikatorClick();
    TKartoid &map = *form->Karta;
    map.EditObject(markers.back());
    TXemMapZametka note;
    ASSERT_TRUE(map.GetBufferNote(note));
    const TAdres address = map.BufferAddress();
    clickAt(note.X, note.Y);

    EXPECT_EQ(form->CurrentSection, 4);
    ASSERT_GT(estate->OfferCount(), 0);
    TTableView *offers = form->DM()->Nedvigimost;
    for (int row = 1; row < estate->NedvigGrid->rowCount(); ++row) {
        const auto record = estate->NedvigRow(row);
        ASSERT_TRUE(offers->Locate("ID", { record->ID }));
        EXPECT_EQ(offers->FieldByName("StreetStr").AsString().toUpper(), address.Street.toUpper());
        EXPECT_EQ(offers->FieldByName("House").AsString(), address.House);
    }
}
