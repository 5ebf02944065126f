// TDM: the firms at a map address (what a pick on the map lists). The address conditions are
// structured filters with bound values, so a house text typed by the user is only ever compared,
// never read as part of the condition.

#include "Cp1251.h"
#include "DataMod.h"

namespace {

// Street ID of a name no street has: no address matches it.
constexpr int kUnknownStreetId = 10000000;

// Removes AddressSearsh1's filter however FindFirmsAtAddress leaves.
struct AddressFilterReset {
    TTableView *view;
    ~AddressFilterReset()
    {
        view->setFiltered(false);
        view->clearFilter();
    }
};

} // namespace

int TDM::StreetIdByName(const QString &street)
{
    if (!StreetTable->Active() || street.isEmpty())
        return kUnknownStreetId;
    if (!StreetTable->Locate(QStringLiteral("NAME"), { QVariant(street) }, loCaseInsensitive))
        return kUnknownStreetId;
    return StreetTable->FieldByName(QStringLiteral("ID")).AsInteger();
}

TFilter TDM::AddressCondition(int streetId, const QString &house)
{
    const TFilter onStreet = TFilter::equals(QStringLiteral("Street"), streetId);
    if (house.isEmpty())
        return onStreet;
    return TFilter::all({ onStreet, TFilter::equals(QStringLiteral("House"), house, true) });
}

bool TDM::FindFirmsAtAddress(
    int category, const QString &street, const QString &house, const QString &street2, const QString &house2)
{
    FirmFilterIDs.clear();
    const QString upperHouse = cp1251::upper(house);
    const QString upperHouse2 = cp1251::upper(house2);

    std::vector<TFilter> parts { AddressCondition(StreetIdByName(street), upperHouse) };
    if (!street2.isEmpty())
        parts.push_back(AddressCondition(StreetIdByName(street2), upperHouse2));
    {
        AddressFilterReset reset { AddressSearsh1 };
        if (AddressSearsh1->setFilter(TFilter::any(parts))) {
            AddressSearsh1->setFiltered(true);
            TField &firmId = MainTable2->FieldByName(QStringLiteral("ID"));
            TField &kateg = TovarTable2->FieldByName(QStringLiteral("KATEG"));
            for (AddressSearsh1->First(); !AddressSearsh1->Eof(); AddressSearsh1->Next()) {
                for (MainTable2->First(); !MainTable2->Eof(); MainTable2->Next()) {
                    if (category < 0) {
                        FirmFilterIDs.append(firmId.AsInteger());
                        continue;
                    }
                    for (TovarTable2->First(); !TovarTable2->Eof(); TovarTable2->Next()) {
                        if (kateg.AsInteger() == category) {
                            FirmFilterIDs.append(firmId.AsInteger());
                            break;
                        }
                    }
                }
            }
        }
    }
    MainTable->clearFilter();
    MainTable->setFiltered(true);
    return true;
}
