#pragma once
// The directory of a city: the category tree, the firms with their addresses on the map's
// buildings and their category links, the advertising with its pictures and articles, the logos
// on the map, facts about buildings, and the real-estate section. Plain data; the database
// writer stores it. A city with no directory leaves it empty.

#include "CityModel.h"
#include "Random.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>
#include <QTime>

#include <vector>

namespace democity {

// What kind of place a firm is: decides its buildings, hours, phones and advertising texts.
enum class FirmKind : uint8_t { Food, Shop, Office, Medical, Government, Service, Industry, Auto, Atm, Culture, Education, Hotel };

struct Category {
    int id = 0;
    int parent = 0; // 0 for a root
    int level = 1;  // 1..4
    QString name;
    QString synonym;
    double weight = 0;      // share of the firms in this category (leaves)
    FirmKind kind = FirmKind::Office;
    Facility facility = Facility::None; // the institutions of the map listed here
    QStringList patterns;   // firm names: %W word, %A adjective and noun, %C company, %S owner, %B bank
    bool leaf = true;
};

struct FirmAddress {
    int id = 0;
    int building = -1; // index into City::buildings
    int street = 0;    // Street.ADT ID
    QString house;
    QString office;
    QString phone;
    QString fax;
    QString orientir;
    QString department;
    QTime start, end, breakStart, breakEnd; // null when not stated
    int days[7] = {-1, -1, -1, -1, -1, -1, -1}; // Monday..Sunday: 1 open, 0 day off, -1 not stated
};

struct Firm {
    int id = 0;
    QString name;
    QString www;
    QString email;
    int rating = 100;
    bool bannerFirstLoad = false;
    FirmKind kind = FirmKind::Office;
    int category = -1; // index of its main category in Directory::categories
    std::vector<FirmAddress> addresses;
    std::vector<std::pair<int, bool>> links; // Kateg ID, Child
    QString remark; // the publisher's comment (Remarks.ADT), empty for none
    QColor colour;  // the firm's colour in its pictures
    QString slogan;
};

// One Reklama.ADT row.
struct Advert {
    int id = 0;
    int firm = 0; // Main.ADT ID
    QString memo; // ends with a line break
    QByteArray banner, vip, splash, rotator, exit, nedvi;
    QByteArray statja;
};

// One MapBanners.ADT row.
struct MapLogo {
    int id = 0;
    int firm = 0;
    int typ = 1; // 1 icon at the centre, 2 picture stretched over the rectangle
    double x = 0, y = 0, x1 = 0, y1 = 0;
    QByteArray picture;
    QString name;
};

// One AddonInfo.ADT row.
struct BuildingFacts {
    int objectId = 0;
    int floors = 0;
    int mailIndex = 0;
    QString name;
};

struct Agency {
    int id = 0;   // Firm.ADT ID
    int firm = -1; // index into Directory::firms
    QString name, www, email, office, phone;
    int street = 0; // Street.ADT ID
    QString house;
    QByteArray statja;
};

struct Offer {
    int id = 0;
    int type = 1, agency = 1, district = 1, street = 0;
    QString house;
    int floors = 0, floor = 0, material = 0, area = 0, living = 0, kitchen = 0;
    int sanuzel = 0, appartment = 0, balkon = 0, plan = 0, houseType = 0;
    QString phone, agent;
    int rooms = 0;
    int price = 0; // thousands of roubles
    QString sdacha;
    int novostroy = 0;
};

struct HousePhoto {
    int id = 0;
    QString name;
    int street = 0;
    QString house;
    QByteArray photo;
    QString info;
};

struct FlatPhoto {
    int id = 0;
    int offer = 0;
    QByteArray photo;
};

struct RealEstate {
    QStringList types;      // Type_Nedvig.ADT
    QStringList materials;  // Nedvig_Material.ADT
    QStringList sanuzels;   // Type_Sanuzel.ADT
    QStringList appartments; // Type_Appartment.ADT
    QStringList balkons;    // Type_Balkon.ADT
    QStringList houseTypes; // Type_House.ADT
    QStringList sdacha;     // TypeSdanya.ADT
    std::vector<Agency> agencies;
    std::vector<Offer> offers;
    std::vector<HousePhoto> housePhotos;
    std::vector<FlatPhoto> flatPhotos;
};

// A document to compile as compiled HTML help: its pages (file name, HTML) and pictures.
struct HelpDocument {
    QString title;
    std::vector<std::pair<QString, QString>> pages;
    std::vector<std::pair<QString, QByteArray>> files;
    bool contents = false; // with a table of contents listing the pages
};

struct Directory {
    std::vector<Category> categories;
    std::vector<Firm> firms;
    std::vector<Advert> adverts;
    std::vector<MapLogo> logos;
    std::vector<BuildingFacts> facts;
    RealEstate realEstate;
    std::vector<HelpDocument> articles; // one per advert with an article, in advert order
    std::vector<int> articleAdverts;    // index into adverts of each article (-1: an agency's)
    std::vector<int> articleAgencies;   // index into realEstate.agencies for the agencies' articles
    HelpDocument help;
};

// Street.ADT ID of a street of the city.
inline int streetTableId(const Street &street) { return street.id + 1; }

} // namespace democity
