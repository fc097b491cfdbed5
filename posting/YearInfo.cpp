#include "posting/YearInfo.h"

#include "core/KVUtils.h"
#include "core/kvExtendsDate.h"
#include "posting/JSONFields.h"
#include "posting/YearDates.h"

#include <QFileInfo>
#include <algorithm>

void YearInfo::Event_Process(const nlohmann::ordered_json* body)
{
    if (const auto* node = JSONFields::Child(body, "AccruedPLAccount"))
        AccPL = JSONFields::Text(*node).toUpper();
    if (const auto* node = JSONFields::Child(body, "PandLAccount"))
        YearPL = JSONFields::Text(*node).toUpper();
    if (const auto* node = JSONFields::Child(body, "StartMonth"))
        sMonth = JSONFields::Integer(*node);
    if (const auto* node = JSONFields::Child(body, "StartDay"))
        sDay = JSONFields::Integer(*node);
    mLoaded = true;
    SetDate();
}

void YearInfo::SetDate()
{
    if (sMonth == 0)
        sMonth = 1;
    if (sDay == 0)
        sDay = 1;
    // Month and day are clamped into the calendar, so Start is always a real date.
    const int month = static_cast<int>(std::clamp<qint64>(sMonth, 1, 12));
    const int day = static_cast<int>(std::clamp<qint64>(sDay, 1, 31));
    sMonth = month;
    sDay = day;
    Start = YearDates::LatestOnOrBefore(kvExtendsDate::Today(), month, day);
    mBuiltStart = Start;
}

bool YearInfo::SaveData()
{
    if (InFile().isEmpty())
        return false;
    if (!mLoaded || !Start.isValid()) {
        KVUtils::MsgBox(QStringLiteral("The year start was not saved: its file could not be read.\n\nFile: ")
                        + QFileInfo(InFile()).absoluteFilePath());
        return false;
    }
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
    root["FileInfo"] = JSONFields::FileInfo(FileName, FileType, FileAuthor, kvExtendsDate::Today(), Copyright);

    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["AccruedPLAccount"] = AccPL.toStdString();
    body["PandLAccount"] = YearPL.toStdString();
    // An unchanged Start keeps the file's own day: a start on the 31st stays the 31st
    // even in a year whose start month is shorter.
    const bool unchanged = Start == mBuiltStart;
    body["StartMonth"] = unchanged ? sMonth : static_cast<qint64>(Start.month());
    body["StartDay"] = unchanged ? sDay : static_cast<qint64>(Start.day());
    root["Body"] = body;
    return JSONFields::WriteFile(InFile(), root);
}
