#include "ui/main/KeptBook.h"

#include "controls/WorkProgress.h"
#include "db/KeptLedgers.h"
#include "db/imDB.h"

KeptLedgers* KeptBook::Current(QWidget* shownOver)
{
    if (!imDB::db)
        return nullptr;
    KeptLedgers& kept = imDB::db->Kept();
    // Only a read of every movement of a big book runs long enough to show.
    WorkProgress progress(shownOver, QStringLiteral("Reading the book's movements"));
    kept.Update([&progress](qint64 done, qint64 total) {
        progress.SetTotal(total);
        progress.Tick(done);
    });
    return &kept;
}
