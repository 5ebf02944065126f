// TForm1: the start-up sequence. Each progress step moves the splash's bar to a counter that
// starts at 1 and lets the interface paint.

#include "BannerPlaces.h"
#include "DataMod.h"
#include "DataModHooks.h"
#include "FirstPaintHook.h"
#include "FrameFirm.h"
#include "MapPrefetch.h"
#include "Kartoid.h"
#include "MainUnit.h"
#include "MainUnitWidgets.h"
#include "MessageHook.h"
#include "Rubrikator.h"
#include "Searsh.h"
#include "UnitZaklad.h"
#include "Zamet.h"
#include "ServiceRegistry.h"
#include "TransportSection.h"
#include "XemIcon.h"
#include "Zastav.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>

namespace {

constexpr int kProgressMaximum = 12;

QString mapUnreadableText()
{
    return QStringLiteral("Не удаётся прочитать карту города из базы данных «base/data.dat»: данные карты "
                          "повреждены. Справочник организаций работает, но карта показана не будет. Файл "
                          "оставлен без изменений.");
}

QString mapDamagedText(int damagedObjects)
{
    QString text = QStringLiteral("Карта города прочитана не полностью: часть данных карты в базе «base/data.dat» "
                                  "повреждена");
    if (damagedObjects > 0)
        text += QStringLiteral(" (пропущено объектов: %1)").arg(damagedObjects);
    return text + QStringLiteral(". Показано то, что удалось прочитать. Файл оставлен без изменений.");
}

} // namespace

void TForm1::progressStep(TFormZastav *splash)
{
    if (splash)
        splash->sProgressBar1->setValue(m_progress);
    ++m_progress;
    QCoreApplication::processEvents();
}

bool TForm1::FormCreate(TFormZastav *splash)
{
    // 1. The hidden helper window; the buttons got their pictures with the layout.
    if (!m_helperWindow) {
        m_helperWindow = new QWidget(this, Qt::Tool);
        m_helperWindow->hide();
    }
    CloseAllowed = false;
    m_progress = 1;

    // 2.
    LoadCursors();
    LogosShown = true;
    NotesShown = true;
    PickedTown = -1;
    PickedStreet = -1;
    PickedHouse.clear();

    // 3. The data store.
    m_dm = std::make_unique<TDM>(m_workingFolder);
    attachMainMap(*m_dm, Karta);
    attachWaitWindow(*m_dm);
    m_logoIcons = new TXemIcon(this);
    m_dm->PictureContainer = m_logoIcons;
    m_dm->OnApplyProjectSettings = [this](const TProjectViewSettings &s) { applyProjectViewSettings(s); };
    m_dm->FixPublisherKeyTypes();
    m_dm->PublisherDatabaseRequired = true;
    // The map is read and inflated on a worker while the data store reads the firms.
    m_dm->OnDatabasesOpen = [this] {
        if (TDatabase *base = m_dm->BaseDatabase())
            m_mapPrefetch
                = std::make_unique<MapPrefetch>(*base, m_dm->ProjectTable->TableName(), QStringLiteral("DATA"));
    };
    const bool opened = m_dm->OpenDatabases(true);
    m_dm->OnDatabasesOpen = nullptr;
    if (!opened)
        return false;
    copyLogoPictures();
    if (serviceRegistry().bannerPlaces && !m_banners)
        m_banners = serviceRegistry().bannerPlaces(*this);

    // 4. The splash.
    if (splash) {
        m_dm->ProjectTable->First();
        const QDate published = m_dm->ProjectTable->FieldByName(QStringLiteral("DATE_PUBLIC")).AsDate();
        splash->lblDate->setText(published.isValid() ? published.toString(QStringLiteral("dd.MM.yyyy")) : QString());
        splash->BitBtn1->setEnabled(false);
        if (m_banners)
            m_banners->FillSplashBanners(*splash);
        else
            splash->FillBanners(m_dm->ZastavBanner);
        splash->showCentred();
        QCoreApplication::processEvents();
        splash->sProgressBar1->setMaximum(kProgressMaximum);
    }

    // 5. Icon libraries.
    XemIcon1 = XemIcon1 ? XemIcon1 : new TXemIcon(this);
    XemIcon1->LoadLibraryFile(QDir(m_workingFolder).filePath(QStringLiteral("Default.lib")));
    progressStep(splash);
    XemIcon1->LoadLibraryFile(QDir(m_workingFolder).filePath(QStringLiteral("Znaki.lib")));
    Karta->setXemMapIcon(XemIcon1);
    progressStep(splash);

    // 6. One tick of the header and the rotating banner, so that both show at once.
    if (m_banners) {
        m_banners->TickVipBanner();
        m_banners->TickRotator();
    }

    // 7. Project settings.
    m_dm->ApplyProjectSettings();
    ReadProjectValues();
    TTableView &project = *m_dm->ProjectTable;
    progressStep(splash);

    // 8. The map.
    loadMap();
    progressStep(splash);

    // 9. Nothing of the publisher's map can be edited or deleted.
    lockAllObjects();
    progressStep(splash);

    // The forgiving search's dictionary and the firms' hours are built on a worker once the map
    // has been painted for the first time (whoever needs them earlier waits for them).
    m_smartSearch = std::make_unique<SmartSearchLoader>(*m_dm);
    FirstPaintHook::install(Karta, [this] { m_smartSearch->start(); });

    // 10 - 15. The frames.
    createFrames();
    for (int step = 0; step < 5; ++step)
        progressStep(splash);

    // 16. Logos and notes on the map.
    PlaceLogosOnMap();
    PlaceNotesOnMap();
    progressStep(splash);
    if (splash)
        splash->sProgressBar1->setValue(kProgressMaximum);
    QCoreApplication::processEvents();

    // 17 - 18.
    FlyEnabled = project.FieldByName(QStringLiteral("Fly")).AsBoolean();
    FlySteps = 60;
    ShowStartFirms();

    // 19. The ticker.
    m_dm->InitTicker(ImageScroll->width());
    ImageScroll->buildPicture(m_dm->TickerText, m_dm->TickerWidth);
    ImageScroll->setTickerX(m_dm->TickerX);

    // 20.
    if (splash) {
        splash->MainForm = this;
        splash->BitBtn1->setEnabled(true);
    }
    ScrollTimer.start();
    return true;
}

