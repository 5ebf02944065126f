// The firm list frame over a small directory and a small map: filling, expanding and collapsing
// cards in place, history, the list set aside, markers on the map, links, notebook, clipboard and
// printing. The main window is a fake that records what the frame asks of it.
//
// The city: four firms (rating, name): Гамма (0), Альфа (1), Бета (1), Дельта (2); buildings
// Ленина 5, Ленина 7, Мира 2 and Садовая 1 (the directory calls that street "Садовая ул"), and
// two stops, 501 beside Ленина 5 and 502 far away.

#include "FirmTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// GoogleTest finds this overload by argument-dependent lookup in the global namespace, where
// QString lives. Inside the unnamed namespace below it would not be found, and failed comparisons
// would not print as plain text.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// A 1 x 1 GIF.
const QByteArray kTinyGif
    = QByteArray::fromHex("47494638396101000100800000ff000000000021f90401000000002c00000000010001000002024401003b");

// Appends one row, sets the named fields and posts it. A failed ASSERT returns from this function
// alone, leaving the row unposted while the caller runs on; the message names the table and, for a
// bad value, the field.
void add(TTableView &view, const std::vector<std::pair<QString, QVariant>> &values)
{
    ASSERT_TRUE(view.Append()) << view.Name().toStdString();
    for (const auto &[name, value] : values)
        ASSERT_TRUE(view.FieldByName(name).setValue(value)) << view.Name().toStdString() << " " << name.toStdString();
    ASSERT_TRUE(view.Post()) << view.Name().toStdString() << view.LastError().toStdString();
}

// Ids do not follow the list order: by rating and name the firms come out as 3, 1, 2, 4. A list
// sorted by id would therefore fail the order checks.
const int kGamma = 3, kAlfa = 1, kBeta = 2, kDelta = 4;

