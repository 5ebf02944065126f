#include "HelpViewer.h"

#include "ChmContents.h"
#include "PictureDecoder.h"
#include "SafeLinks.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QUrl pageUrl(QString page)
{
    if (!page.startsWith(QLatin1Char('/')))
        page.prepend(QLatin1Char('/'));
    const qsizetype hash = page.indexOf(QLatin1Char('#'));
    QUrl url;
    url.setScheme(QString::fromLatin1(HelpViewer::kScheme));
    url.setPath(hash >= 0 ? page.left(hash) : page);
    if (hash >= 0)
        url.setFragment(page.mid(hash + 1));
    return url;
}

} // namespace

HelpBrowser::HelpBrowser(const ChmArchive *archive, QWidget *parent)
    : QTextBrowser(parent)
    , m_archive(archive)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant HelpBrowser::loadResource(int type, const QUrl &name)
{
    if (name.scheme() != QLatin1String(HelpViewer::kScheme))
        return QVariant(); // nothing outside the document is fetched
    const QByteArray bytes = m_archive->file(name.path());
    if (bytes.isEmpty())
        return QVariant();
    switch (type) {
    case QTextDocument::HtmlResource:
    case QTextDocument::StyleSheetResource:
        return chm::decodePage(bytes);
    case QTextDocument::ImageResource: {
        QImage image = pictures::decode(bytes);
        if (image.isNull())
            image = QImage::fromData(bytes);
        return image.isNull() ? QVariant() : QVariant(image);
    }
    default:
        return QVariant();
    }
}

HelpViewer::HelpViewer(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    resize(900, 640);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *bar = new QHBoxLayout;
    m_back = new QToolButton(this);
    m_back->setText(QStringLiteral("Назад"));
    m_forward = new QToolButton(this);
    m_forward->setText(QStringLiteral("Вперёд"));
    bar->addWidget(m_back);
    bar->addWidget(m_forward);
    bar->addStretch();
    layout->addLayout(bar);

    auto *splitter = new QSplitter(this);
    m_contents = new QTreeWidget(splitter);
    m_contents->setHeaderHidden(true);
    m_browser = new HelpBrowser(&m_archive, splitter);
    splitter->addWidget(m_contents);
    splitter->addWidget(m_browser);
    splitter->setSizes({240, 660});
    layout->addWidget(splitter);

    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpViewer::followLink);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpViewer::markCurrentEntry);
    connect(m_browser, &QTextBrowser::historyChanged, this, &HelpViewer::markCurrentEntry);
    connect(m_contents, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        const QString page = item->data(0, Qt::UserRole).toString();
        if (!page.isEmpty())
            openPage(page);
    });
}

bool HelpViewer::showDocument(const QByteArray &bytes, const QString &caption)
{
    ChmArchive archive;
    if (!archive.open(bytes) || archive.defaultTopic().isEmpty())
        return false;
    m_archive = std::move(archive);
    setWindowTitle(caption.isEmpty() ? m_archive.title() : caption);
    m_browser->clearHistory();
    m_browser->clear();
    fillContents();
    return openPage(m_archive.defaultTopic());
}

bool HelpViewer::openPage(const QString &page)
{
    const QUrl url = pageUrl(page);
    if (!m_archive.contains(url.path()))
        return false;
    m_browser->setSource(url, QTextDocument::HtmlResource);
    markCurrentEntry();
    return true;
}

QString HelpViewer::currentPage() const
{
    const QUrl source = m_browser->source();
    return source.scheme() == QLatin1String(kScheme) ? source.path() : QString();
}

void HelpViewer::fillContents()
{
    m_contents->clear();
    const QString contentsFile = m_archive.contentsFile();
    if (contentsFile.isEmpty())
        return;
    std::vector<QTreeWidgetItem *> parents;
    for (const chm::ContentsEntry &entry : chm::parseContents(chm::decodePage(m_archive.file(contentsFile)))) {
        const size_t level = std::min<size_t>(size_t(entry.level), parents.size());
        parents.resize(level);
        auto *item = parents.empty() ? new QTreeWidgetItem(m_contents) : new QTreeWidgetItem(parents.back());
        item->setText(0, entry.name);
        item->setData(0, Qt::UserRole, entry.local);
        parents.push_back(item);
    }
    m_contents->expandAll();
}

void HelpViewer::followLink(const QUrl &link)
{
    const QUrl target = link.isRelative() ? m_browser->source().resolved(link) : link;
    if (target.scheme() == QLatin1String(kScheme)) {
        if (m_archive.contains(target.path())) {
            m_browser->setSource(target, QTextDocument::HtmlResource);
            markCurrentEntry();
        }
        return;
    }
    safelinks::openDataLink(link.toString());
}

void HelpViewer::markCurrentEntry()
{
    const QString page = currentPage();
    for (QTreeWidgetItemIterator it(m_contents); *it; ++it) {
        QString local = (*it)->data(0, Qt::UserRole).toString().section(QLatin1Char('#'), 0, 0);
        if (!local.startsWith(QLatin1Char('/')))
            local.prepend(QLatin1Char('/'));
        if (local.compare(page, Qt::CaseInsensitive) == 0) {
            m_contents->setCurrentItem(*it);
            return;
        }
    }
}
