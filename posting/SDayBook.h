#pragma once

#include "core/JSONIn.h"
#include "posting/struct_postto.h"

#include <QString>
#include <QStringList>
#include <QVector>

// Reads one daybook definition for a posting or a look-up: the VAT basis and the
// posting shares, held as fractions (a "Percentage" of 60 reads as 0.6).
class SDayBook : public JSONIn
{
public:
    QString VATBasis;
    QVector<struct_postto> Posting;

    // Reads the named definition of a folder. False when the name is refused or a value is
    // damaged (said here: of the wrong type, a share with more than six decimals or beyond
    // 10,000 %, a share without its account or percentage) or the file could not be read
    // (said by the envelope).
    bool Load(const QString& folder, const QString& definition);

    // True once a file has passed the envelope and been read.
    bool Loaded() const { return mLoaded; }

protected:
    void Event_Process(const nlohmann::ordered_json* body) override;

private:
    bool mLoaded = false;
    QString mDamage;
};
