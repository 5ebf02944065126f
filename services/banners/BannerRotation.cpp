/*
 * Picks advertising banners from a table cursor. The cursor's position is the only state: the
 * calls that fetch banners move it, and the link lookup reads the row it was left on. A closed or
 * empty table gives default banners or false.
 */
#include "BannerRotation.h"

#include "TableView.h"

namespace banners {

namespace {

Banner currentBanner(TTableView &cursor, const QString &pictureField)
{
    Banner banner;
    TField &picture = cursor.FieldByName(pictureField);
    // Without a picture the banner stays at its defaults, and its link is not read either.
    if (!picture.IsValid() || picture.IsNull())
        return banner;
    banner.picture = picture.AsBytes();
    banner.link = cursor.FieldByName(QStringLiteral("Link")).AsInteger();
    return banner;
}

bool usable(TTableView &cursor)
{
    return cursor.Active() && !cursor.IsEmpty();
}

} // namespace

Banner nextBanner(TTableView &cursor, const QString &pictureField)
{
    if (!usable(cursor))
        return {};
    cursor.Next();
    // From the last of three rows Next reaches the end, so rotation goes on with row one; a single
    // row repeats itself.
    if (cursor.Eof())
        cursor.First();
    return currentBanner(cursor, pictureField);
}

std::vector<Banner> splashBanners(TTableView &cursor, const QString &pictureField, int places)
{
    // A negative count becomes 0, as the cast would otherwise turn it into a huge size. Five
    // places and three rows give three banners and two defaults.
    std::vector<Banner> result(size_t(std::max(places, 0)));
    if (!usable(cursor))
        return result;
    cursor.First();
    for (Banner &place : result) {
        if (cursor.Eof())
            break;
        place = currentBanner(cursor, pictureField);
        cursor.Next();
    }
    return result;
}

Banner firstBanner(TTableView &cursor, const QString &pictureField)
{
    if (!usable(cursor))
        return {};
    cursor.First();
    return currentBanner(cursor, pictureField);
}

bool currentLink(TTableView &cursor, int &link)
{
    // splashBanners can leave the cursor past the last row, where there is no link to read; `link`
    // then keeps its value.
    if (!usable(cursor) || cursor.Eof())
        return false;
    link = cursor.FieldByName(QStringLiteral("Link")).AsInteger();
    return true;
}

} // namespace banners
