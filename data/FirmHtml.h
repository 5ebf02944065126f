#pragma once
// FirmHtml: the texts of the firm list built from plain data: the collapsed row of a firm, the
// parts of its expanded card, the compact card copied to the clipboard, and the questions and
// status texts of the list. The firm list frame reads the data module into these structures; the
// functions know nothing of tables or widgets.
//
// Values are inserted into the HTML unchanged (no escaping): the directory's texts are written by
// the publisher and may carry markup of their own.

#include <QString>
#include <array>
#include <optional>
#include <vector>

// What the collapsed row of a firm shows.
struct FirmHeaderData {
    // Reklama.ADT ID of the firm's first advertising row when its Banner is not null: the logo is
    // the picture named "#" + this ID.
    std::optional<int> LogoReklamaID;
    bool HasMemo = false; // the first advertising row's Memo is not null
    bool HasComment = false; // the user wrote a comment on the firm (Remarks.ADT)
    bool HasArticle = false; // the first advertising row's Statja is not null
    QString Name;
};

// One category link of a firm (a Tovar.ADT row).
struct FirmCategoryData {
    int Kateg = 0;
    QString KategStr;
    bool Child = false; // left out of the card's category list
};

// One address of a firm (an Address.ADT row with its looked-up town and street names).
struct FirmAddressData {
    std::optional<QString> Otdel;
    QString TownStr;
    QString StreetStr;
    QString House;
    QString Office;
    QString Phone;
    QString Fax;
    // Times as the table gives them ("HH:mm:ss"); nullopt = null.
    std::optional<QString> StartWorkTime;
    std::optional<QString> EndWorkTime;
    std::optional<QString> StartPereryv;
    std::optional<QString> EndPereryv;
    // Weekday fields "1" (Monday) to "7" (Sunday): true = open, false = day off, nullopt = null.
    std::array<std::optional<bool>, 7> WorkDays;
    // Whether the address is open now, as one line of HTML under the hours (empty: none).
    QString OpenNowLine;
};

// Everything the expanded card and the compact card of a firm show.
struct FirmCardData {
    int ID = 0;
    QString Name;
    QString WWW;
    QString Email;
    std::optional<QString> Memo; // first advertising row's Memo
    bool HasArticle = false; // first advertising row's Statja is not null
    std::optional<QString> Comment; // the user's comment, when there is one
    std::vector<FirmCategoryData> Categories; // in Tovar.ADT order
    std::vector<FirmAddressData> Addresses; // in Address.ADT order
};

// One address line of the compact card.
struct TDepartment {
    int Position = 255;
    QString Text;
};

namespace firmhtml {

// Background of the n-th firm row of a list (n from 0): RGB 248 for even n, 234 for odd n.
int headerTint(int n);

// The collapsed row: logo, then (with names) the marks and the name.
QString headerHtml(const FirmHeaderData &firm, bool withNames);

// Text and comment part; empty when it is not to be written.
QString textPart(const FirmCardData &firm);
// Category part; empty when no category is listed.
QString categoryPart(const FirmCardData &firm);
// The part of one address; empty when it is not to be written.
QString addressPart(const FirmAddressData &address);
// Working hours, break and days off of an address (also part of addressPart).
QString hoursHtml(const FirmAddressData &address);
QString daysOffHtml(const FirmAddressData &address);
// Web, mail and the error-report link; always written.
QString linkPart(const FirmCardData &firm);
// The rows of the expanded card in order, only those that are written.
std::vector<QString> cardParts(const FirmCardData &firm);

// The card is an automated teller or a payment terminal: its category names, joined, contain
// "банкомат" or "терминал" in any letter case.
bool isTellerCard(const FirmCardData &firm);
std::vector<TDepartment> departments(const FirmCardData &firm);
// The compact card as it goes to the clipboard ("<BR>" marks included).
QString clipboardCard(const FirmCardData &firm);
// Appends a card to the texts copied so far; returns the new clipboard text.
QString appendClipboardCard(QString &clipboardText, const QString &card);

// Fixed texts of the list.
QString emptyResultText();
QString countText(int rows);
QString printQuestion(int cards);
QString expandAndPrintQuestion(int rows);

} // namespace firmhtml
