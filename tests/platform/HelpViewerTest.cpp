// Compiled help documents: reading the publisher's documents from memory, their table of contents
// and pages, damaged documents, the viewer window with its links and pictures, and which links
// from the data reach the desktop.

#include "ChmArchive.h"
#include "ChmContents.h"
#include "HelpViewer.h"
#include "SafeLinks.h"

#include <QFile>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// A small document compiled for these tests: index.html (a link to page2.html, a web link, a
// file link and the picture img/pic.bmp, 4 x 4 red), page2.html, toc.hhc with one nested entry.
QByteArray fixture()
{
    // GRADNIK_TEST_DATA has to be a string literal given by the build, since it is joined to the
    // file name by literal concatenation.
    QFile file(QStringLiteral(GRADNIK_TEST_DATA "/help.chm"));
    // ASSERT_TRUE works only in functions returning void, so a file that does not open is recorded
    // as a failure and empty bytes are returned.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

TEST(ChmArchive, ReadsFilesSystemFileContentsAndPages)
{
    ChmArchive archive;
    ASSERT_TRUE(archive.open(fixture()));
    EXPECT_TRUE(archive.contains(QStringLiteral("/index.html")));
    // Found in spite of the other letter case and the absent leading slash.
    EXPECT_TRUE(archive.contains(QStringLiteral("IMG/PIC.BMP")));
    EXPECT_FALSE(archive.contains(QStringLiteral("/missing.html")));
    EXPECT_EQ(archive.defaultTopic(), QStringLiteral("/index.html"));
    EXPECT_EQ(archive.contentsFile(), QStringLiteral("/toc.hhc"));
    EXPECT_EQ(archive.title(), QStringLiteral("Проверочная справка"));
    EXPECT_TRUE(chm::decodePage(archive.file(QStringLiteral("index.html"))).contains(QStringLiteral("Добро пожаловать")));

    // file() gives raw bytes; decodePage() turns them into text before the contents are parsed.
    const std::vector<chm::ContentsEntry> entries
        = chm::parseContents(chm::decodePage(archive.file(archive.contentsFile())));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, QStringLiteral("Начало"));
    EXPECT_EQ(entries[0].local, QStringLiteral("index.html"));
    EXPECT_EQ(entries[0].level, 0);
    EXPECT_EQ(entries[1].name, QStringLiteral("Вторая страница"));
    // The link stays as written in the contents, with its fragment and without the leading slash
    // that the archive's own names carry. Matching it to a page is left to the viewer.
    EXPECT_EQ(entries[1].local, QStringLiteral("page2.html#x"));
    EXPECT_EQ(entries[1].level, 1);
}

TEST(ChmArchive, DamagedDocumentsOpenInPartOrNotAtAll)
{
    const QByteArray whole = fixture();
    // Three kinds of damage are collected: bytes that are no document, the fixture cut after 1/16
    // to 15/16 of its length, and the whole fixture with a stretch of bytes inverted.
    std::vector<QByteArray> damaged = {QByteArray(), QByteArray("ITSF"), QByteArray(4096, '\xFF')};
    for (int part = 1; part < 16; ++part)
        damaged.push_back(whole.left(whole.size() * part / 16));
    for (int part = 0; part < 16; ++part) {
        QByteArray flipped = whole;
        // Inverts 64 bytes at the start of each sixteenth, beginning with the file's signature.
        // The min() keeps the last stretch inside a fixture shorter than 1024 bytes, where 15/16
        // of the size plus 64 would pass the end.
        for (qsizetype at = whole.size() * part / 16; at < std::min(whole.size(), whole.size() * part / 16 + 64); ++at)
            flipped[at] = char(~flipped[at]);
        damaged.push_back(flipped);
    }
    for (const QByteArray &bytes : damaged) {
        ChmArchive archive;
        // Either outcome is fine for a damaged document. If it opens, reading its files and
        // parsing its contents must come to an end, and no file may exceed the size limit,
        // whatever the damaged directory claims.
        if (!archive.open(bytes))
            continue;
        for (const QString &name : archive.fileNames())
            EXPECT_LE(archive.file(name).size(), ChmArchive::kMaxFileSize);
        chm::parseContents(chm::decodePage(archive.file(archive.contentsFile())));
    }
    ChmArchive archive;
    // For a bare signature and for the first 100 bytes the outcome is fixed: too little is left to
    // open.
    EXPECT_FALSE(archive.open(QByteArray("ITSF")));
    EXPECT_FALSE(archive.open(whole.left(100)));
}

TEST(ChmContents, NestingAndDamagedMarkup)
{
    // The first entry lies in one list and C in three, which gives C level 2. Four closing tags
    // meet three open lists, so one is surplus. The site properties are no entry, and D is dropped
    // because its last tag and its object are never finished.
    const QString html = QStringLiteral(
        "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"A &amp; B\"><param name=\"Local\" "
        "value='a.htm'></OBJECT><UL><UL><LI><object type=text/sitemap><PARAM NAME=name VALUE=C></object></UL>"
        "</UL></UL></UL><OBJECT type=\"text/site properties\"><param name=\"Name\" value=\"skip\"></OBJECT>"
        "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"D\"");
    const std::vector<chm::ContentsEntry> entries = chm::parseContents(html);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, QStringLiteral("A & B"));
    EXPECT_EQ(entries[0].local, QStringLiteral("a.htm"));
    EXPECT_EQ(entries[1].name, QStringLiteral("C"));
    EXPECT_EQ(entries[1].level, 2);
}