void TForm1::ReadProjectValues()
{
    if (!m_dm)
        return;
    TTableView &project = *m_dm->ProjectTable;
    project.First();
    m_minScale = project.FieldByName(QStringLiteral("MinScale")).AsFloat();
    m_maxScale = project.FieldByName(QStringLiteral("MaxScale")).AsFloat();
    m_findScale = project.FieldByName(QStringLiteral("FindScale")).AsFloat();
    m_colorSelect = project.FieldByName(QStringLiteral("ColorSelect")).AsInteger();
    m_colorSearch = project.FieldByName(QStringLiteral("ColorSearch")).AsInteger();
}

void TForm1::copyLogoPictures()
{
    const QString library = QString::fromLatin1(TDM::kLogoLibrary);
    const int count = m_logoIcons->IconCount(library);
    for (int i = 0; i < count; ++i) {
        if (const QImage *picture = m_logoIcons->GetPictureByIndex(library, i))
            PictureContainer1.addPicture(m_logoIcons->IconName(library, i), *picture);
    }
}

void TForm1::loadMap()
{
    // The map as the worker has read it, or read here when it could not.
    bool hasMap = false;
    xem::InflateResult map;
    const std::unique_ptr<MapPrefetch> prefetch = std::move(m_mapPrefetch);
    if (!prefetch || !prefetch->take(hasMap, map)) {
        TTableView &project = *m_dm->ProjectTable;
        project.First();
        const QByteArray blob = project.IsEmpty() ? QByteArray() : project.FieldByName(QStringLiteral("DATA")).AsBytes();
        hasMap = !blob.isEmpty();
        if (hasMap)
            map = xem::rawInflate(blob);
    }
    // Every render, scroll strip, blink tick and pick looks objects up through the grid index;
    // loading builds it once at the end.
    Karta->setUseIndex(true);
    if (hasMap) {
        // The database is only read here: a damaged map is reported, never written back.
        if (!Karta->LoadFromInflated(map)) {
            messages::show(messages::Kind::Warning, windowTitle(), mapUnreadableText());
        } else {
            const TKartoid::LoadReport report = Karta->LastLoadReport();
            if (report.truncated || report.objectsDamaged > 0)
                messages::show(messages::Kind::Warning, windowTitle(), mapDamagedText(report.objectsDamaged));
        }
    }
    const TXemMapExtent extent = Karta->MapExtent();
    MapCentreX = extent.MinX + std::abs(extent.MaxX - extent.MinX) / 2;
    MapCentreY = extent.MinY + std::abs(extent.MaxY - extent.MinY) / 2;
    TotalRotation = 0;
}

