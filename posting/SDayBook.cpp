#include "posting/SDayBook.h"

#include "posting/DayBookFolder.h"

void SDayBook::Event_Process(const nlohmann::ordered_json* body)
{
    DayBookFolder::ReadBody(body, VATBasis, Posting);
    mLoaded = true;
}