TEST(HelpViewer, ShowsPagesPicturesContentsAndFollowsOnlySafeLinks)
{
    QList<QUrl> opened;
    // Catches links on their way to the desktop, so no browser starts during the test. The hook
    // refers to the local list and must be taken off before that list goes.
    safelinks::setOpenHook([&](const QUrl &url) {
        opened << url;
        return true;
    });
    HelpViewer viewer;
    // With an empty title given, the window takes the title stored in the document.
    ASSERT_TRUE(viewer.showDocument(fixture(), QString()));
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Проверочная справка"));
    EXPECT_EQ(viewer.currentPage(), QStringLiteral("/index.html"));
    EXPECT_TRUE(viewer.browser()->toPlainText().contains(QStringLiteral("Добро пожаловать")));
    ASSERT_EQ(viewer.contents()->topLevelItemCount(), 1);
    ASSERT_EQ(viewer.contents()->topLevelItem(0)->childCount(), 1);
    QTreeWidgetItem *second = viewer.contents()->topLevelItem(0)->child(0);
    EXPECT_EQ(second->text(0), QStringLiteral("Вторая страница"));

    // The picture's address is resolved against the current page first, as the browser does for a
    // relative address in a page.
    const QVariant picture = viewer.browser()->loadResource(
        QTextDocument::ImageResource, viewer.browser()->source().resolved(QUrl(QStringLiteral("img/pic.bmp"))));
    ASSERT_TRUE(picture.canConvert<QImage>());
    EXPECT_EQ(picture.value<QImage>().size(), QSize(4, 4));
    EXPECT_EQ(picture.value<QImage>().pixelColor(1, 1), QColor(Qt::red));
    // Nothing outside the document is fetched for a page.
    EXPECT_FALSE(viewer.browser()->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("file:///etc/passwd"))).isValid());

    // Emitting the browser's signal stands in for a mouse click; the relative address is resolved
    // against the page shown.
    emit viewer.browser()->anchorClicked(QUrl(QStringLiteral("page2.html")));
    EXPECT_EQ(viewer.currentPage(), QStringLiteral("/page2.html"));
    EXPECT_TRUE(viewer.browser()->toPlainText().contains(QStringLiteral("Вторая страница")));
    // The tree follows the page: its entry points to page2.html#x, yet it is selected for a link
    // without the fragment.
    EXPECT_EQ(viewer.contents()->currentItem(), second);
    emit viewer.browser()->anchorClicked(QUrl(QStringLiteral("index.html")));
    EXPECT_EQ(viewer.currentPage(), QStringLiteral("/index.html"));
    // The pages visited were index, page2 and index again, so one step back is page2.
    viewer.browser()->backward();
    EXPECT_EQ(viewer.currentPage(), QStringLiteral("/page2.html"));

    emit viewer.browser()->anchorClicked(QUrl(QStringLiteral("http://example.org/")));
    emit viewer.browser()->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    // The web address went to the hook and the file address nowhere; neither changed the page
    // shown.
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("http://example.org/"))});
    EXPECT_EQ(viewer.currentPage(), QStringLiteral("/page2.html"));

    // A damaged document leaves the window as it was.
    EXPECT_FALSE(viewer.showDocument(QByteArray("ITSF damaged"), QStringLiteral("Справка")));
    EXPECT_EQ(viewer.currentPage(), QStringLiteral("/page2.html"));
    // Must run while the list the hook writes to still exists.
    safelinks::setOpenHook({});
}

TEST(SafeLinks, OnlyWebAndMailAddressesFromTheDataAreOpened)
{
    const struct {
        const char *link;
        const char *target; // empty: refused
    } cases[] = {
        {"www.beta.ru", "http://www.beta.ru"},
        {"  https://beta.ru/a?b=1  ", "https://beta.ru/a?b=1"},
        {"mailto:info@beta.ru", "mailto:info@beta.ru"},
        {"file:///etc/passwd", ""},
        {"/etc/passwd", ""},
        {"C:\\Windows\\system32\\calc.exe", ""},
        {"javascript:alert(1)", ""},
        {"ftp://beta.ru/file", ""},
        {"smb://server/share", ""},
        {"mailto:", ""},
        {"", ""},
    };
    for (const auto &c : cases) {
        const QUrl target = safelinks::dataLinkTarget(QString::fromUtf8(c.link));
        // An invalid URL means a refusal and is compared as an empty text.
        EXPECT_EQ(target.isValid() ? target.toString() : QString(), QString::fromUtf8(c.target)) << c.link;
    }
}

} // namespace
