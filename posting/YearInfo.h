#pragma once

#include "core/JSONIn.h"

#include <QDate>
#include <QString>

// Reads and writes "YearStart.json": the month and day on which the financial year
// begins and the two profit-and-loss accounts. Start is the first day of the
// current financial year: the latest date with that month and day not after today.
class YearInfo : public JSONIn
{
public:
    QDate Start;       // null until a file has been read
    QString AccPL;
    QString YearPL;

    // Writes the file back over InFile, month and day taken from Start; false when
    // nothing was written. A file that failed to load is never written over.
    bool SaveData();

    bool Loaded() const { return mLoaded; }
    // The first value of the file with the wrong type or range ("<file>: <key> is not …"), or "".
    QString Damage() const { return mDamage; }

protected:
    void Event_Process(const nlohmann::ordered_json* body) override;

private:
    void SetDate();

    qint64 sDay = 0;
    qint64 sMonth = 0;
    QDate mBuiltStart;   // Start as SetDate made it
    bool mLoaded = false;
    QString mDamage;
};
