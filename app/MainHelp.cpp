// TForm1: the help document and firm articles, and the tips at start. Help and articles are
// compiled help documents stored in the data store; they are shown in the program's own help
// window straight from memory, so nothing is written to disk and no outside viewer is needed.

#include "DataMod.h"
#include "HelpViewer.h"
#include "MainUnit.h"
#include "MessageHook.h"
#include "ServiceRegistry.h"

HelpViewer *TForm1::HelpWindow()
{
    if (!m_helpViewer)
        m_helpViewer = new HelpViewer(this);
    return m_helpViewer;
}

bool TForm1::showHelpDocument(const QByteArray &bytes, const QString &caption)
{
    if (!HelpWindow()->showDocument(bytes, caption)) {
        messages::show(messages::Kind::Warning, windowTitle(),
            QStringLiteral("Не удаётся показать документ: он повреждён или записан в неизвестном формате."));
        return false;
    }
    m_helpViewer->show();
    m_helpViewer->raise();
    m_helpViewer->activateWindow();
    return true;
}

void TForm1::ShowHelp()
{
    if (!m_dm || !m_dm->ProjectTable->Active())
        return;
    m_dm->ProjectTable->First();
    TField &help = m_dm->ProjectTable->FieldByName(QStringLiteral("Spravka"));
    if (m_dm->ProjectTable->IsEmpty() || help.IsNull())
        return;
    showHelpDocument(help.AsBytes(), QStringLiteral("Справка"));
}

void TForm1::ShowFirmArticle(TTableView *view)
{
    if (!view || !view->Active() || view->IsEmpty())
        return;
    TField &article = view->FieldByName(QStringLiteral("Statja"));
    if (article.IsNull())
        return;
    showHelpDocument(article.AsBytes(), QString());
}

void TForm1::ShowStartTips()
{
    if (!m_dm || !serviceRegistry().showTips)
        return;
    TTableView &project = *m_dm->ProjectTable;
    project.First();
    if (!project.IsEmpty() && project.FieldByName(QStringLiteral("Clues")).AsBoolean())
        serviceRegistry().showTips(*this);
}
