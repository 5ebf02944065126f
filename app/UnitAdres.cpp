// TFormAdres: the address dialog.

#include "UnitAdres.h"

#include "Cp1251.h"
#include "Kartoid.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

// The hook runs before the base class opens the list, so items it adds are already in the list
// that appears. With no hook set this is an ordinary combo box.
void AddressComboBox::showPopup()
{
    if (OnBeforePopup)
        OnBeforePopup();
    QComboBox::showPopup();
}

TFormAdres::TFormAdres(TKartoid *map, QWidget *parent)
    : QDialog(parent)
    , m_map(map)
{
    setWindowTitle(QStringLiteral("Выберите адрес"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);

    auto makeCombo = [this](const QString &name) {
        auto *combo = new AddressComboBox(this);
        combo->setObjectName(name);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setMinimumWidth(240);
        // The key filter goes on the line edit because that child, not the combo box, gets the
        // typed keys.
        combo->lineEdit()->installEventFilter(this);
        return combo;
    };
    auto makeButton = [this] {
        auto *button = new QToolButton(this);
        button->setArrowType(Qt::DownArrow);
        button->setFixedSize(26, 26);
        return button;
    };
    STREET = makeCombo(QStringLiteral("STREET"));
    HOUSE = makeCombo(QStringLiteral("HOUSE"));
    StreetButton = makeButton();
    HouseButton = makeButton();
    grid->addWidget(new QLabel(QStringLiteral("Улица:"), this), 0, 0);
    grid->addWidget(STREET, 0, 1);
    grid->addWidget(StreetButton, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Дом:"), this), 1, 0);
    grid->addWidget(HOUSE, 1, 1);
    grid->addWidget(HouseButton, 1, 2);
    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setDefault(true);
    grid->addWidget(OkButton, 2, 1, 1, 2, Qt::AlignRight);

    // The street list is refilled each time it opens, whatever opened it. HOUSE gets no such hook:
    // its list holds what FillHouses last put there.
    STREET->OnBeforePopup = [this] { FillStreets(); };
    connect(StreetButton, &QToolButton::clicked, this, [this] { StreetButtonClick(); });
    connect(HouseButton, &QToolButton::clicked, this, [this] {
        if (HOUSE->view()->isVisible())
            HOUSE->hidePopup();
        else
            HOUSE->showPopup();
    });
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    FillHouses();
}

void TFormAdres::FillStreets()
{
    if (!m_map)
        return;
    const QString text = STREET->currentText();
    // Clearing and refilling would otherwise send change signals for text the user never touched.
    const QSignalBlocker block(STREET);
    STREET->clear();
    for (const auto &[name, id] : m_map->GetStreets())
        STREET->addItem(name, id);
    // The first item added to an empty combo box becomes current and overwrites the edit line, so
    // the typed text is put back last.
    STREET->setEditText(text);
}

bool TFormAdres::FillHouses()
{
    // The lookup uses the trimmed upper-case text, so " lenina " and "LENINA" ask for the same
    // street.
    const QString street = cp1251::upper(STREET->currentText().trimmed());
    if (street.isEmpty() || !m_map)
        return false;
    const int streetId = m_map->StreetId(street);
    QStringList houses;
    QSet<QString> seen;
    for (int i = 0; i < m_map->ObjectCount(); ++i) {
        const TXemMapObjectMem *object = m_map->Object(i);
        // Objects without an address are passed over before AddressBlock is dereferenced.
        if (!object || !object->HasAddress || !object->AddressBlock)
            continue;
        const TXemMapAddress address = *object->AddressBlock;
        if (address.StreetId != streetId)
            continue;
        const QString house = address.House.text();
        // Several map objects can share one house number; the set lets only the first of them into
        // the list.
        if (!seen.contains(house)) {
            seen.insert(house);
            houses << house;
        }
    }
    // The order is that of text, not of numbers: "10" comes before "2".
    houses.sort();
    HOUSE->clear();
    HOUSE->addItems(houses);
    // Leaves the house line empty instead of showing the first house, so a house typed for an
    // earlier street is dropped too.
    HOUSE->setEditText(QString());
    return true;
}

void TFormAdres::StreetButtonClick()
{
    if (!FillHouses())
        return;
    if (STREET->view()->isVisible())
        STREET->hidePopup();
    else
        STREET->showPopup();
}

bool TFormAdres::eventFilter(QObject *watched, QEvent *event)
{
    // The event type is tested first, so STREET and HOUSE, still null while the constructor makes
    // the first combo box, are not touched by other events.
    if (event->type() == QEvent::KeyPress && (watched == STREET->lineEdit() || watched == HOUSE->lineEdit())) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept();
            return true;
        }
        // Escape empties the field being typed in. Returning true keeps the key from QDialog,
        // which would close the dialog.
        if (key == Qt::Key_Escape) {
            static_cast<QLineEdit *>(watched)->clear();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