// The directory is filled once per suite into a template folder, and each test works on its own
// copy. Tests can thus delete comments or change the notebook without affecting one another, and
// the costly filling runs once.
class FrameFirmTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_template = std::make_unique<QTemporaryDir>();
        // Opening the databases in the empty folder creates the files that SetUp later copies. The
        // data module is local, so it is gone before the first test copies them.
        TDM dm(s_template->path());
        ASSERT_TRUE(dm.OpenDatabases(false)) << dm.OpenError().toStdString();
        fillDirectory(dm);
    }
    static void TearDownTestSuite() { s_template.reset(); }

    static void fillDirectory(TDM &dm)
    {
        {
            // The directory rows go in as one transaction. The inner block ends it before the firm
            // is located and its comment is written below.
            TTransaction transaction(*dm.BaseDatabase());
            add(*dm.TownTable, { { "ID", 1 }, { "NAME", "Город" } });
            add(*dm.StreetTable, { { "ID", 5 }, { "NAME", "Ленина" } });
            add(*dm.StreetTable, { { "ID", 6 }, { "NAME", "Мира" } });
            add(*dm.StreetTable, { { "ID", 7 }, { "NAME", "Садовая ул" } });
            for (const auto &[id, name] : std::vector<std::pair<int, QString>> {
                     { 10, "Кафе" }, { 11, "Бары" }, { 12, "Банкоматы" }, { 13, "Скрытая" } })
                add(*dm.KategTable, { { "ID", id }, { "NAME", name } });
            // BannerFirstLoad is set for Альфа and Дельта, and these are the two firms that the
            // start list test expects.
            add(*dm.MainSearsh,
                { { "ID", kAlfa }, { "Name", "Альфа" }, { "Raiting", 1 }, { "WWW", "alfa.ru" },
                    { "Email", "a@alfa.ru" }, { "BannerFirstLoad", true } });
            // Бета and Гамма have Chosen values 1 and 2, and both appear in the notebook. Альфа
            // and Дельта leave the field null and do not.
            add(*dm.MainSearsh, { { "ID", kBeta }, { "Name", "Бета" }, { "Raiting", 1 }, { "Chosen", 1 } });
            add(*dm.MainSearsh, { { "ID", kGamma }, { "Name", "Гамма" }, { "Raiting", 0 }, { "Chosen", 2 } });
            add(*dm.MainSearsh,
                { { "ID", kDelta }, { "Name", "Дельта" }, { "Raiting", 2 }, { "BannerFirstLoad", true } });
            add(*dm.AddressSearsh1,
                { { "ID", 20 }, { "Link", kAlfa }, { "Town", 1 }, { "Street", 5 }, { "House", "5" },
                    { "Office", "оф. 1" }, { "Phone", "11-11" }, { "OTDEL", "Зал" }, { "StartWorkTime", QTime(9, 0) },
                    { "EndWorkTime", QTime(18, 0) }, { "1", true }, { "2", true }, { "3", true }, { "4", true },
                    { "5", true }, { "6", false }, { "7", false } });
            // Just day "7" is set here, to false; the other days stay null. The card of this
            // address names Вс as its one day off, so a null day must not be taken for a day off.
            add(*dm.AddressSearsh1,
                { { "ID", 21 }, { "Link", kAlfa }, { "Town", 1 }, { "Street", 6 }, { "House", "2" }, { "7", false } });
            add(*dm.AddressSearsh1,
                { { "ID", 22 }, { "Link", kBeta }, { "Town", 1 }, { "Street", 5 }, { "House", "7" } });
            add(*dm.AddressSearsh1,
                { { "ID", 23 }, { "Link", kGamma }, { "Town", 1 }, { "Street", 7 }, { "House", "1" } });
            // Альфа is the firm with everything: text, logo and article. Together with its comment
            // it exercises all the icons of a header and the article link of a card.
            add(*dm.ReklamaTable1,
                { { "ID", 70 }, { "Link", kAlfa }, { "Memo", "Вкусно и недорого\r\n" }, { "Banner", kTinyGif },
                    { "fBanner", 1 }, { "Statja", QByteArray("ITSF article") } });
            add(*dm.ReklamaTable1, { { "ID", 71 }, { "Link", kDelta }, { "Banner", kTinyGif }, { "fBanner", 1 } });
            // Each entry is link id, firm, category and the Child flag. The last one ties Дельта
            // to Скрытая as a child link, which the expanded card leaves out but the clipboard
            // copy includes.
            const std::vector<std::tuple<int, int, int, bool>> links
                = { { 30, kAlfa, 10, false }, { 31, kAlfa, 11, false }, { 32, kBeta, 10, false },
                      { 33, kGamma, 12, false }, { 34, kDelta, 11, false }, { 35, kDelta, 13, true } };
            for (const auto &[id, firm, kateg, child] : links)
                add(*dm.TovarTable1, { { "ID", id }, { "Link", firm }, { "KATEG", kateg }, { "Child", child } });
            ASSERT_TRUE(transaction.commit());
        }
        // The comment belongs to the firm on which the main table stands, so Альфа is located
        // first.
        ASSERT_TRUE(dm.MainTable->Locate("ID", { kAlfa }));
        add(*dm.RemarksTable, { { "Link", kAlfa }, { "Text", "звонить заранее" } });
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // QFile::copy does not create folders, so "base" has to exist before the two database
        // files are copied into it.
        ASSERT_TRUE(QDir(m_dir.path()).mkdir("base"));
        for (const char *name : { "gradnik.ini", "base/data.dat", "base/user.dat" })
            ASSERT_TRUE(QFile::copy(s_template->filePath(name), m_dir.filePath(name))) << name;
        m_dm = std::make_unique<TDM>(m_dir.path());
        ASSERT_TRUE(m_dm->OpenDatabases(false)) << m_dm->OpenError().toStdString();
        // The map gets its six objects before the frame exists, so the frame's markers follow them
        // in the index order and FirstOwnObject is 6.
        buildMap();
        m_guide = std::make_unique<FirmTestGuide>(m_map.get(), m_dm.get());
        // The numbers match the ReklamaTable1 rows of Альфа and Дельта, whose headers refer to
        // "#70" and "#71".
        m_guide->addLogo(70, QColor(0x25, 0x41, 0x17));
        m_guide->addLogo(71, QColor(0xC2, 0x5A, 0x7C));
        m_frame = std::make_unique<TFrameFirm>(m_guide.get());
        // The guide needs the frame to refill it on a category link, but the frame takes the guide
        // in its constructor, so the pointer is set afterwards.
        m_guide->Frame = m_frame.get();
        // Keeps the text of each question and gives the answer the test has chosen in m_answer, so
        // both the accepting and the declining path run without a dialog.
        m_frame->OnAskQuestion = [this](const QString &text) {
            m_questions << text;
            return m_answer;
        };
        // Collects addresses instead of opening them, so no browser or mail program starts during
        // a test.
        m_frame->OnOpenUrl = [this](const QUrl &url) { m_opened << url.toString(); };
    }

    // Draws the buildings and stops as squares. Each object is begun, filled through the buffers
    // and posted, and its index is its place in that order; the tests use these indexes, noted
    // beside the calls, directly.
    void buildMap()
    {
        m_map = std::make_unique<TKartoid>();
        m_map->resize(400, 300);
        // The polygon instrument is chosen before the objects are begun, and the map goes back to
        // picking once they are all posted.
        m_map->setInstrument(iPolygon);
        auto square
            = [this](float x, float y, float side, const QString &street, const QString &house, int category, int id) {
                  m_map->NewObject();
                  // An id of 0 means that the object keeps the ID it got from NewObject. The stops
                  // need fixed ids because the tests look for 501 and 502.
                  if (id)
                      m_map->BufferObject().ID = id;
                  m_map->BufferObject().Category = category;
                  // The given point is one corner, and the side is added along both axes: (100,
                  // 100) with side 20 reaches (120, 120), which puts the centre at (110, 110).
                  m_map->SetPoint(0, x, y);
                  m_map->SetPoint(1, x + side, y);
                  m_map->SetPoint(2, x + side, y + side);
                  m_map->SetPoint(3, x, y + side);
                  // Stops pass an empty street and so carry no address; an address link can
                  // therefore never lead to a stop.
                  if (!street.isEmpty()) {
                      m_map->BufferAddress().Town = "Город";
                      m_map->BufferAddress().Street = street;
                      m_map->BufferAddress().House = house;
                  }
                  m_map->PostObject();
              };
        square(100, 100, 20, "Ленина", "5", 1, 0); // 0
        square(200, 100, 20, "Ленина", "7", 1, 0); // 1
        square(100, 300, 20, "Мира", "2", 1, 0); // 2
        square(400, 400, 20, "Садовая", "1", 1, 0); // 3
        square(130, 100, 4, "", "", TFrameFirm::kStopCategory, 501); // 4
        // Centres decide which stop is nearest. Мира 2 lies at (110, 310): this stop at (302, 302)
        // is about 192 away and 501 at (132, 102) about 209, so 502 wins. For Ленина 5 at (110,
        // 110), stop 501 is about 23 away.
        square(300, 300, 4, "", "", TFrameFirm::kStopCategory, 502); // 5
        m_map->setInstrument(iPick);
    }

    HtmlGrid *grid() const { return m_frame->SpisokFirm; }

    // Lists the given firms as a search result would. The filter is switched on in each call
    // because an empty result, a step through history and showing markers all leave it off, and
    // FillFirmList does nothing without it.
    void list(const std::vector<int> &ids)
    {
        m_dm->FirmFilterIDs.assign(ids);
        m_dm->MainTable->setFiltered(true);
        m_frame->FillFirmList(true);
    }
    void listAll() { list({ kAlfa, kBeta, kGamma, kDelta }); }

    // The firms in list order, read from header rows alone. The record is tested first because a
    // row can have none, such as the line shown for an empty result.
    std::vector<int> headers() const
    {
        std::vector<int> ids;
        for (int row = 1; row < grid()->rowCount(); ++row)
            if (const auto record = m_frame->FirmRow(row); record && record->Header)
                ids.push_back(record->FirmID);
        return ids;
    }
    // Takes in the blank top row too, so two equal results mean the same number of rows as well as
    // the same contents.
    QStringList texts() const
    {
        QStringList out;
        for (int row = 0; row < grid()->rowCount(); ++row)
            out << grid()->cellHtml(row);
        return out;
    }
    // The firm must be in the list, because the row's record is read without a check.
    bool expanded(int firmId) const { return m_frame->FirmRow(m_frame->HeaderRowOfFirm(firmId))->Expanded; }

    // An empty text deletes the firm's comment, which must exist or the test fails. Other text is
    // appended as a new row, so the firm should have no comment yet.
    void setComment(int firmId, const QString &text)
    {
        // RemarksTable follows the firm located here; the Delete below removes the comment of that
        // firm.
        ASSERT_TRUE(m_dm->MainTable->Locate("ID", { firmId }));
        if (text.isEmpty()) {
            ASSERT_TRUE(m_dm->RemarksTable->Delete());
            return;
        }
        add(*m_dm->RemarksTable, { { "Link", firmId }, { "Text", text } });
    }

    static inline std::unique_ptr<QTemporaryDir> s_template;
    // Declared before the data module and thus destroyed after it, so the databases are closed by
    // the time the folder is removed. The frame, declared after the guide and map, goes before
    // them.
    QTemporaryDir m_dir;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TKartoid> m_map;
    std::unique_ptr<FirmTestGuide> m_guide;
    std::unique_ptr<TFrameFirm> m_frame;
    QStringList m_questions;
    QStringList m_opened;
    bool m_answer = true;
};

