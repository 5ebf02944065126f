// TFrameSearsh: the search fields, the search button's flow, the street list narrowed while
// typing and the house list of a street.

#include "Searsh.h"
#include "Cp1251.h"

#include "DataMod.h"
#include "FrameFirm.h"
#include "GuideServices.h"
#include "Kartoid.h"
#include "Pictures.h"
#include "RubrikatorTree.h"
#include "SearchSuggest.h"
#include "SmartSearchIndex.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Share of the scale that just fits a found street or house: leaves a margin around it.
constexpr double kFitShare = 0.92;

// Map categories whose found objects are not made to blink.
bool blinksWhenFound(int category)
{
    // Categories 61, 62 and 63 give false; 60 and 64 still give true.
    return category < 61 || category > 63;
}

// Mouse tracking makes the label receive moves made with no button pressed. A plain label ignores
// them, so Qt hands them up to the panel, where eventFilter() hides the popup.
QLabel *label(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setMouseTracking(true);
    return l;
}

// The box accepts text that is not in its list. NoInsert keeps Enter from adding that text as a
// new entry, and without a completer Qt does not complete the text being typed; the street list is
// narrowed by RefreshStreetList() instead.
QComboBox *comboBox(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    return box;
}

QToolButton *listButton(QWidget *parent, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setArrowType(Qt::DownArrow);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}

// A text field with its label above it.
void addField(QGridLayout *grid, int row, QLabel *caption, QWidget *field, QWidget *button = nullptr)
{
    // A field takes two grid rows: number 3 has its caption in row 6 and its widget in row 7. The
    // widget spans both columns unless a button needs the second one.
    grid->addWidget(caption, row * 2, 0, 1, 2);
    grid->addWidget(field, row * 2 + 1, 0, 1, button ? 1 : 2);
    if (button)
        grid->addWidget(button, row * 2 + 1, 1);
}

// Case is levelled with the same cp1251::upper() that the street filter uses. The comparison is
// strict, as std::sort requires, so names differing only in case count as equal.
bool lessByLetters(const QString &a, const QString &b)
{
    return QString::compare(cp1251::upper(a), cp1251::upper(b), Qt::CaseSensitive) < 0;
}

} // namespace

TFrameSearsh::TFrameSearsh(GuideServices *services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
{
    Q_ASSERT(services);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);
    // The order matters: buildButtons() puts its bar into the grid of the first panel, and
    // SetPanel2Open() below needs both the second panel and the panel button.
    buildPanel1();
    buildPanel2();
    buildButtons();
    layout->addWidget(sPanel1);
    layout->addWidget(sPanel2);
    layout->addStretch(1);
    // Nobody outside can be connected while the constructor runs, so the height signalled by this
    // call reaches no host.
    SetPanel2Open(false);

    NameSuggest = new SearchSuggest(
        NAME,
        [this]() -> const SmartMatcher * {
            // The index is fetched at each call and not kept, so one that appears or goes away
            // after construction is taken into account. Without an index the drop-down gets
            // nullptr and has no answers.
            const SmartSearchIndex *index = m_services->smartSearch();
            return index ? &index->Matcher : nullptr;
        },
        this);
    connect(NameSuggest, &SearchSuggest::chosen, this,
        [this](const SmartMatcher::Entry &entry) { SuggestionChosen(entry); });
}

TFrameSearsh::~TFrameSearsh() = default;

