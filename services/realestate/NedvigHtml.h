#pragma once
// The real-estate list's texts: the HTML of an offer row and of its card, the status line, the
// printing questions, and what a card link asks for. Plain functions from data to text; the frame
// only shows them. Values are inserted as the data holds them.

#include <QString>
#include <optional>

namespace nedvig {

// One offer as the list and its card show it (Nedvigimost.ADT with its look-ups). Numbers that
// the card tests for emptiness are kept as their texts.
struct OfferData {
    int ID = 0;
    QString StreetStr;
    QString House;
    QString Level; // floor
    QString LevelVsego; // floors of the house
    int Komnat = 0;
    std::optional<int> Cena; // thousands of roubles; none = null
    QString Square_Sum, Square_Live, Square_Kitchen;
    QString Type_HouseStr, MaterialStr, Type_SanuzelSTR, Type_BalkonSTR, Type_AppartmentSTR;
    int Rieltor = 0; // agency ID
    QString RijeltorSTR;
    QString Agent, Phone;
};

// The photos of an offer: a house photo of its street and house, and its first flat photo.
struct OfferPhotos {
    std::optional<int> HousePhotoID;
    std::optional<int> FlatPhotoID;
};

// The agency of an offer (Firm.ADT).
struct AgencyData {
    QString StreetStr, House, PHONE, WWW, EMAIL;
    bool HasStatja = false;
};

// Offer rows alternate RGB(248,248,248) and RGB(234,234,234), starting with the lighter one;
// n counts offer rows from 0.
int rowTint(int n);

// A price kept in thousands of roubles, written in roubles the Russian way whatever the
// desktop's language: digit groups of three parted by no-break spaces, then the rouble sign
// ("3 270 000 ₽" for 3270).
QString priceText(int thousands);
// The collapsed row of an offer, its price written by priceText.
QString offerRowHtml(const OfferData &offer, const OfferPhotos &photos);
// The card shown below the row; `agency` is none when the agency is not in Firm.ADT.
QString cardHtml(const OfferData &offer, const OfferPhotos &photos, const std::optional<AgencyData> &agency);

// "Найдено:" + the number of offers.
QString foundText(int offers);
QString printQuestion(int cards);
QString expandAndPrintQuestion(int rows);
// Captions of the photo windows.
QString housePhotoCaption(const QString &street, const QString &house);
QString flatPhotoCaption(const QString &street, const QString &house);

// What a link of the list or a card asks for.
struct Link {
    enum Kind {
        Ignored, // contains "#O"
        Address, // #A_town:street:house
        HousePhoto, // #P_ photo ID
        FlatPhoto, // #M_ photo ID
        Agency, // #R_ agency ID: the agency's offers
        Article, // #S_ agency ID: its advertising article
        Url, // a web or mail address
    };
    Kind kind = Ignored;
    int id = 0; // photo or agency ID
    QString town, street, house; // Address
    QString url; // Url
    // Every link but an address link empties the main window's address first.
    bool clearsAddress = false;
};
Link parseLink(const QString &anchor);

} // namespace nedvig
