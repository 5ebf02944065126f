// TForm1: the five section buttons and the notebook's three buttons. A frame is shown by giving it
// one of the two hosts (AdvPanel5 above the splitter, AdvPanel6 below) as parent; a frame that
// belongs to neither host after a switch goes back to the hidden helper window.

#include "DataMod.h"
#include "FrameFirm.h"
#include "Kartoid.h"
#include "MainUnit.h"
#include "Rubrikator.h"
#include "Searsh.h"
#include "UnitZaklad.h"
#include "Zamet.h"

#include <QLayout>
#include <QLineEdit>
#include <QSplitter>
#include <QSplitterHandle>
#include <QToolButton>

namespace {

// Height of the upper host for the rubricator and the notes; the search frame reports its own.
constexpr int kUpperHostHeight = 255;

} // namespace

void TForm1::showInUpperHost(QWidget *frame, int height)
{
    QLayout *layout = AdvPanel5->layout();
    // takeAt hands the layout item over to the caller, so it is deleted here. That does not delete
    // the widget, which goes back to the helper window unless it is the frame about to be shown.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *old = item->widget(); old && old != frame)
            detachFrame(old);
        delete item;
    }
    // Without a frame the whole upper panel is hidden, leaving the room to the lower host.
    if (!frame) {
        AdvPanel5->hide();
        return;
    }
    frame->setParent(AdvPanel5);
    layout->addWidget(frame);
    // setParent hides a widget, so the frame must be shown again after each move.
    frame->show();
    AdvPanel5->show();
    setUpperHostHeight(height);
}

void TForm1::setUpperHostHeight(int height)
{
    const int total = Splitter->height();
    // The lower part gets what is left, but at least 100: with a total of 700, a height of 255 and
    // a handle of 5 it gets 440, while a total of 300 would leave 40 and is raised to 100.
    Splitter->setSizes({ height, std::max(total - height - Splitter->handleWidth(), 100) });
}

void TForm1::showInLowerHost(QWidget *frame)
{
    QLayout *layout = AdvPanel6->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *old = item->widget(); old && old != frame)
            detachFrame(old);
        delete item;
    }
    // Unlike the upper host, the lower panel stays visible when it is empty.
    if (!frame)
        return;
    frame->setParent(AdvPanel6);
    layout->addWidget(frame);
    frame->show();
}

void TForm1::detachFrame(QWidget *frame)
{
    // A frame already parked in the helper window is left alone, so repeated calls do nothing.
    if (!frame || frame->parentWidget() == m_helperWindow)
        return;
    frame->hide();
    frame->setParent(m_helperWindow);
}

// The part shared by the section buttons. Call it before changing CurrentSection, because it still
// needs to know which section is being left.
void TForm1::sectionCommon(QToolButton *button)
{
    const bool nedvig = button == NedvigButton;
    TePanel5->setVisible(nedvig);
    if (nedvig) {
        NedviBannerTimer.start();
        TePanel5->raise();
    } else {
        NedviBannerTimer.stop();
    }
    for (QToolButton *b : { RubrikatorButton, SearshButton, TransportButton, NotebookButton, NedvigButton })
        b->setChecked(b == button);
    for (QToolButton *b : { ChosenButton, NotesButton, BookmarksButton })
        b->setChecked(false);
    const bool routeShown = CurrentSection == 2 && shownRouteId() >= 0;
    // -1 means no route is shown. When section 2 is being left, the redraw that follows takes the
    // route off the map.
    setShownRouteId(-1);
    if (routeShown || CurrentSection == 2)
        Karta->RedrawMap();
    firmListMainMenu();
    NavigatePanel->setVisible(button == NotebookButton);
    hidePopup();
}

void TForm1::RubrikatorClick()
{
    sectionCommon(RubrikatorButton);
    CurrentSection = 0;
    showInUpperHost(m_rubrikatorWidget, kUpperHostHeight);
    // Each visit starts with the rubricator's search field back at its initial text.
    if (m_rubrikator)
        m_rubrikator->sEdit1->setText(TFrameRubrikator::kInitialText);
    showInLowerHost(m_firmWidget);
    // Brings back the list that firmListSave kept when a section with other contents was opened.
    firmListRestore();
    if (m_dm)
        m_dm->SetChosenOnly(false);
    // Handle 1 lies between the two hosts. It can be dragged in this section, while the search,
    // transport, notebook and real estate buttons lock it.
    Splitter->handle(1)->setEnabled(true);
    firmListHistoryButtons();
}

void TForm1::SearshClick()
{
    sectionCommon(SearshButton);
    CurrentSection = 1;
    // The fields stay as they were, like the list restored below: the list the user comes back
    // to goes with the words that found it.
    if (m_searsh)
        m_searsh->SetPanel2Open(false);
    // The height is asked for after the second panel has been closed, so that it fits the frame as
    // it will appear.
    showInUpperHost(m_searshWidget, m_searsh ? m_searsh->NeededHeight() : kUpperHostHeight);
    showInLowerHost(m_firmWidget);
    firmListRestore();
    if (m_dm)
        m_dm->SetChosenOnly(false);
    Splitter->handle(1)->setEnabled(false);
    firmListHistoryButtons();
}