void TFrameSearsh::buildPanel1()
{
    sPanel1 = new QFrame(this);
    sPanel1->setMouseTracking(true);
    sPanel1->installEventFilter(this);
    auto *grid = new QGridLayout(sPanel1);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(1);

    NAME = new QLineEdit(sPanel1);
    TEL = new QLineEdit(sPanel1);
    STREET = comboBox(sPanel1);
    STREET->setObjectName(QStringLiteral("STREET"));
    StreetButton = listButton(sPanel1, QStringLiteral("Список улиц"));
    House = comboBox(sPanel1);
    House->setMaxVisibleItems(kHouseListRows);
    HouseButton = listButton(sPanel1, QStringLiteral("Дома улицы"));

    addField(grid, 0, label(sPanel1, QStringLiteral("Название организации")), NAME);
    addField(grid, 1, label(sPanel1, QStringLiteral("№ телефона")), TEL);
    addField(grid, 2, label(sPanel1, QStringLiteral("Улица")), STREET, StreetButton);
    addField(grid, 3, label(sPanel1, QStringLiteral("Номер дома")), House, HouseButton);

    for (QWidget *field : { static_cast<QWidget *>(NAME), static_cast<QWidget *>(TEL) })
        watch(field);
    // An editable combo box keeps the focus itself and hands keys to its line edit directly,
    // past the line edit's event filters: the keys a user types are seen on the combo box.
    watch(STREET);
    // The line edit is watched as well, for two reasons: its Enter starts the search, and keys
    // passed on from the open street list are sent to it and come through the filter under its
    // name.
    watch(STREET->lineEdit());
    watch(House);
    watch(House->lineEdit());
    // While the street list is open it holds the keyboard; typing still goes to the street text.
    STREET->view()->installEventFilter(this);

    connect(StreetButton, &QToolButton::clicked, this, [this] {
        // Before any typing the list holds every street of the map.
        if (STREET->count() == 0 && m_services->map()) {
            // Filling an empty combo box makes its first entry current and overwrites the edit
            // text, so the typed text is saved here and put back after the names are in.
            const QString typed = STREET->currentText();
            QStringList names;
            for (const auto &[name, id] : m_services->map()->GetStreets())
                names << name;
            std::sort(names.begin(), names.end(), lessByLetters);
            STREET->addItems(names);
            STREET->setEditText(typed);
        }
        STREET->showPopup();
    });
    connect(HouseButton, &QToolButton::clicked, this, [this] { FillHouseList(); });
}

void TFrameSearsh::buildPanel2()
{
    sPanel2 = new QFrame(this);
    sPanel2->setMouseTracking(true);
    sPanel2->installEventFilter(this);
    auto *grid = new QGridLayout(sPanel2);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(1);

    REM = new QLineEdit(sPanel2);
    WEB = new QLineEdit(sPanel2);
    EMAIL = new QLineEdit(sPanel2);
    addField(grid, 0, label(sPanel2, QStringLiteral("Комментарий")), REM);
    addField(grid, 1, label(sPanel2, QStringLiteral("Сайт")), WEB);
    addField(grid, 2, label(sPanel2, QStringLiteral("E-MAIL")), EMAIL);

    auto *checks = new QHBoxLayout;
    CheckSite = new QCheckBox(QStringLiteral("Есть сайт"), sPanel2);
    CheckEMAIL = new QCheckBox(QStringLiteral("Есть E-MAIL"), sPanel2);
    checks->addWidget(CheckSite);
    checks->addWidget(CheckEMAIL);
    checks->addStretch(1);
    grid->addLayout(checks, 6, 0, 1, 2);

    // The working-hours row: its texts and fields are hidden, its two spin buttons stay.
    auto *hours = new QHBoxLayout;
    WorkTimeRow = new QWidget(sPanel2);
    auto *hoursRow = new QHBoxLayout(WorkTimeRow);
    hoursRow->setContentsMargins(0, 0, 0, 0);
    for (const char16_t *text : { u"Время работы:", u"c", u"по" })
        hoursRow->addWidget(label(WorkTimeRow, QString::fromUtf16(text)));
    for (const char16_t *text : { u"б/пер", u"б/вых", u"к/сут" })
        hoursRow->addWidget(new QCheckBox(QString::fromUtf16(text), WorkTimeRow));
    WorkTimeRow->hide();
    SpinButton1 = new QSpinBox(sPanel2);
    SpinButton2 = new QSpinBox(sPanel2);
    for (QSpinBox *spin : { SpinButton1, SpinButton2 })
        spin->setRange(0, 100);
    hours->addWidget(WorkTimeRow);
    hours->addWidget(SpinButton1);
    hours->addWidget(SpinButton2);
    hours->addStretch(1);
    grid->addLayout(hours, 7, 0, 1, 2);

    for (QWidget *field : { static_cast<QWidget *>(REM), static_cast<QWidget *>(WEB), static_cast<QWidget *>(EMAIL) })
        watch(field);
}

