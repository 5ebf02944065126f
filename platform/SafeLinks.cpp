/*
 * Turns link text into a URL checked against a short list of schemes, then hands it to one
 * process-wide hook or, when that is empty, to the desktop.
 */
#include "SafeLinks.h"

#include <QDesktopServices>

namespace safelinks {

namespace {

OpenHook &hook()
{
    static OpenHook instance;
    return instance;
}

} // namespace

QUrl dataLinkTarget(const QString &link)
{
    const QString text = link.trimmed();
    if (text.isEmpty())
        return {};
    // Adds a missing scheme, but also turns a local path into a file: URL, which the scheme tests
    // below refuse.
    const QUrl url = QUrl::fromUserInput(text);
    if (!url.isValid())
        return {};
    const QString scheme = url.scheme().toLower();
    // A mailto URL has its address in the path, not the host.
    if (scheme == QLatin1String("mailto"))
        return url.path().isEmpty() ? QUrl() : url;
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty())
        return url;
    return {};
}

bool openDataLink(const QString &link)
{
    const QUrl url = dataLinkTarget(link);
    if (!url.isValid())
        return false;
    return hook() ? hook()(url) : QDesktopServices::openUrl(url);
}

void setOpenHook(OpenHook h) { hook() = std::move(h); }

} // namespace safelinks
