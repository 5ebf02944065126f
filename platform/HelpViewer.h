#pragma once
// HelpViewer: the program's own window for compiled help documents (the help and the firms'
// articles). The table of contents stands on the left, the pages on the right, with working
// links between pages, their pictures, and Back / Forward. Nothing is copied to disk: pages and
// pictures are served from the document in memory. Links that leave the document open only as
// web or mail addresses.

#include "ChmArchive.h"

#include <QTextBrowser>
#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;
class QToolButton;

// The page view: resolves "chm:" addresses against the open document.
class HelpBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    explicit HelpBrowser(const ChmArchive *archive, QWidget *parent = nullptr);
    QVariant loadResource(int type, const QUrl &name) override;

private:
    const ChmArchive *m_archive;
};

class HelpViewer : public QWidget
{
    Q_OBJECT

public:
    // Addresses of pages inside the document: "chm:/index.html".
    static constexpr const char *kScheme = "chm";

    explicit HelpViewer(QWidget *parent = nullptr);

    // Shows the document with `caption` as the window title (the document's own title when
    // empty), at its default page. False when the bytes are not a readable document; the window
    // then keeps what it showed.
    bool showDocument(const QByteArray &bytes, const QString &caption);
    // Shows a page of the open document ("index.html", "/a/b.htm#part"). False when absent.
    bool openPage(const QString &page);
    // The page shown, with a leading "/" ("/index.html"); empty before a document.
    QString currentPage() const;

    HelpBrowser *browser() const { return m_browser; }
    QTreeWidget *contents() const { return m_contents; }

private:
    void fillContents();
    void followLink(const QUrl &link);
    void markCurrentEntry();

    ChmArchive m_archive;
    HelpBrowser *m_browser = nullptr;
    QTreeWidget *m_contents = nullptr;
    QToolButton *m_back = nullptr;
    QToolButton *m_forward = nullptr;
};