void TForm1::lockAllObjects()
{
    for (int i = 0; i < Karta->ObjectCount(); ++i) {
        TXemMapObjectMem *object = Karta->Object(i);
        if (object)
            object->Locked = 1;
    }
}

void TForm1::createFrames()
{
    // Sections whose frames are not part of the program yet show a placeholder in their host.
    m_rubrikator = new TFrameRubrikator(this, m_helperWindow);
    m_rubrikator->SetRubrikatorActive(false);
    m_rubrikator->BuildTree();
    m_rubrikator->SetRubrikatorActive(true);
    m_rubrikatorWidget = m_rubrikator;
    m_searsh = new TFrameSearsh(this, m_helperWindow);
    m_searsh->SetPanel2Open(false);
    m_searshWidget = m_searsh;
    connect(m_searsh, &TFrameSearsh::upperHostHeightRequested, this, [this](int height) {
        if (CurrentSection == 1)
            setUpperHostHeight(height);
    });
    m_frameFirm = new TFrameFirm(this, m_helperWindow);
    m_frameFirm->ClearHistory();
    m_frameFirm->setPopupMenu(m_frameFirm->MainPopupMenu());
    m_frameFirm->SpisokFirm->setColumnWidth(270);
    m_firmWidget = m_frameFirm;
    const ServiceRegistry &services = serviceRegistry();
    m_transportWidget = services.transportFrame
        ? services.transportFrame(*this, m_helperWindow)
        : new PlaceholderFrame(QStringLiteral("Транспорт"),
              QStringLiteral("Маршруты и остановки городского транспорта."), m_helperWindow);
    m_transport = dynamic_cast<TransportSection *>(m_transportWidget);
    if (m_transport) {
        m_transport->ShowTransportHelp();
        m_transport->FillRouteList();
        m_transport->FillStopLists();
    }
    m_zamet = new TFrameZamet(this, m_helperWindow);
    m_notesWidget = m_zamet;
    m_zaklad = new TFrameZaklad(this, m_helperWindow);
    m_bookmarksWidget = m_zaklad;
    m_nedvigWidget = services.nedvigFrame
        ? services.nedvigFrame(*this, m_helperWindow)
        : new PlaceholderFrame(QStringLiteral("Недвижимость"),
              QStringLiteral("Предложения о продаже и аренде жилья."), m_helperWindow);
    if (services.updateService && (m_updateService = services.updateService(*this, this))) {
        UpdateButton->setEnabled(true);
        connect(UpdateButton, &QToolButton::clicked, this, [this] { m_updateService->ShowUpdateWindow(); });
        m_updateService->OnRunEnded = [this] { UpdateButton->setEnabled(false); };
    }
    if (services.reportService)
        m_reportService = services.reportService(*this, this);
    for (QWidget *frame : { m_rubrikatorWidget, m_searshWidget, m_firmWidget, m_transportWidget, m_notesWidget,
             m_bookmarksWidget, m_nedvigWidget })
        frame->hide();

    // The start state: the rubricator above, the firm list below.
    CurrentSection = 0;
    RubrikatorButton->setChecked(true);
    showInUpperHost(m_rubrikatorWidget, 255);
    showInLowerHost(m_firmWidget);
}