void TFrameSearsh::buildButtons()
{
    auto *bar = new QWidget(sPanel1);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 2, 0, 0);
    SearshButton = new QToolButton(bar);
    SearshButton->setText(QStringLiteral("Найти"));
    SearshButton->setIcon(pictures::buttonIcon(pictures::Glyph::Searsh, 16));
    SearshButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ClearButton = new QToolButton(bar);
    ClearButton->setText(QStringLiteral("Очистить"));
    PanelButton = new QToolButton(bar);
    PanelButton->setAutoRaise(true);
    row->addWidget(SearshButton);
    row->addWidget(ClearButton);
    row->addStretch(1);
    row->addWidget(PanelButton);
    // The four fields of the first panel fill grid rows 0 to 7, so the bar goes into row 8. The
    // cast relies on buildPanel1() having given the panel a grid layout. Being in the first panel,
    // the panel button stays reachable while the second is closed.
    static_cast<QGridLayout *>(sPanel1->layout())->addWidget(bar, 8, 0, 1, 2);

    connect(SearshButton, &QToolButton::clicked, this, [this] { SearshClick(); });
    connect(ClearButton, &QToolButton::clicked, this, [this] { ClearClick(); });
    connect(PanelButton, &QToolButton::clicked, this, [this] { PanelClick(); });
}

// Every field gets the key filter, but only a line edit gets the Enter connection; a combo box
// therefore needs a second call for its line edit. Watching the same line edit twice would run the
// search twice for one Enter.
void TFrameSearsh::watch(QWidget *field)
{
    field->installEventFilter(this);
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        connect(edit, &QLineEdit::returnPressed, this, [this] { SearshClick(); });
}

// Runs two searches that do not depend on each other: street and house on the map, then all fields
// in the firm tables. Either half is skipped when its map or data module is absent. A house
// without a street is not looked for on the map, though it still goes to the firm search.
void TFrameSearsh::SearshClick()
{
    TKartoid *map = m_services->map();
    TDM *dm = m_services->dataModule();
    const QString street = STREET->currentText();
    const QString house = House->currentText();

    // The street on the map: picked, brought into view at a scale that shows it whole.
    int found = -1;
    // The found objects are copied here because they are made to blink only at the end, after the
    // firm list has been filled.
    std::vector<int> foundList;
    if (map && !street.trimmed().isEmpty()) {
        found = map->FindByAddressByWords(-1, QString(), house, street);
        if (found >= 0) {
            foundList = map->FoundList();
            map->EditObject(found);
            const TXemMapObjectMem *object = map->Object(found);
            // An object without an address block leaves the picked address as it was.
            if (object && object->AddressBlock) {
                const TXemMapAddress address = *object->AddressBlock;
                m_services->setPickedAddress(address.TownId, address.StreetId, address.House.text());
            }
            // The scale that fits the object is found by trial: with painting locked,
            // ShowObjects() moves the view, the resulting scale is read, and the old view is put
            // back. The share then leaves the margin and findScale() caps the result: a fitting
            // scale of 10 gives 9.2, but with a findScale() of 6 the result is 6.
            map->LockPaint();
            const double scale = map->Scale();
            const float xWind = map->XWind();
            const float yWind = map->YWind();
            map->ShowObjects({ found }, 0, -1);
            const double fit = std::min(map->Scale() * kFitShare, m_services->findScale());
            // Scale and position are both restored before painting is unlocked, so the trial view
            // is not left on the screen and a flight starts from where the user was looking.
            map->setScale(scale);
            map->setXWind(xWind);
            map->setYWind(yWind);
            map->UnlockPaint();
            if (m_services->flyEnabled())
                m_services->FlyToObjects({ found }, fit);
            else
                map->ShowObjects({ found }, 0, fit);
        }
    }

    // Stays false without a data module too, which is why the fallback below also tests dm.
    bool matched = false;
    if (dm)
        matched = dm->SearshFirms(street, house, true, NAME->text(), TEL->text(), REM->text(), WEB->text(),
            EMAIL->text(), CheckSite->isChecked(), CheckEMAIL->isChecked());
    m_services->setCurrentCategory(-1);
    if (TFrameFirm *firms = m_services->firmList()) {
        // The history call comes before the refill, while the list has not yet been given the new
        // result.
        firms->PushHistory();
        firms->FillFirmList(true);
    }
    // The fallback looks at the name alone. With an empty name, as in a search by phone only, it
    // offers nothing and the list stays as just filled.
    if (dm && !matched)
        ShowForgivingAnswers(NAME->text());

    // The object is picked a second time after the list steps, so that it ends up selected
    // whatever they did to the selection. Old blinking is stopped even when the new object does
    // not blink. The category of the one picked object decides for the whole found list.
    if (map && found >= 0) {
        map->EditObject(found);
        map->setSelectedObject(true);
        m_services->stopBlinking();
        const TXemMapObjectMem *object = map->Object(found);
        if (object && blinksWhenFound(object->Category))
            m_services->blinkObjects(foundList);
    }
}

