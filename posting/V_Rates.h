#pragma once

#include "core/Common.h"
#include "core/JSONIn.h"

#include <QString>
#include <QVector>

// Reads "VATRates.json", lets the VAT rate editor change it, and writes it back
// over the file it was read from.
class V_Rates : public JSONIn
{
public:
    static constexpr int DescBytes = 60;
    static constexpr int DisplayBytes = 100;

    QString VatAccount;
    QVector<struct_vat> v_Rates;   // percentage in percent: 20 for 20 %

    void RemoveRate(qint64 index);
    void AddRate(const QString& reference, const QString& display, double percentage);
    // Writes the rates back over InFile; false when nothing was written. Refuses a
    // file that failed to load (its rates would be lost) and a rate of -100 % or below.
    bool SaveData();

    bool Loaded() const { return mLoaded; }
    // The first value of the file with the wrong type or range ("<file>: <key> is not …"), or "".
    QString Damage() const { return mDamage; }
    // Indexes of the rates holding such a value.
    QVector<qsizetype> DamagedRates;
    static bool RateAcceptable(double percentage);
    static QString RateRefusedMessage(const QString& reference);

protected:
    void Event_Process(const nlohmann::ordered_json* body) override;

private:
    bool mLoaded = false;
    QString mDamage;
};
