/*
 * Lets the firm list run against a real map and data module while its requests to the host land in
 * public fields that a test reads afterwards. Some requests are appended as text to one call list,
 * so their order can be compared; others overwrite a last value or extend a list of ids. A
 * category request does real work: it filters the data module and refills the frame. The host is
 * built first, on a map and data module it does not own, then the frame on the host, and last the
 * host receives the frame pointer.
 */
#pragma once
// Test support for the firm list: a fake main window (GuideServices) that records what the frame
// asks of it, and simple named pictures for the cards.

#include "DataMod.h"
#include "FrameFirm.h"
#include "GuideServices.h"
#include "Kartoid.h"
#include "PictureContainer.h"

#include <QImage>
#include <QPainter>
#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

class FirmTestGuide : public GuideServices
{
public:
    FirmTestGuide(TKartoid *map, TDM *dm)
        : m_map(map)
        , m_dm(dm)
    {
        const std::vector<std::pair<const char *, QColor>> pictures = { { "home", QColor(0x3B, 0xB9, 0xFF) },
            { "phone", QColor(0x23, 0x6B, 0x83) }, { "fax", QColor(0x23, 0x6B, 0x83) },
            { "web", QColor(0x2B, 0x65, 0xEC) }, { "mail", QColor(0x2B, 0x65, 0xEC) },
            { "comment", QColor(0xE0, 0xA0, 0x20) }, { "page", QColor(0xC2, 0x5A, 0x7C) } };
        // The upper-cased first letter goes on the tile, so "home" becomes a white H. "phone" and
        // "page" both show P and differ in colour alone.
        for (const auto &[name, colour] : pictures) {
            QImage image(14, 14, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(colour);
            p.setPen(Qt::NoPen);
            p.drawRoundedRect(QRectF(1, 1, 12, 12), 3, 3);
            p.setPen(Qt::white);
            p.drawText(QRectF(0, 0, 14, 14), Qt::AlignCenter, QString(QChar(QLatin1Char(name[0])).toUpper()));
            // Ends painting before the image is handed on, so no painter is still active on it
            // when the container receives it.
            p.end();
            Pictures.addPicture(QString::fromLatin1(name), image);
        }
    }

    // Adds a logo picture named "#" + Reklama.ADT ID.
    void addLogo(int reklamaId, const QColor &colour)
    {
        QImage image(240, 36, QImage::Format_RGB32);
        image.fill(colour);
        QPainter p(&image);
        p.setPen(Qt::white);
        p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("ЛОГОТИП %1").arg(reklamaId));
        p.end();
        Pictures.addPicture(QStringLiteral("#%1").arg(reklamaId), image);
    }

    TKartoid *map() override { return m_map; }
    TDM *dataModule() override { return m_dm; }
    const PictureContainer *pictures() const override { return &Pictures; }