// A firm or category goes straight to the firm list without running the search, so the other
// fields play no part. A street goes through SearshClick() and is combined with whatever they
// hold. Without a firm list the name is still filled in, but nothing opens.
void TFrameSearsh::SuggestionChosen(const SmartMatcher::Entry &entry)
{
    TFrameFirm *firms = m_services->firmList();
    switch (entry.kind) {
    case SmartMatcher::Kind::Firm:
        NAME->setText(entry.text); // the name chosen replaces what was typed
        if (firms)
            firms->ShowFirmCard(entry.id);
        break;
    case SmartMatcher::Kind::Category:
        NAME->setText(entry.text);
        if (firms)
            firms->ListCategory(entry.id);
        break;
    case SmartMatcher::Kind::Street:
        // What was typed here was meant as a street. Left in place, it would go into the firm
        // search as a name condition beside the street.
        NAME->clear();
        STREET->setEditText(entry.text);
        SearshClick();
        break;
    }
}

// Asks the matcher twice, once for categories and once for firms. Categories become links in the
// caption and firms become the rows of the list. On false the firm list has not been touched.
bool TFrameSearsh::ShowForgivingAnswers(const QString &name)
{
    const SmartSearchIndex *index = m_services->smartSearch();
    TFrameFirm *firms = m_services->firmList();
    if (!index || !firms || name.trimmed().isEmpty())
        return false;
    const SmartMatcher &matcher = index->Matcher;
    QString caption = QStringLiteral("<b>Возможно, вы искали:</b>");
    const auto categories = matcher.search(name, SmartMatcher::bit(SmartMatcher::Kind::Category), kForgivingCategories);
    // The link target is #K_ followed by the category id, so id 12 gives #K_12. The name is
    // escaped because a less-than sign or ampersand in it would be read as markup, and it is
    // inserted last so that a percent sign with a digit in it is not taken for a placeholder.
    for (const SmartMatcher::Hit &hit : categories)
        caption += QStringLiteral("<BR><A href=\"#K_%1\"><font color=\"#41627E\">%2</font></A>")
                       .arg(matcher.entry(hit).id)
                       .arg(matcher.entry(hit).text.toHtmlEscaped());
    std::vector<int> ids;
    // The ids keep the order in which the matcher returned its hits.
    for (const SmartMatcher::Hit &hit : matcher.search(name, SmartMatcher::bit(SmartMatcher::Kind::Firm), kForgivingFirms))
        ids.push_back(matcher.entry(hit).id);
    // The heading is not shown by itself: at least one category or firm must have been found.
    if (ids.empty() && categories.empty())
        return false;
    firms->ShowSuggestedFirms(caption, ids);
    return true;
}

