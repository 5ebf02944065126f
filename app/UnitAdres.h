#pragma once
// TFormAdres: the modal address dialog "Выберите адрес" (used by the transport frame). The user
// picks a street from the map's street dictionary and a house from the houses the map has on
// that street.

#include <QComboBox>
#include <QDialog>
#include <functional>

class TKartoid;
class QToolButton;
class QPushButton;

// A combo box that runs a hook just before its list opens.
class AddressComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;
    std::function<void()> OnBeforePopup;
    void showPopup() override;
};

class TFormAdres : public QDialog
{
public:
    explicit TFormAdres(TKartoid *map, QWidget *parent = nullptr);

    AddressComboBox *STREET = nullptr;
    AddressComboBox *HOUSE = nullptr;
    QToolButton *StreetButton = nullptr;
    QToolButton *HouseButton = nullptr;
    QPushButton *OkButton = nullptr;

    // The street list from the map's dictionary.
    void FillStreets();
    // The button at STREET: fills HOUSE with the houses of the typed street and opens or closes
    // the street list. Nothing for an empty street.
    void StreetButtonClick();
    // The houses (each once, sorted) of every map object with an address on the street; a street
    // the dictionary does not know is added to it and has none. False for an empty text.
    bool FillHouses();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TKartoid *m_map;
};
