// The firm list over the small demo city: the start list, every firm listed and expanded, markers
// on the real map, the nearest-stop link of a real card, and printing.

#include "DemoCityFixture.h"
#include "FirmTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

class FrameFirmDemoCityTest : public SmallDemoCityTest
{
protected:
    void SetUp() override
    {
        openCityAndMap(m_dm, m_map);
        // An ASSERT inside the helper returns from the helper alone, so SetUp has to stop here
        // itself before it uses a missing map or database.
        if (HasFatalFailure())
            return;
        m_guide = std::make_unique<FirmTestGuide>(m_map.get(), m_dm.get());
        // The logos as the main window's picture container holds them.
        TTableView *logos = m_dm->ReklamaTable1;
        // Firms' cells refer to logos as "#" plus this ID, so the pictures must carry the same
        // names. Rows without a banner are skipped.
        for (logos->First(); !logos->Eof(); logos->Next())
            if (!logos->FieldByName("Banner").IsNull())
                m_guide->Pictures.addPicture(QStringLiteral("#%1").arg(logos->FieldByName("ID").AsInteger()),
                    QImage::fromData(logos->FieldByName("Banner").AsBytes()));
        m_frame = std::make_unique<TFrameFirm>(m_guide.get());
        m_guide->Frame = m_frame.get();
        // Answers yes to each question, so printing goes on without waiting for a user.
        m_frame->OnAskQuestion = [](const QString &) { return true; };
    }

    void listAll()
    {
        m_dm->ResetFirmFilter();
        // The filter flag is needed even for the full list, since FillFirmList ignores an
        // unfiltered main table.
        m_dm->MainTable->setFiltered(true);
        m_frame->FillFirmList(true);
    }

    // Members are destroyed in reverse order: the frame first, then the guide it calls, then the
    // map and databases the guide points to.
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TKartoid> m_map;
    std::unique_ptr<FirmTestGuide> m_guide;
    std::unique_ptr<TFrameFirm> m_frame;
};

} // namespace

TEST_F(FrameFirmDemoCityTest, StartListHoldsTheStartFirmsLogos)
{
    ShowStartFirms(*m_dm, *m_frame);
    ASSERT_GT(m_frame->FirmCount(), 0);
    // Row 0 is the blank top row. The other cells hold one full-width logo or nothing at all, with
    // no firm name.
    for (int row = 1; row < m_frame->SpisokFirm->rowCount(); ++row)
        EXPECT_TRUE(QRegularExpression(R"(^(<IMG width="100%" src="#\d+">)?$)")
                        .match(m_frame->SpisokFirm->cellHtml(row))
                        .hasMatch())
            << m_frame->SpisokFirm->cellHtml(row).toStdString();
    EXPECT_FALSE(m_dm->MainTable->Filtered());
}

TEST_F(FrameFirmDemoCityTest, EveryFirmExpandsOnceAndMarkersFitTheMap)
{
    listAll();
    const int firms = m_frame->FirmCount();
    EXPECT_EQ(firms, m_dm->MainSearsh->RecordCount());
    m_frame->ExpandAllCards();
    const int expandedRows = m_frame->SpisokFirm->rowCount();
    m_frame->ExpandAllCards();
    // The fixed upper bound stays valid because rewriting an expanded card does not change the row
    // count.
    for (int row = 1; row < expandedRows; ++row)
        m_frame->ExpandFirmCard(row); // detail rows too: every card rewritten in place
    EXPECT_EQ(m_frame->SpisokFirm->rowCount(), expandedRows);
    EXPECT_EQ(m_frame->FirmCount(), firms);

    m_frame->ShowFirmsOnMap(true);
    const size_t markers = m_frame->FirmMarkerIndexes().size();
    EXPECT_GT(markers, 0u);
    // Showing again must replace the markers, not add a second set. After hiding, the map ends
    // where the frame's own objects began.
    m_frame->ShowFirmsOnMap(true);
    EXPECT_EQ(m_frame->FirmMarkerIndexes().size(), markers);
    m_frame->ShowFirmsOnMap(false);
    EXPECT_EQ(m_map->ObjectCount(), m_frame->FirstOwnObject);
}

TEST_F(FrameFirmDemoCityTest, NearestStopOfARealCard)
{
    listAll();
    m_frame->ExpandAllCards();
    QString anchor;
    // The pattern itself contains )" and would end a plain raw string early, hence the "re"
    // delimiter.
    const QRegularExpression stopLink(R"re(href="(#N_[^"]+)")re");
    for (int row = 1; row < m_frame->SpisokFirm->rowCount() && anchor.isEmpty(); ++row) {
        const auto match = stopLink.match(m_frame->SpisokFirm->cellHtml(row));
        if (match.hasMatch())
            anchor = match.captured(1);
    }
    ASSERT_FALSE(anchor.isEmpty());
    m_frame->AnchorClick(anchor);
    // The guide starts with -1, so a value from 0 up proves that a stop was chosen. The blinking
    // pair is the building, then the stop.
    ASSERT_GE(m_guide->EndStop, 0) << anchor.toStdString();
    ASSERT_EQ(m_guide->Blinking.size(), 2u);
    EXPECT_EQ(int(m_map->Object(m_guide->Blinking[1])->Category), TFrameFirm::kStopCategory);
}

TEST_F(FrameFirmDemoCityTest, PrintsEveryCardToPdf)
{
    listAll();
    QTemporaryDir out;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out.filePath("city.pdf"));
    EXPECT_EQ(m_frame->PrintFirmCards(&printer), m_frame->FirmCount());
    EXPECT_GT(QFileInfo(out.filePath("city.pdf")).size(), 1000);
}

// Set GRADNIK_FIRM_PNG to a file name to also write a picture of the demo city's list.
TEST_F(FrameFirmDemoCityTest, FilledAndExpandedListIsPaintedWithItsTints)
{
    m_frame->resize(297, 1000);
    listAll();
    // Expands the first three firms. After each one the inner loop steps over the new detail rows
    // to the next header: with a header in row 1 and three details in rows 2 to 4, it stops at row
    // 5.
    for (int n = 0, row = 1; n < 3 && row < m_frame->SpisokFirm->rowCount(); ++n) {
        m_frame->ExpandFirmCard(row);
        while (++row < m_frame->SpisokFirm->rowCount() && !m_frame->FirmRow(row)->Header) { }
    }
    m_frame->show();
    QApplication::processEvents();
    checkListPicture(m_frame->grab().toImage(), QStringLiteral("-democity"));
}