// Only the conditions are reset. The entries of the two drop-down lists, the firm list and the map
// stay as they are.
void TFrameSearsh::ClearClick()
{
    for (QLineEdit *edit : { NAME, TEL, REM, WEB, EMAIL })
        edit->clear();
    STREET->setEditText(QString());
    House->setEditText(QString());
    CheckSite->setChecked(false);
    CheckEMAIL->setChecked(false);
    SpinButton1->setValue(0);
    SpinButton2->setValue(0);
}

void TFrameSearsh::PanelClick()
{
    SetPanel2Open(!m_panel2Open);
}

void TFrameSearsh::SetPanel2Open(bool open)
{
    m_panel2Open = open;
    // The panels take the heights their fields ask for; the host follows (a closed panel leaves
    // no room behind).
    sPanel2->setVisible(open);
    PanelButton->setArrowType(open ? Qt::UpArrow : Qt::DownArrow);
    PanelButton->setToolTip(open ? QStringLiteral("Меньше условий") : QStringLiteral("Больше условий"));
    // The host's layout learns the new minimum now, so that the host may shrink at once.
    updateGeometry();
    // Measured after setVisible(), because a layout leaves hidden widgets out of its size hint.
    emit upperHostHeightRequested(NeededHeight());
}

// The layout caches its size hint. Dropping the cache first makes a panel shown or hidden a moment
// ago count in the answer.
int TFrameSearsh::NeededHeight() const
{
    layout()->invalidate();
    return layout()->sizeHint().height();
}

// Refills the list from the map on each call, not from the previous entries, so a changed text can
// bring back streets that an earlier one had excluded. Without a map nothing changes.
void TFrameSearsh::RefreshStreetList()
{
    TKartoid *map = m_services->map();
    if (!map)
        return;
    // While this is set, eventFilter() swallows key presses in STREET, which would otherwise alter
    // the text between saving and restoring it. There must be no return before it is reset at the
    // end, or the field would stop taking keys.
    SearshStreetRefreshing = true;
    const QString typed = STREET->currentText();
    // Both sides are put in upper case and the match may lie anywhere in the name: "лен" finds
    // both "Ленина" and "Оленья". An empty text is contained in every name and gives the full
    // list.
    const QString wanted = cp1251::upper(typed);
    QStringList names;
    for (const auto &[name, id] : map->GetStreets())
        if (cp1251::upper(name).contains(wanted))
            names << name;
    std::sort(names.begin(), names.end(), lessByLetters);
    {
        // Clearing and filling change the current entry several times; the blocker keeps the combo
        // box from announcing these passing states. The model's own signals are not blocked, so an
        // open list still shows the new rows.
        const QSignalBlocker blocker(STREET);
        STREET->clear();
        STREET->addItems(names);
    }
    // A list that is already open just gets its new rows; it is not opened again at each letter.
    if (!STREET->view()->isVisible())
        STREET->showPopup();
    // The refill has replaced the edit text, so the typed text returns here. The cursor goes to
    // its end, even if it stood in the middle, and typing continues from there.
    STREET->setEditText(typed);
    STREET->lineEdit()->setCursorPosition(int(typed.size()));
    SearshStreetRefreshing = false;
}

// Walks through all objects of the map and collects the house numbers whose street id matches.
// Does nothing without a map or with a blank street field.
void TFrameSearsh::FillHouseList()
{
    TKartoid *map = m_services->map();
    const QString street = cp1251::upper(STREET->currentText().trimmed());
    if (!map || street.isEmpty())
        return;
    const int streetId = map->StreetId(street);
    QStringList houses;
    QSet<QString> seen;
    // Several objects can carry the same house number; the set lets each number into the list
    // once.
    auto add = [&](const QString &house) {
        if (!seen.contains(house)) {
            seen.insert(house);
            houses << house;
        }
    };
    for (int i = 0, n = map->ObjectCount(); i < n; ++i) {
        const TXemMapObjectMem *object = map->Object(i);
        if (!object || !object->HasAddress || !object->AddressBlock)
            continue;
        // An address holds two pairs of street and house, and both are checked. An object with
        // House on street 5 and House1 on street 9 is listed under either street, each time with
        // the number belonging to it.
        const TXemMapAddress address = *object->AddressBlock;
        if (address.StreetId == streetId)
            add(address.House.text());
        if (address.Street1Id == streetId)
            add(address.House1.text());
    }
    // Numbers are sorted as text, so "10" comes before "2".
    std::sort(houses.begin(), houses.end(), lessByLetters);
    House->clear();
    House->addItems(houses);
    // Filling the list has put its first house into the field. It is emptied so that closing the
    // list without a choice does not leave a house condition nobody asked for.
    House->setEditText(QString());
    House->showPopup();
}

