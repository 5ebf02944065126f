#pragma once
// Links that come with the data (a firm's site, an address in a memo or an article, a link in a
// help page) are opened by the desktop only when they are web or mail addresses: a local path, a
// file: link or any other scheme in the data would otherwise open a local file or program.

#include <QString>
#include <QUrl>
#include <functional>

namespace safelinks {

// The address to open for a link as written in the data ("www.site.ru" becomes
// "http://www.site.ru"), or an invalid QUrl when the link must not be opened: only http, https
// and mailto pass.
QUrl dataLinkTarget(const QString &link);

// Opens an allowed link with the desktop's handler; false when refused or not opened.
bool openDataLink(const QString &link);

// Replaces the desktop's handler (tests); an empty hook restores it.
using OpenHook = std::function<bool(const QUrl &url)>;
void setOpenHook(OpenHook hook);

} // namespace safelinks
