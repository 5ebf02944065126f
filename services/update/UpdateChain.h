#pragma once
// The chain of data updates. Each data update holds the changes from its DateFrom to its DateTo,
// so it may be merged only into data of its DateFrom: the updates are applied in an unbroken
// chain from the installed DATE_PUBLIC, each starting where the one before ends. A list that
// leaves an update out stops the run before anything is merged.

#include "UpdateList.h"

#include <QDate>
#include <QString>
#include <vector>

namespace updatechain {

struct TChain {
    bool Ok = false;
    std::vector<TDownloadFiles> Entries; // the data updates to apply, in order
    QString Error; // Russian, naming the missing period
};

// The chain from `installed` through the data updates of `needed` (program updates are passed
// over) up to the latest DateTo among them. Where two updates start on the same day the one
// reaching further is taken. An empty chain when nothing is needed. An invalid `installed`
// (data without a date) starts at the earliest DateFrom.
TChain dataChain(const std::vector<TDownloadFiles> &needed, const QDate &installed);

} // namespace updatechain