// Judges by the typed character when there is one, otherwise by the key code. By code, A (65)
// passes, while the digit 5 (53) and Backspace (above Qt::Key_Escape) do not.
bool TFrameSearsh::RefreshesStreetList(const QKeyEvent &event)
{
    const QString text = event.text();
    if (text.isEmpty()) {
        // Some input methods deliver the release without its text: fall back on the key code
        // (letters and the like lie above 64; function and cursor keys are 0x01000000 and up).
        return event.key() > 64 && event.key() < Qt::Key_Escape;
    }
    if (text.size() != 1)
        return false;
    // Digits, the space and control characters such as the one Backspace sends are neither letters
    // nor in this set, so they leave the list alone.
    const QChar c = text.at(0);
    // Letters, and the punctuation keys that lie above the letters in key-code order.
    return c.isLetter() || QStringLiteral(";:=+,<-_.>/?`~[{\\|]}'\"*").contains(c);
}

// Returning true ends the event here; false lets the watched widget have it. Keys from the open
// street list are sent on to the line edit and pass through this filter again. There a press is
// remembered and its release refreshes the list.
bool TFrameSearsh::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseMove && (watched == sPanel1 || watched == sPanel2)) {
        m_services->hidePopup();
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);

    if (watched == STREET->view()) {
        // Text keys pressed while the list is open are typed into the street text.
        // (A release may come without key and text; it belongs to the key typed before it.)
        const bool editing = (!key->text().isEmpty() && key->text().at(0).isPrint())
            || (type == QEvent::KeyRelease && key->key() == 0 && key->text().isEmpty());
        // Tested by key code, since the text of these two keys is not printable and the test above
        // misses them.
        const bool erasing = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete;
        if (editing || erasing) {
            // The list must not handle the key as well, since it would use letters to jump among
            // its own entries. Arrows, Enter and Escape are not redirected and keep working in the
            // list.
            QCoreApplication::sendEvent(STREET->lineEdit(), event);
            return true;
        }
        return false;
    }

    const bool inStreet = watched == STREET->lineEdit() || watched == STREET;
    if (type == QEvent::KeyPress) {
        if (inStreet && SearshStreetRefreshing)
            return true;
        if (inStreet) {
            // Kept for a release that arrives without key and text; the code further down rebuilds
            // it from these two values.
            m_lastStreetKey = key->key();
            m_lastStreetText = key->text();
        }
        // Escape empties the field it is pressed in. The event may arrive on a combo box or
        // directly on a line edit, so both lead to the line edit that holds the text.
        if (key->key() == Qt::Key_Escape) {
            QLineEdit *edit = qobject_cast<QLineEdit *>(watched);
            if (auto *combo = qobject_cast<QComboBox *>(watched))
                edit = combo->lineEdit();
            if (edit) {
                edit->clear();
                return true;
            }
        }
        return false;
    }
    // The list is refreshed on release because the character is in the text by then. Releases from
    // auto-repeat are skipped, so a key held down refreshes once, when it is let go.
    if (!inStreet || key->isAutoRepeat())
        return false;
    if (key->key() == 0 && key->text().isEmpty()) {
        const QKeyEvent pressed(QEvent::KeyRelease, m_lastStreetKey, key->modifiers(), m_lastStreetText);
        if (RefreshesStreetList(pressed))
            RefreshStreetList();
    } else if (RefreshesStreetList(*key)) {
        RefreshStreetList();
    }
    return false;
}

