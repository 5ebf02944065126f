/*
 * Orders the needed data updates into a sequence without gaps, or names the period that is
 * missing. It drops the program updates, finds the latest date to reach, then steps from the
 * installed date to the end of the chosen update until that date is met. On a gap the entries
 * gathered so far are discarded, so a caller gets a whole chain or none.
 */
#include "UpdateChain.h"

#include <algorithm>

namespace {

QString dateText(const QDate &date) { return date.toString(QStringLiteral("dd.MM.yyyy")); }

} // namespace

namespace updatechain {

TChain dataChain(const std::vector<TDownloadFiles> &needed, const QDate &installed)
{
    std::vector<TDownloadFiles> data;
    std::copy_if(needed.begin(), needed.end(), std::back_inserter(data),
        [](const TDownloadFiles &e) { return !updatelist::isProgramUpdate(e.FileName); });
    TChain chain;
    if (data.empty()) {
        chain.Ok = true;
        return chain;
    }
    QDate latest;
    QDate earliest;
    for (const TDownloadFiles &e : data) {
        latest = latest.isValid() ? std::max(latest, e.DateTo) : e.DateTo;
        earliest = earliest.isValid() ? std::min(earliest, e.DateFrom) : e.DateFrom;
    }
    QDate end = installed.isValid() ? installed : earliest;
    // With data of 1 March and updates 1-8, 1-15 and 15-22 March, the first step takes 1-15, the
    // second 15-22, and the loop ends at 22. Data already at or past the latest date gives an
    // empty chain that is still Ok.
    while (end < latest) {
        const TDownloadFiles *next = nullptr;
        // Requiring DateTo > end moves the date forward on every step; an update that starts and
        // ends on the same day would otherwise loop forever.
        for (const TDownloadFiles &e : data)
            if (e.DateFrom == end && e.DateTo > end && (!next || e.DateTo > next->DateTo))
                next = &e;
        if (!next) {
            // The period from where the data ends to the next update that starts later.
            QDate resumes;
            for (const TDownloadFiles &e : data)
                if (e.DateFrom > end && (!resumes.isValid() || e.DateFrom < resumes))
                    resumes = e.DateFrom;
            chain.Entries.clear();
            chain.Error = resumes.isValid()
                ? QStringLiteral("Пропущено обновление базы за период с %1 по %2: в списке его нет. Обновления "
                                 "базы устанавливаются только подряд, ничего не установлено.")
                      .arg(dateText(end), dateText(resumes))
                : QStringLiteral("Нет обновления базы, начинающегося с %1 (даты настоящей версии): в списке только "
                                 "обновления, начатые раньше. Обновления базы устанавливаются только подряд, "
                                 "ничего не установлено.")
                      .arg(dateText(end));
            return chain;
        }
        chain.Entries.push_back(*next);
        end = next->DateTo;
    }
    chain.Ok = true;
    return chain;
}

} // namespace updatechain
