#pragma once
// The table of contents of a compiled help document: an HTML site map of nested lists whose items
// are objects of type "text/sitemap" with a "Name" and a "Local" parameter.

#include <QString>
#include <vector>

namespace chm {

struct ContentsEntry
{
    QString name; // the caption shown
    QString local; // the page, relative to the document's root ("index.html", "a/b.htm#x")
    int level = 0; // 0 for the outermost list
};

// The entries in document order. Unknown tags and damaged markup are passed over; nesting deeper
// than 32 levels is counted as 32.
std::vector<ContentsEntry> parseContents(const QString &html);

// The document's text: the charset named in a meta tag (windows-1251 or utf-8), otherwise
// CP1251, which the publisher's documents use.
QString decodePage(const QByteArray &bytes);

} // namespace chm
