#pragma once

#include "core/JSONIn.h"
#include "posting/DayBookFolder.h"
#include "posting/struct_postto.h"

#include <QString>
#include <QStringList>
#include <QVector>

// A daybook definition held while the user edits it. Shares are fractions after a
// read (1.0 = all); the editor turns them into percent, adds shares in percent and
// asks Balanced, then turns them back into fractions before SaveFile.
class DayBookInOut : public JSONIn
{
public:
    QString VATBasis;
    QVector<struct_postto> Posting;
    QString outFile;   // where SaveFile writes; "" writes nothing

    // Writes the definition to outFile; false when nothing was written. A file that
    // failed to load is never written back over.
    bool SaveFile();
    void RemovePosting(qint64 index);
    // The editor's changes: a value typed or chosen replaces the damaged one it stands on.
    void SetShare(qint64 index, double percentage);
    void SetAccount(qint64 index, const QString& accountID);
    void SetVATBasis(const QString& basis);
    // The message of the first value read with the wrong type that the user has not yet
    // replaced, or "": while there is one, nothing is saved.
    QString Damage() const;
    static QString NotSavedMessage(const QString& damage)
    {
        return QStringLiteral("The daybook definition was not saved: ") + damage;
    }
    // The id is upper-cased; the share is kept in the caller's unit.
    void AddPosting(const QString& accountID, double percentage);
    // True when the held shares, in percent, add up to exactly 100, as decimals.
    bool Balanced();

    bool Loaded() const { return mLoaded; }

protected:
    void Event_Process(const nlohmann::ordered_json* body) override;

private:
    void Repaired(qsizetype row, const QString& key);

    bool mLoaded = false;
    QVector<DayBookFolder::Damage> mDamage;
};
