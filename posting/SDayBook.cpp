#include "posting/SDayBook.h"

#include "core/KVUtils.h"
#include "posting/DayBookFolder.h"
#include "posting/ShareDecimals.h"

void SDayBook::Event_Process(const nlohmann::ordered_json* body)
{
    DayBookFolder::ReadBody(body, VATBasis, Posting);
    TooFineShares = ShareDecimals::TooFine(FileText());
    mLoaded = true;
}

bool SDayBook::Load(const QString& folder, const QString& definition)
{
    const QString path = DayBookFolder::FilePath(folder, definition);
    if (path.isEmpty()) {
        KVUtils::MsgBox(DayBookFolder::RefusalMessage(definition));
        return false;
    }
    InFile(path);
    return Loaded();
}