void TForm1::TransportClick()
{
    sectionCommon(TransportButton);
    CurrentSection = 2;
    showInUpperHost(nullptr, 0);
    showInLowerHost(m_transportWidget);
    // The list is saved here so that the rubricator, search and notes pages can restore it later.
    firmListSave();
    if (m_dm)
        m_dm->SetChosenOnly(true);
    Splitter->handle(1)->setEnabled(false);
}

void TForm1::NotebookClick()
{
    sectionCommon(NotebookButton);
    CurrentSection = 3;
    Splitter->handle(1)->setEnabled(false);
    ChosenFirmsClick();
}

void TForm1::NedvigClick()
{
    sectionCommon(NedvigButton);
    CurrentSection = 4;
    showInUpperHost(nullptr, 0);
    showInLowerHost(m_nedvigWidget);
    firmListSave();
    if (m_dm)
        m_dm->SetChosenOnly(true);
    Splitter->handle(1)->setEnabled(false);
}

// The part shared by the notebook's pages. Moving between pages does not pass through
// sectionCommon, so the page buttons are cleared here as well.
void TForm1::notebookCommon()
{
    firmListMainMenu();
    for (QToolButton *b : { ChosenButton, NotesButton, BookmarksButton })
        b->setChecked(false);
    NotebookButton->setChecked(true);
}

void TForm1::ChosenFirmsClick()
{
    notebookCommon();
    ChosenButton->setChecked(true);
    setShownRouteId(-1);
    detachFrame(m_transportWidget);
    CurrentSection = 4;
    showInUpperHost(nullptr, 0);
    showInLowerHost(m_firmWidget);
    // Must follow notebookCommon, which has just put the main menu on the firm list.
    if (m_frameFirm)
        m_frameFirm->setPopupMenu(m_frameFirm->FavoritPopUp());
    // The current list is saved before the fill below replaces it with the chosen firms.
    firmListSave();
    if (m_dm)
        m_dm->SetChosenOnly(true);
    firmListFill(true);
    firmListHistoryButtons();
}

void TForm1::NotesClick()
{
    notebookCommon();
    NotesButton->setChecked(true);
    setShownRouteId(-1);
    detachFrame(m_transportWidget);
    CurrentSection = 5;
    showInUpperHost(m_notesWidget, kUpperHostHeight);
    if (m_zamet)
        m_zamet->RefreshNotes();
    showInLowerHost(m_firmWidget);
    firmListRestore();
    if (m_dm)
        m_dm->SetChosenOnly(false);
    firmListHistoryButtons();
}

void TForm1::BookmarksClick()
{
    notebookCommon();
    BookmarksButton->setChecked(true);
    CurrentSection = 6;
    showInUpperHost(nullptr, 0);
    showInLowerHost(m_bookmarksWidget);
    // The bookmarks are read again at each opening, so changes made elsewhere appear.
    if (m_zaklad)
        m_zaklad->Reload();
}

// The rubricator's value wins once the frame exists; before that the window's own field answers.
int TForm1::currentCategory() const
{
    return m_rubrikator ? m_rubrikator->CurrentCategory : m_currentCategory;
}

// Written to both places, so the value is the same whichever one currentCategory reads.
void TForm1::setCurrentCategory(int category)
{
    m_currentCategory = category;
    if (m_rubrikator)
        m_rubrikator->CurrentCategory = category;
}

bool TForm1::categoryBusy() const
{
    return m_rubrikator && m_rubrikator->CategoryBusy;
}

// ---- The firm list's side of the switches ----------------------------------------------------
// Each runs the firm list frame's operation when the frame is part of the program.

void TForm1::firmListSave()
{
    if (m_frameFirm)
        m_frameFirm->SaveFirmList();
}

void TForm1::firmListRestore()
{
    if (m_frameFirm)
        m_frameFirm->RestoreFirmList();
}

void TForm1::firmListHistoryButtons()
{
    if (m_frameFirm)
        m_frameFirm->UpdateHistoryButtons();
}

void TForm1::firmListFill(bool withNames)
{
    if (m_frameFirm)
        m_frameFirm->FillFirmList(withNames);
}

void TForm1::firmListMainMenu()
{
    if (m_frameFirm)
        m_frameFirm->setPopupMenu(m_frameFirm->MainPopupMenu());
}

void TForm1::firmListAnchor(const QString &anchor)
{
    if (m_frameFirm)
        m_frameFirm->AnchorClick(anchor);
}

void TForm1::firmListUnmark()
{
    if (m_frameFirm)
        m_frameFirm->ShowFirmsOnMap(false);
}

bool TForm1::firmListMarkersShown() const
{
    return m_frameFirm && m_frameFirm->FirmsShownOnMap();
}

void TForm1::ShowStartFirms()
{
    // The leading :: is needed: without it the name would mean this method, which takes no
    // arguments.
    if (m_dm && m_frameFirm)
        ::ShowStartFirms(*m_dm, *m_frameFirm);
}

void TForm1::ShowCategoryFirms(int category)
{
    if (!m_dm)
        return;
    // The data module selects the firms first, and the fill below then lists that selection.
    m_dm->CategoryFirmIDs(category);
    firmListFill(true);
}