    void ShowAddressOnMap(const QString &town, const QString &street, const QString &house) override
    {
        // The bars keep empty parts visible: an empty town with street Мира and house 2 is
        // recorded as "ShowAddressOnMap(|Мира|2)".
        Calls << QStringLiteral("ShowAddressOnMap(%1|%2|%3)").arg(town, street, house);
    }
    void clearAddress() override { Calls << QStringLiteral("clearAddress"); }
    void FlyToObjects(const std::vector<int> &indexes, double scale) override
    {
        // The call list gets the name without arguments. Indexes and scale keep the last flight
        // only, so a test clears FlownTo first when it must prove that a new flight took place.
        Calls << QStringLiteral("FlyToObjects");
        FlownTo = indexes;
        FlightScale = scale;
    }
    // As the rubricator's: the firms linked to the category, then the firm list refills.
    void ShowCategoryFirms(int category) override
    {
        Calls << QStringLiteral("ShowCategoryFirms(%1)").arg(category);
        std::vector<int> ids;
        TTableView *links = m_dm->TovarTable1;
        links->setFilter(TFilter::equals(QStringLiteral("KATEG"), category));
        links->setFiltered(true);
        for (links->First(); !links->Eof(); links->Next())
            ids.push_back(links->FieldByName(QStringLiteral("Link")).AsInteger());
        // The view belongs to the shared data module, so its filter is taken off before the frame
        // refills; otherwise later readers would see the links of this one category.
        links->setFiltered(false);
        links->clearFilter();
        // The ids and the filter flag must be in place before the refill, because FillFirmList
        // leaves the list alone while the main table is unfiltered.
        m_dm->FirmFilterIDs.assign(ids);
        m_dm->MainTable->setFiltered(true);
        if (Frame)
            Frame->FillFirmList(true);
    }
    void ShowFirmArticle(TTableView *view) override
    {
        // Reads the row the view stands on at the moment of the call; a view without rows is
        // recorded as -1.
        ArticleReklamaIDs.push_back(view->IsEmpty() ? -1 : view->FieldByName(QStringLiteral("ID")).AsInteger());
    }
    void SetLogosShown(bool on) override { Calls << QStringLiteral("SetLogosShown(%1)").arg(on); }
    bool flyEnabled() const override { return Fly; }
    void setFlyEnabled(bool on) override
    {
        // Records the change and also keeps it, so a later flyEnabled() answers with the new
        // value.
        Calls << QStringLiteral("setFlyEnabled(%1)").arg(on);
        Fly = on;
    }
    double findScale() const override { return FindScale; }
    void blinkObjects(const std::vector<int> &indexes) override { Blinking = indexes; }
    void stopBlinking() override { Calls << QStringLiteral("stopBlinking"); }
    void hidePopup() override { ++PopupHides; }
    int currentSection() const override { return Section; }
    void setPickedAddress(int, int, const QString &) override { }
    TFrameFirm *firmList() override { return Frame; }
    int currentCategory() const override { return Category; }
    void setCurrentCategory(int category) override { Category = category; }
    bool categoryBusy() const override { return Busy; }
    void selectEndStop(int stopId) override { EndStop = stopId; }
    void showErrorReport(const QString &firmId) override { ErrorReports << firmId; }
    void editFirmComment(int firmId) override { CommentedFirms.push_back(firmId); }

    PictureContainer Pictures;
    TFrameFirm *Frame = nullptr;
    QStringList Calls;
    std::vector<int> FlownTo;
    double FlightScale = 0;
    std::vector<int> Blinking;
    std::vector<int> ArticleReklamaIDs;
    std::vector<int> CommentedFirms;
    QStringList ErrorReports;
    int EndStop = -1;
    int PopupHides = 0;
    bool Fly = false;
    double FindScale = 150;
    int Section = 0;
    int Category = -1;
    bool Busy = false;

private:
    TKartoid *m_map;
    TDM *m_dm;
};

// Checks that a picture of the frame shows the list as painted rows: both header tints
// (RGB 248,248,248 and 234,234,234) and white detail rows. When GRADNIK_FIRM_PNG names a file,
// the picture is also written there (with `suffix` before ".png") for a look by eye.
inline void checkListPicture(const QImage &picture, const QString &suffix = QString())
{
    bool light = false, dark = false, white = false;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // pixel() returns alpha in the top byte; masking it off lets opaque white, 0xFFFFFFFF,
            // equal 0xFFFFFF. The tints 248 and 234 are 0xF8 and 0xEA.
            const QRgb c = picture.pixel(x, y) & 0xFFFFFF;
            light = light || c == 0xF8F8F8;
            dark = dark || c == 0xEAEAEA;
            white = white || c == 0xFFFFFF;
        }
    }
    EXPECT_TRUE(light && dark && white) << "header tints or white detail rows missing";
    QString file = qEnvironmentVariable("GRADNIK_FIRM_PNG");
    if (!file.isEmpty()) {
        // With the suffix "-democity", "list.png" becomes "list-democity.png", so the two picture
        // tests write separate files.
        file.replace(QStringLiteral(".png"), suffix + QStringLiteral(".png"));
        EXPECT_TRUE(picture.save(file));
    }
}
