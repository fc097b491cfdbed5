#include "posting/SDayBook.h"

#include "core/KVUtils.h"
#include "posting/DayBookFolder.h"

void SDayBook::Event_Process(const nlohmann::ordered_json* body)
{
    const QVector<DayBookFolder::Damage> damage = DayBookFolder::ReadBody(InFile(), FileText(), body, VATBasis, Posting);
    // Nothing is posted from a definition with a damaged value, not even its other shares.
    if (!damage.isEmpty()) {
        mDamage = damage.first().message;
        Posting.clear();
        return;
    }
    mLoaded = true;
}

bool SDayBook::Load(const QString& folder, const QString& definition)
{
    const QString path = DayBookFolder::FilePath(folder, definition);
    if (path.isEmpty()) {
        KVUtils::MsgBox(DayBookFolder::RefusalMessage(folder, definition));
        return false;
    }
    InFile(path);
    // Said at every attempt: each one is an entry that was not posted.
    if (!mDamage.isEmpty())
        KVUtils::MsgBox(mDamage);
    return Loaded();
}