// Rows of the collapsed firms' cards: Гамма 3, Альфа 5, Бета 3, Дельта 2.
constexpr int kCardRows[] = { 3, 5, 3, 2 };

} // namespace

// ---- Filling ----------------------------------------------------------------------------------

TEST_F(FrameFirmTest, ListsFirmsByRatingThenNameWithAlternatingTints)
{
    listAll();
    // Ratings 0, 1, 1, 2 set the order, and the tie between Альфа and Бета is settled by name.
    EXPECT_EQ(headers(), (std::vector<int> { kGamma, kAlfa, kBeta, kDelta }));
    // One blank top row plus four headers. Row 0 has no firm record, so loops over firms start at
    // row 1.
    ASSERT_EQ(grid()->rowCount(), 5);
    EXPECT_EQ(grid()->cellHtml(0), "");
    EXPECT_FALSE(m_frame->FirmRow(0));
    for (int row = 1; row < 5; ++row) {
        const auto record = m_frame->FirmRow(row);
        ASSERT_TRUE(record);
        // Odd rows are light and even rows dark: Гамма in row 1 gets 248, Альфа in row 2 gets 234.
        const int tint = row % 2 == 1 ? 248 : 234;
        EXPECT_TRUE(record->Header);
        EXPECT_TRUE(record->Tinted);
        EXPECT_FALSE(record->Expanded);
        EXPECT_EQ(record->Colour, QColor(tint, tint, tint)) << row;
        EXPECT_EQ(grid()->rowColor(row), QColor(tint, tint, tint)) << row;
    }
    // Альфа has a logo, a text, a comment and an article, and its header shows the logo and three
    // icons before the name. Бета has none of these and shows the name alone.
    EXPECT_EQ(grid()->cellHtml(2),
        R"(<IMG width="100%" src="#70"><IMG src="comment"><IMG src="comment"><IMG src="page">)"
        R"(<font color="#254117"> <b>Альфа</b></font  >)");
    EXPECT_EQ(grid()->cellHtml(3), R"(<font color="#254117"> <b>Бета</b></font  >)");
    EXPECT_EQ(grid()->cellHtml(4), R"(<IMG width="100%" src="#71"><font color="#254117"> <b>Дельта</b></font  >)");

    // Addresses are gathered while the list is filled, in list order: one of Гамма, two of Альфа,
    // one of Бета, none of Дельта. Town and street are in upper case, and -1 means that no marker
    // has been placed yet.
    ASSERT_EQ(m_frame->AddressList.size(), 4u);
    const std::vector<std::pair<QString, QString>> expected
        = { { "САДОВАЯ УЛ", "1" }, { "ЛЕНИНА", "5" }, { "МИРА", "2" }, { "ЛЕНИНА", "7" } };
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(m_frame->AddressList[i].Town, "ГОРОД");
        EXPECT_EQ(m_frame->AddressList[i].Street, expected[i].first);
        EXPECT_EQ(m_frame->AddressList[i].House, expected[i].second);
        EXPECT_EQ(m_frame->AddressList[i].MarkerIndex, -1);
    }
}

TEST_F(FrameFirmTest, EmptyResultShowsTheNothingFoundTextAndUnfilters)
{
    // A full list comes first, so rows or addresses left over from it would show up in the checks
    // after the empty result.
    listAll();
    list({ 999 });
    ASSERT_EQ(grid()->rowCount(), 2);
    EXPECT_EQ(grid()->cellHtml(0), "");
    EXPECT_EQ(grid()->cellHtml(1), "По данному запросу ничего не найдено. ");
    EXPECT_FALSE(m_frame->FirmRow(1));
    EXPECT_FALSE(m_dm->MainTable->Filtered());
    EXPECT_TRUE(m_frame->AddressList.empty());
}

TEST_F(FrameFirmTest, UnfilteredMainTableLeavesTheListAlone)
{
    list({ kAlfa, kBeta });
    // With the filter off, a refill must be a no-op: it neither clears the two firms nor lists the
    // whole directory.
    const QStringList before = texts();
    m_dm->MainTable->setFiltered(false);
    m_frame->FillFirmList(true);
    EXPECT_EQ(texts(), before);
}

TEST_F(FrameFirmTest, StartListShowsOnlyTheLogosOfStartFirms)
{
    ShowStartFirms(*m_dm, *m_frame);
    // The start list follows the usual order by rating, but its cells hold the logo without the
    // name. Afterwards both the filter flag and the filter itself are gone, so a later search
    // starts from a clean table.
    EXPECT_EQ(headers(), (std::vector<int> { kAlfa, kDelta }));
    EXPECT_EQ(grid()->cellHtml(1), R"(<IMG width="100%" src="#70">)");
    EXPECT_EQ(grid()->cellHtml(2), R"(<IMG width="100%" src="#71">)");
    EXPECT_FALSE(m_dm->MainTable->Filtered());
    EXPECT_TRUE(m_dm->MainTable->Filter().isEmpty());
}

// ---- Cards ----------------------------------------------------------------------------------

TEST_F(FrameFirmTest, ExpandingTwiceRewritesTheCardInPlace)
{
    listAll();
    const int alfa = m_frame->HeaderRowOfFirm(kAlfa);
    m_frame->ClickRow(alfa);
    // Альфа's card adds five rows: text with comment and article link, categories, two addresses,
    // and the closing row with the error link. The offsets below count from the header in this
    // order.
    ASSERT_EQ(grid()->rowCount(), 5 + 5);
    EXPECT_TRUE(expanded(kAlfa));
    EXPECT_EQ(grid()->cellHtml(alfa + 1),
        R"(Вкусно и недорого<BR><IMG src="comment">звонить заранее<br>)"
        R"(<A href="#S_1"><font color="#C25A7C"><B>Показать статью</b></A>)");
    EXPECT_TRUE(grid()->cellHtml(alfa + 3).contains(R"(<A href="#A_Город:Ленина:5">)"));
    EXPECT_TRUE(grid()->cellHtml(alfa + 3).contains(">09:00-18:00<"));
    EXPECT_TRUE(grid()->cellHtml(alfa + 4).contains(R"(Выходн.дни: <FONT color="#FF0000">Вс</FONT>)"));
    EXPECT_TRUE(
        grid()->cellHtml(alfa + 5).endsWith(R"(<A href="#E_1"><font color="#C25A7C">Сообщить об ошибке</font></A>)"));
    for (int row = alfa + 1; row <= alfa + 5; ++row) {
        const auto record = m_frame->FirmRow(row);
        ASSERT_TRUE(record);
        // Detail rows carry the id of their firm, which is how a click on one of them finds the
        // whole card.
        EXPECT_EQ(*record, (TFirmRow { kAlfa, true, QColor(Qt::white), false, false })) << row;
    }
    EXPECT_EQ(m_guide->ArticleReklamaIDs, (std::vector<int> { 70 }));

    const QStringList once = texts();
    m_frame->ClickRow(alfa + 3); // a detail row: the whole card again
    EXPECT_EQ(texts(), once);
    m_frame->ExpandFirmCard(alfa);
    EXPECT_EQ(texts(), once);
    // The header of Бета must follow right after the five detail rows; a card written twice would
    // push it further down.
    EXPECT_EQ(m_frame->FirmRow(alfa + 6)->FirmID, kBeta);
    EXPECT_TRUE(m_frame->FirmRow(alfa + 6)->Header);
    // Of the two rewrites only one reports the article again, so the list grows to two entries,
    // not three.
    EXPECT_EQ(m_guide->ArticleReklamaIDs, (std::vector<int> { 70, 70 }));
}

TEST_F(FrameFirmTest, ACardThatGrowsOrShrinksNeverTouchesTheNextFirm)
{
    listAll();
    // Бета stands in row 3, and its card of categories, address and links takes rows 4 to 6.
    // Дельта's header is therefore at beta + 4, the first row at risk when the card changes its
    // size.
    const int beta = m_frame->HeaderRowOfFirm(kBeta);
    m_frame->ExpandFirmCard(beta);
    ASSERT_EQ(grid()->rowCount(), 5 + 3);
    const QString deltaHeader = grid()->cellHtml(beta + 4);

    // The comment adds a row to a card that is already open. The rewrite has to insert it; reusing
    // the old three rows and one more would overwrite Дельта's header.
    setComment(kBeta, "новый комментарий");
    m_frame->ExpandFirmCard(beta);
    ASSERT_EQ(grid()->rowCount(), 5 + 4);
    EXPECT_EQ(grid()->cellHtml(beta + 1), R"(<IMG src="comment">новый комментарий<br>)");
    EXPECT_EQ(grid()->cellHtml(beta + 5), deltaHeader);
    EXPECT_EQ(m_frame->FirmRow(beta + 5)->FirmID, kDelta);

    // Now the card shrinks from four rows to three. The surplus row must be removed, or a stale
    // link row would remain between the card and Дельта.
    setComment(kBeta, "");
    m_frame->ExpandFirmCard(beta);
    ASSERT_EQ(grid()->rowCount(), 5 + 3);
    EXPECT_TRUE(grid()->cellHtml(beta + 1).startsWith(R"(<font color="#348017">Сферы деятельности)"));
    EXPECT_EQ(grid()->cellHtml(beta + 4), deltaHeader);
}

TEST_F(FrameFirmTest, FirmWithoutAddressesHasCategoryAndLinkRowsOnly)
{
    listAll();
    const int delta = m_frame->HeaderRowOfFirm(kDelta);
    m_frame->ExpandFirmCard(delta);
    // Дельта is the last header, in row 4, and its two detail rows are 5 and 6, which makes seven
    // rows with the blank one.
    ASSERT_EQ(grid()->rowCount(), delta + 3);
    // The left-out category (Child) is not listed.
    EXPECT_EQ(grid()->cellHtml(delta + 1),
        R"(<font color="#348017">Сферы деятельности организации:</font><BR>)"
        R"(<A href="#K_11"><font color="#41627E" face="Arial" size="1">Бары</font></A>)");
    EXPECT_EQ(grid()->cellHtml(delta + 2), R"(<A href="#E_4"><font color="#C25A7C">Сообщить об ошибке</font></A>)");
}

TEST_F(FrameFirmTest, CollapseRemovesOnlyThatCard)
{
    listAll();
    m_frame->ExpandFirmCard(m_frame->HeaderRowOfFirm(kAlfa));
    // The row is looked up again because opening Альфа has moved Бета from row 3 to row 8. Row
    // numbers do not survive a change in an earlier card.
    m_frame->ExpandFirmCard(m_frame->HeaderRowOfFirm(kBeta));
    ASSERT_EQ(grid()->rowCount(), 5 + 5 + 3);
    const int alfa = m_frame->HeaderRowOfFirm(kAlfa);

    m_frame->CollapseFirmCard(alfa + 1); // a detail row is not a card
    EXPECT_EQ(grid()->rowCount(), 5 + 5 + 3);

    m_frame->ClickRow(alfa); // click on an expanded header collapses it
    EXPECT_EQ(grid()->rowCount(), 5 + 3);
    EXPECT_FALSE(expanded(kAlfa));
    EXPECT_TRUE(expanded(kBeta));
    const int beta = m_frame->HeaderRowOfFirm(kBeta);
    // With the five rows of Альфа gone, Бета's header is next to Альфа's again, and Бета's open
    // card has moved up with it.
    EXPECT_EQ(beta, alfa + 1);
    EXPECT_FALSE(m_frame->FirmRow(beta + 1)->Header);
    EXPECT_EQ(m_frame->FirmRow(beta + 1)->FirmID, kBeta);
}

TEST_F(FrameFirmTest, ExpandAndCollapseAll)
{
    listAll();
    // One card is open beforehand, so expanding all must not add its rows a second time. The total
    // is 5 + 3 + 5 + 3 + 2 = 18.
    m_frame->ExpandFirmCard(m_frame->HeaderRowOfFirm(kBeta));
    m_frame->ExpandAllCards();
    int rows = 5;
    for (int n : kCardRows)
        rows += n;
    EXPECT_EQ(grid()->rowCount(), rows);
    for (int id : { kGamma, kAlfa, kBeta, kDelta })
        EXPECT_TRUE(expanded(id)) << id;
    m_frame->CollapseAllCards();
    EXPECT_EQ(grid()->rowCount(), 5);
    EXPECT_EQ(headers(), (std::vector<int> { kGamma, kAlfa, kBeta, kDelta }));
}

// ---- History and the list set aside -----------------------------------------------------------

TEST_F(FrameFirmTest, HistoryGoesBackAndForward)
{
    list({ kAlfa, kBeta });
    m_frame->ExpandFirmCard(m_frame->HeaderRowOfFirm(kBeta));
    // Kept with Бета expanded, so that going back can be shown to restore open cards and not just
    // the firms.
    const QStringList first = texts();
    m_frame->PushHistory();
    list({ kGamma, kDelta });
    m_frame->PushHistory();
    list({ kAlfa, kBeta, kGamma, kDelta });
    // Two lists were pushed and the third is merely on screen. Position 2 is one past the last
    // entry, so there is something to go back to but nothing ahead.
    EXPECT_EQ(m_frame->History.size(), 2u);
    EXPECT_EQ(m_frame->HistoryPos, 2);
    EXPECT_TRUE(m_frame->ButtonPrevious->isEnabled());
    EXPECT_FALSE(m_frame->ButtonNext->isEnabled());

    m_frame->ShowPreviousList();
    EXPECT_EQ(headers(), (std::vector<int> { kGamma, kDelta }));
    // Going back restores the firm ids along with the rows, while the main table stays unfiltered.
    EXPECT_EQ(m_dm->FirmFilterIDs.ids(), (std::vector<int> { kGamma, kDelta }));
    EXPECT_FALSE(m_dm->MainTable->Filtered());
    EXPECT_EQ(m_frame->StatusLine->text(), "Количество организаций в списке: 3");

    m_frame->ShowPreviousList();
    EXPECT_EQ(texts(), first);
    EXPECT_TRUE(expanded(kBeta));
    EXPECT_EQ(m_frame->HistoryPos, 0);
    EXPECT_FALSE(m_frame->ButtonPrevious->isEnabled());
    EXPECT_TRUE(m_frame->ButtonNext->isEnabled());
    // At the first entry another step back changes nothing and the position does not drop below 0.
    m_frame->ShowPreviousList();
    EXPECT_EQ(m_frame->HistoryPos, 0);

    m_frame->ShowNextList();
    EXPECT_EQ(headers(), (std::vector<int> { kGamma, kDelta }));
    EXPECT_EQ(m_frame->HistoryPos, 1);
    // Going forward ends at entry 1. The third list was never pushed, so it cannot be reached
    // again.
    m_frame->ShowNextList(); // already at the last entry
    EXPECT_EQ(m_frame->HistoryPos, 1);

    m_frame->ClearHistory();
    EXPECT_TRUE(m_frame->History.empty());
    EXPECT_EQ(m_frame->HistoryPos, 0);
    EXPECT_FALSE(m_frame->ButtonPrevious->isEnabled());
    EXPECT_FALSE(m_frame->ButtonNext->isEnabled());
}

TEST_F(FrameFirmTest, ShortListsAndTheNotebookAreNotKept)
{
    list({ kAlfa });
    m_frame->PushHistory(); // two rows only
    EXPECT_TRUE(m_frame->History.empty());
    listAll();
    // The same full list is refused while the notebook is on and kept once it is off, which shows
    // that the notebook flag alone makes the difference.
    m_dm->SetChosenOnly(true);
    m_frame->PushHistory();
    EXPECT_TRUE(m_frame->History.empty());
    m_dm->SetChosenOnly(false);
    m_frame->PushHistory();
    ASSERT_EQ(m_frame->History.size(), 1u);
    // One entry is in the history now, yet both buttons must be disabled while the notebook is
    // shown.
    m_dm->SetChosenOnly(true);
    m_frame->UpdateHistoryButtons();
    EXPECT_FALSE(m_frame->ButtonPrevious->isEnabled());
    EXPECT_FALSE(m_frame->ButtonNext->isEnabled());
}

TEST_F(FrameFirmTest, SavedListComesBackWithItsFilter)
{
    m_frame->RestoreFirmList(); // nothing kept yet
    // Restoring with nothing kept leaves the grid with its blank top row.
    EXPECT_EQ(grid()->rowCount(), 1);
    list({ kAlfa, kBeta });
    m_frame->SaveFirmList();
    list({ kGamma });
    m_frame->RestoreFirmList();
    EXPECT_EQ(headers(), (std::vector<int> { kAlfa, kBeta }));
    EXPECT_EQ(m_dm->FirmFilterIDs.ids(), (std::vector<int> { kAlfa, kBeta }));
    // Restoring does not use up the kept list; it stays valid for another return.
    EXPECT_TRUE(m_frame->SavedListValid);
}

// ---- Markers on the map ---------------------------------------------------------------------

TEST_F(FrameFirmTest, MarkersShownTwiceLeaveOneSet)
{
    listAll();
    // Flight is on, so the guide records where the frame wants to go and the map's own view should
    // stay as it was.
    m_guide->Fly = true;
    const int objects = m_map->ObjectCount();
    EXPECT_EQ(m_frame->FirstOwnObject, objects);
    EXPECT_EQ(m_frame->ButtonShowFirm->toolTip(), "Показать на карте адреса");
    for (int round = 0; round < 2; ++round) {
        // Cleared in each round, so the second round proves that a new flight was asked for.
        m_guide->FlownTo.clear();
        m_frame->ShowFirmsOnMap(true);
        const std::vector<int> markers = m_frame->FirmMarkerIndexes();
        ASSERT_EQ(markers.size(), 3u) << round;
        // Three markers follow the six map objects, making nine in both rounds: the second showing
        // removes the first set before it adds its own.
        EXPECT_EQ(m_map->ObjectCount(), objects + 3);
        EXPECT_EQ(m_guide->FlownTo, markers);
        EXPECT_TRUE(m_frame->FirmsShownOnMap());
        EXPECT_TRUE(m_frame->ButtonShowFirm->isChecked());
        EXPECT_EQ(m_frame->ButtonShowFirm->toolTip(), "Скрыть адреса на карте");
    }
    // Markers stand at the centres of Ленина 5, Мира 2 and Ленина 7 (entries in list order);
    // "Садовая ул" is not the map's "Садовая" and gets none.
    const auto &entries = m_frame->AddressList;
    EXPECT_EQ(entries[0].MarkerIndex, -1);
    const std::vector<std::pair<int, int>> placedAt = { { 1, 0 }, { 2, 2 }, { 3, 1 } };
    for (const auto &[entry, building] : placedAt) {
        // The first number is the place in AddressList and the second the building's index on the
        // map: entry 2, Мира 2, belongs to object 2, and entry 3, Ленина 7, to object 1.
        const TXemMapObjectMem *marker = m_map->Object(entries[size_t(entry)].MarkerIndex);
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(int(marker->Kind), int(cZametka));
        EXPECT_EQ(int(marker->Category), TFrameFirm::kMarkerCategory);
        EXPECT_EQ(int(marker->Ploskost), TFrameFirm::kMarkerLayer);
        EXPECT_TRUE(marker->Locked);
        // Loads the marker into the map's edit buffer, from which GetBufferNote reads the note's
        // picture and position.
        m_map->EditObject(entries[size_t(entry)].MarkerIndex);
        TXemMapZametka note;
        ASSERT_TRUE(m_map->GetBufferNote(note));
        EXPECT_EQ(note.NameLib, "ZNAK");
        EXPECT_EQ(note.NamePic, "1");
        EXPECT_FLOAT_EQ(note.X, float(m_map->Object(building)->CentreX));
        EXPECT_FLOAT_EQ(note.Y, float(m_map->Object(building)->CentreY));
    }
    // Showing markers also sets the filter ids to the listed firms in list order, and leaves the
    // filter switched off.
    EXPECT_EQ(m_dm->FirmFilterIDs.ids(), (std::vector<int> { kGamma, kAlfa, kBeta, kDelta }));
    EXPECT_FALSE(m_dm->MainTable->Filtered());

    // The flight goes to 0.9 of the scale that just fits the markers; the view was put back.
    const double scale = m_map->Scale();
    const std::vector<int> markers = m_frame->FirmMarkerIndexes();
    m_map->ShowObjects(markers, int(markers.size()) - 1, -1);
    EXPECT_NEAR(m_guide->FlightScale, 0.9 * m_map->Scale(), 1e-6);
    EXPECT_NE(m_map->Scale(), scale);

    m_frame->ShowFirmsOnMap(false);
    EXPECT_TRUE(m_frame->FirmMarkerIndexes().empty());
    EXPECT_EQ(m_map->ObjectCount(), objects);
    // The entries are a reference to the frame's live list, so they show the reset to -1 after the
    // markers are hidden.
    for (const TFirmAddress &entry : entries)
        EXPECT_EQ(entry.MarkerIndex, -1);
    EXPECT_FALSE(m_frame->FirmsShownOnMap());
    EXPECT_FALSE(m_frame->ButtonShowFirm->isChecked());
    EXPECT_EQ(m_frame->ButtonShowFirm->toolTip(), "Показать на карте адреса");
}

TEST_F(FrameFirmTest, MarkersWithoutFlightAreFittedIntoTheView)
{
    // Flight is off by default. Гамма's street does not match the map, so of the two firms just
    // Бета gets a marker.
    list({ kBeta, kGamma });
    m_frame->ShowFirmsOnMap(true);
    const std::vector<int> markers = m_frame->FirmMarkerIndexes();
    ASSERT_EQ(markers.size(), 1u); // Бета at Ленина 7
    EXPECT_TRUE(m_guide->FlownTo.empty());
    // One point-sized marker fits at ScaleFind; the view takes 0.9 of it.
    EXPECT_NEAR(m_map->Scale(), 0.9 * m_map->ScaleFind(), 1e-6);
}

TEST_F(FrameFirmTest, ButtonTogglesTheMarkers)
{
    listAll();
    // The same button shows and hides, and its checked state must agree with the markers after
    // each click.
    m_frame->ButtonShowFirm->click();
    EXPECT_EQ(m_frame->FirmMarkerIndexes().size(), 3u);
    EXPECT_TRUE(m_frame->ButtonShowFirm->isChecked());
    m_frame->ButtonShowFirm->click();
    EXPECT_TRUE(m_frame->FirmMarkerIndexes().empty());
    EXPECT_FALSE(m_frame->ButtonShowFirm->isChecked());
}

// ---- Links ----------------------------------------------------------------------------------

TEST_F(FrameFirmTest, LinksReachTheMainWindow)
{
    // Before a list is filled the grid has its blank row alone, and links are ignored altogether,
    // without even a clearAddress call.
    m_frame->AnchorClick("#A_Город:Ленина:5"); // one row only: ignored
    EXPECT_TRUE(m_guide->Calls.isEmpty());
    listAll();
    // The text is split at the first two colons and the rest is the house, so "5а:б" stays whole.
    // In the next link the town is empty, and the empty part is passed on.
    m_frame->AnchorClick("#A_Город:Ленина:5а:б");
    m_frame->AnchorClick("#A_:Мира:2");
    EXPECT_EQ(m_guide->Calls, (QStringList { "ShowAddressOnMap(Город|Ленина|5а:б)", "ShowAddressOnMap(|Мира|2)" }));
    m_frame->AnchorClick("#E_4"); // every link but an address link forgets the shown address
    EXPECT_EQ(m_guide->Calls.back(), "clearAddress");
    EXPECT_EQ(m_guide->ErrorReports, QStringList { "4" });
    // The link carries the firm's id, 1, while the article view arrives at the guide standing on
    // the advertisement row 70.
    m_frame->AnchorClick("#S_1");
    EXPECT_EQ(m_guide->ArticleReklamaIDs, (std::vector<int> { 70 }));
    m_frame->AnchorClick("mailto:a@alfa.ru");
    m_frame->AnchorClick("http://alfa.ru");
    // A local file or program named in the data is never opened.
    m_frame->AnchorClick("file:///etc/passwd");
    m_frame->AnchorClick("/usr/bin/xterm");
    m_frame->AnchorClick("www.alfa.ru");
    EXPECT_EQ(m_opened, (QStringList { "mailto:a@alfa.ru", "http://alfa.ru", "http://www.alfa.ru" }));
}

TEST_F(FrameFirmTest, NearestStopIsSelectedShownAndBlinks)
{
    listAll();
    // An address that is not on the map must leave the end stop at -1 and start no blinking.
    m_frame->AnchorClick("#N_Город:Ленина:99"); // not on the map
    EXPECT_EQ(m_guide->EndStop, -1);
    EXPECT_TRUE(m_guide->Blinking.empty());

    m_frame->AnchorClick("#N_Город:Ленина:5");
    EXPECT_EQ(m_guide->EndStop, 501);
    // The pair is the building's index, then the stop's: Ленина 5 is object 0 and stop 501 is
    // object 4.
    EXPECT_EQ(m_guide->Blinking, (std::vector<int> { 0, 4 }));
    EXPECT_TRUE(m_guide->Calls.contains("stopBlinking"));
    EXPECT_DOUBLE_EQ(m_map->Scale(), 150); // fitted at FindScale without flight

    // With flight on, the same kind of link asks the guide to fly to both objects at findScale(),
    // 150, instead of fitting the map itself.
    m_guide->Fly = true;
    m_frame->AnchorClick("#N_Город:Мира:2");
    EXPECT_EQ(m_guide->EndStop, 502);
    EXPECT_EQ(m_guide->FlownTo, (std::vector<int> { 2, 5 }));
    EXPECT_DOUBLE_EQ(m_guide->FlightScale, 150);
}

TEST_F(FrameFirmTest, CategoryLinkListsTheCategoryAndMarksItWithoutFlight)
{
    listAll();
    m_guide->Fly = true;
    // While the category section is busy the link clears the shown address and does nothing more:
    // no history entry, no new list.
    m_guide->Busy = true;
    m_frame->AnchorClick("#K_10");
    EXPECT_EQ(m_guide->Calls, QStringList { "clearAddress" });
    m_guide->Calls.clear();
    m_guide->Busy = false;

    m_frame->AnchorClick("#K_10");
    // The list on screen is pushed before the category replaces it, so the user can go back to it.
    EXPECT_EQ(m_frame->History.size(), 1u);
    EXPECT_EQ(m_guide->Category, 10);
    EXPECT_EQ(headers(), (std::vector<int> { kAlfa, kBeta }));
    // The order matters: the firms are listed first, then flight is switched off for placing the
    // markers and restored afterwards. The last two entries show that the user's setting survives.
    EXPECT_EQ(m_guide->Calls,
        (QStringList { "clearAddress", "ShowCategoryFirms(10)", "SetLogosShown(1)", "setFlyEnabled(0)", "setFlyEnabled(1)" }));
    EXPECT_TRUE(m_guide->Fly);
    EXPECT_TRUE(m_guide->FlownTo.empty()); // fitted, not flown
    // Two addresses of Альфа and one of Бета, all found on the map.
    EXPECT_EQ(m_frame->FirmMarkerIndexes().size(), 3u);
    EXPECT_TRUE(m_frame->FirmsShownOnMap());
}

// ---- Notebook and menus -----------------------------------------------------------------------

TEST_F(FrameFirmTest, RemovingFromTheNotebookRemovesTheRowAtOnce)
{
    // Section 4 is the one in which Delete removes a firm from the notebook; the last part of the
    // test repeats the key in section 0, where it must do nothing.
    m_guide->Section = 4;
    m_dm->SetChosenOnly(true);
    m_frame->FillFirmList(true);
    ASSERT_EQ(headers(), (std::vector<int> { kGamma, kBeta }));

    // The key acts on the grid's current row, so the row has to be selected before it is sent.
    grid()->setCurrentRow(m_frame->HeaderRowOfFirm(kBeta));
    QTest::keyClick(grid(), Qt::Key_Delete);
    EXPECT_EQ(headers(), (std::vector<int> { kGamma }));
    ASSERT_TRUE(m_dm->MainSearsh->Locate("ID", { kBeta }));
    // Removal empties the field instead of writing 0, and the row leaves the list without a refill
    // by the test.
    EXPECT_TRUE(m_dm->MainSearsh->FieldByName("Chosen").IsNull());

    m_guide->Section = 0; // outside the notebook Delete does nothing
    grid()->setCurrentRow(m_frame->HeaderRowOfFirm(kGamma));
    QTest::keyClick(grid(), Qt::Key_Delete);
    EXPECT_EQ(headers(), (std::vector<int> { kGamma }));
}

TEST_F(FrameFirmTest, AddingToTheNotebookSetsChosen)
{
    listAll();
    // The current row decides which firm is added. Дельта starts with a null Chosen, so the 1
    // below can come from this call alone.
    grid()->setCurrentRow(m_frame->HeaderRowOfFirm(kDelta));
    m_frame->AddToChosen();
    ASSERT_TRUE(m_dm->MainSearsh->Locate("ID", { kDelta }));
    EXPECT_EQ(m_dm->MainSearsh->FieldByName("Chosen").AsInteger(), 1);
}

TEST_F(FrameFirmTest, MenusAndToolbarCarryTheSystemsCaptions)
{
    // Separators have no caption and are written as "-", so their places in the menu are compared
    // too.
    auto captions = [](QMenu *menu) {
        QStringList out;
        for (QAction *a : menu->actions())
            out << (a->isSeparator() ? "-" : a->text());
        return out;
    };
    EXPECT_EQ(captions(m_frame->MainPopupMenu()),
        (QStringList { "Добавить коментарий", "Добавить в избранное", "-", "Развернуть все карточки",
            "Свернуть все карточки", "-", "Копировать карточки в буфер" }));
    EXPECT_EQ(captions(m_frame->FavoritPopUp()), (QStringList { "Добавить коментарий", "Удалить из избранного" }));
    QStringList hints;
    for (QToolButton *b : { m_frame->ButtonShowFirm, m_frame->ButtonExpandAll, m_frame->ButtonCollapseAll,
             m_frame->ButtonPrint, m_frame->ButtonPrevious, m_frame->ButtonNext })
        hints << b->toolTip();
    EXPECT_EQ(hints,
        (QStringList { "Показать на карте адреса", "Развернуть все карточки", "Свернуть все карточки",
            "Печать карточек", "Предыдущий список фирм", "Следующий список фирм" }));
}

TEST_F(FrameFirmTest, MenuCaptionsFollowTheSelectedFirmsComment)
{
    listAll();
    // The actions are fetched once and read again after each PreparePopupMenu, which must
    // therefore change captions in place and not rebuild the menus.
    QAction *comment = m_frame->MainPopupMenu()->actions().first();
    QAction *favoritComment = m_frame->FavoritPopUp()->actions().first();

    // Альфа has a comment, so both menus and the comment button offer to change it. Гамма, used
    // further down, has none and gets the captions for adding.
    grid()->setCurrentRow(m_frame->HeaderRowOfFirm(kAlfa));
    m_frame->PreparePopupMenu();
    EXPECT_TRUE(comment->isVisible());
    EXPECT_EQ(comment->text(), "Изменить коментарий");
    EXPECT_EQ(favoritComment->text(), "Изменить коментарий");
    EXPECT_EQ(m_frame->CommentButtonCaption, "Изменить");

    grid()->setCurrentRow(-1); // nothing selected: the second row's firm (Гамма) decides
    m_frame->PreparePopupMenu();
    EXPECT_FALSE(comment->isVisible());
    EXPECT_EQ(comment->text(), "Добавить коментарий");
    EXPECT_EQ(favoritComment->text(), "Добавить коментарий");
    EXPECT_EQ(m_frame->CommentButtonCaption, "Добавить");
}

// ---- Clipboard and printing -------------------------------------------------------------------

TEST_F(FrameFirmTest, CopyingWritesCompactCardsAndAccumulates)
{
    listAll();
    m_frame->ExpandFirmCard(m_frame->HeaderRowOfFirm(kBeta)); // expanded cards are not copied
    m_frame->CopyCardsToClipboard();
    const QString gamma = "Садовая ул 1 "; // a teller: one line, no categories
    // Pieces are joined without separators: the two category names run together, and office "оф.
    // 1" followed by phone "11-11" reads "оф. 111-11". The site and the mail address close the
    // text in the same way.
    const QString alfa = "КафеБары<BR>ЗалЛенина 5 оф. 111-11<BR>Мира 2 <BR>alfa.rua@alfa.ru";
    const QString delta = "БарыСкрытая<BR>"; // every category row counts here, left-out ones too
    // Each copied card ends with "; ", the last one included. Бета is absent because its card was
    // open.
    const QString once = gamma + "; " + alfa + "; " + delta + "; ";
    EXPECT_EQ(m_frame->ClipboardText, once);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), once);
    // Copying leaves its mark in the grid: each copied firm becomes expanded with one detail row
    // that holds the compact text.
    EXPECT_EQ(grid()->cellHtml(m_frame->HeaderRowOfFirm(kGamma) + 1), gamma);
    EXPECT_EQ(grid()->cellHtml(m_frame->HeaderRowOfFirm(kAlfa) + 1), alfa);
    for (int id : { kGamma, kAlfa, kDelta }) {
        EXPECT_TRUE(expanded(id));
        const auto detail = m_frame->FirmRow(m_frame->HeaderRowOfFirm(id) + 1);
        EXPECT_EQ(*detail, (TFirmRow { id, true, QColor(Qt::white), false, false }));
    }
    const int rows = grid()->rowCount();
    // All four firms count as expanded by now, so a second copy finds nothing to add and leaves
    // both text and rows as they are.
    m_frame->CopyCardsToClipboard(); // nothing collapsed any more
    EXPECT_EQ(m_frame->ClipboardText, once);
    EXPECT_EQ(grid()->rowCount(), rows);

    m_frame->CollapseAllCards();
    m_frame->CopyCardsToClipboard();
    const QString beta = "Кафе<BR>Ленина 7 <BR>";
    // After collapsing, all four firms are copied, and their text is appended to what was gathered
    // before, so the first three firms appear twice.
    EXPECT_EQ(m_frame->ClipboardText, once + gamma + "; " + alfa + "; " + beta + "; " + delta + "; ");
}

TEST_F(FrameFirmTest, PrintingAsksThenExpandsAndPrintsToPdf)
{
    listAll();
    QTemporaryDir out;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out.filePath("cards.pdf"));

    // Declining the first question must leave everything as it was: no card is opened, no second
    // question asked and no file written.
    m_answer = false;
    EXPECT_EQ(m_frame->PrintFirmCards(&printer), 0);
    EXPECT_EQ(m_questions,
        QStringList { "Нет развернутых карточек организаций!\rРазвернуть все карточки (4 шт.) и распечатать?" });
    EXPECT_EQ(grid()->rowCount(), 5);
    EXPECT_FALSE(QFile::exists(out.filePath("cards.pdf")));

    m_questions.clear();
    m_answer = true;
    // With the answer yes, the four cards are opened, the second question confirms the number to
    // print, and the return value is the number of cards printed.
    EXPECT_EQ(m_frame->PrintFirmCards(&printer), 4);
    EXPECT_EQ(m_questions,
        (QStringList { "Нет развернутых карточек организаций!\rРазвернуть все карточки (4 шт.) и распечатать?",
            "Выбрано для печати  (4 карточек организаций.)\rНапечатать их?" }));
    QFile pdf(out.filePath("cards.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // A PDF file starts with "%PDF"; the size check then rules out a document that is nearly
    // empty.
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
    EXPECT_GT(pdf.size(), 1000);
}

TEST_F(FrameFirmTest, PrintingOnlyTheExpandedCards)
{
    listAll();
    // With one card already open the offer to expand all is skipped, and the single question
    // counts just that card. Declining it returns 0 and writes no file.
    m_frame->ExpandFirmCard(m_frame->HeaderRowOfFirm(kDelta));
    QTemporaryDir out;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out.filePath("one.pdf"));
    m_answer = false;
    EXPECT_EQ(m_frame->PrintFirmCards(&printer), 0);
    EXPECT_EQ(m_questions, QStringList { "Выбрано для печати  (1 карточек организаций.)\rНапечатать их?" });
    EXPECT_FALSE(QFile::exists(out.filePath("one.pdf")));
}

// ---- A picture of the frame -----------------------------------------------------------------

// Set GRADNIK_FIRM_PNG to a file name to also write a picture of a filled list with expanded cards.
TEST_F(FrameFirmTest, FilledAndExpandedListIsPaintedWithItsTints)
{
    m_frame->resize(297, 900);
    listAll();
    // The open cards supply the white detail rows that the picture check looks for, and the
    // headers supply both tints.
    m_frame->ExpandFirmCard(m_frame->HeaderRowOfFirm(kAlfa));
    m_frame->ExpandFirmCard(m_frame->HeaderRowOfFirm(kGamma));
    m_frame->show();
    // Lets the pending show and layout events run before the frame is grabbed.
    QApplication::processEvents();
    checkListPicture(m_frame->grab().toImage());
}
