#pragma once
// The rules of the banner cursors, without widgets: which record's picture a place shows at a
// timer tick or on the splash, and which firm a click on it leads to. Each place has its own
// cursor over the advertising table, filtered by the place's flag; it keeps its position for the
// whole run, so the rotation goes on where it stopped.

#include <QByteArray>
#include <QString>
#include <vector>

class TTableView;

namespace banners {

// Picture fields of the places.
inline const QString kSplashField = QStringLiteral("BannerZastav");
inline const QString kRotatorField = QStringLiteral("BannerRotator");
inline const QString kVipField = QStringLiteral("VipBanner");
inline const QString kNedviField = QStringLiteral("BannerNedvi");
inline const QString kExitField = QStringLiteral("BannerExit");

// One banner: its picture bytes (empty: none) and the firm it advertises (0: none).
struct Banner {
    QByteArray picture;
    int link = 0;
};

// A timer tick: moves the cursor to the next record, back to the first after the last, and
// returns that record's banner. Empty (picture and link) for a closed or empty cursor; a record
// without a picture returns an empty picture, so the place keeps what it showed.
Banner nextBanner(TTableView &cursor, const QString &pictureField);

// The splash: the first `places` records from the first one, one record per place in order; a
// record without a picture leaves its place empty. Fewer records leave the last places empty.
std::vector<Banner> splashBanners(TTableView &cursor, const QString &pictureField, int places = 4);

// The first record's banner (the exit window), empty without records.
Banner firstBanner(TTableView &cursor, const QString &pictureField);

// The Link of the cursor's current record; false when the cursor is closed or has no record.
bool currentLink(TTableView &cursor, int &link);

} // namespace banners
