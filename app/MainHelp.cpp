// TForm1: the help document and firm articles. Both are compiled HTML help documents stored in
// the data store; each opening writes a new copy "temp$N.chm" into the temporary folder and hands
// it to the system's viewer. The copies are removed when the window is created and destroyed.

#include "DataMod.h"
#include "MainUnit.h"
#include "MainUnitRules.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QUrl>

namespace {

QString &tempFolderOverride()
{
    static QString folder;
    return folder;
}

TForm1::OpenDocumentHook &openDocumentHook()
{
    static TForm1::OpenDocumentHook hook;
    return hook;
}

} // namespace

void TForm1::setTempFolder(const QString &folder)
{
    tempFolderOverride() = folder;
}

QString TForm1::tempFolder()
{
    return tempFolderOverride().isEmpty() ? QDir::tempPath() : tempFolderOverride();
}

void TForm1::setOpenDocumentHook(OpenDocumentHook hook)
{
    openDocumentHook() = std::move(hook);
}

bool TForm1::openBlobCopy(const QByteArray &bytes)
{
    const QString path = QDir(tempFolder()).filePath(mainrules::helpCopyName(HelpCounter));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    if (!written)
        return false;
    ++HelpCounter;
    if (openDocumentHook())
        return openDocumentHook()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TForm1::ShowHelp()
{
    if (!m_dm || !m_dm->ProjectTable->Active())
        return;
    m_dm->ProjectTable->First();
    TField &help = m_dm->ProjectTable->FieldByName(QStringLiteral("Spravka"));
    if (m_dm->ProjectTable->IsEmpty() || help.IsNull())
        return;
    openBlobCopy(help.AsBytes());
}

void TForm1::ShowFirmArticle(TTableView *view)
{
    if (!view || !view->Active() || view->IsEmpty())
        return;
    TField &article = view->FieldByName(QStringLiteral("Statja"));
    if (article.IsNull())
        return;
    openBlobCopy(article.AsBytes());
}

void TForm1::DeleteHelpCopies()
{
    QDir folder(tempFolder());
    const QStringList names = folder.entryList({ QStringLiteral("temp$*.chm") }, QDir::Files | QDir::Hidden);
    for (const QString &name : names)
        if (mainrules::isHelpCopyName(name))
            folder.remove(name);
}
