#pragma once

#include "updater/KvupProperty.h"

#include <QString>
#include <nlohmann/json.hpp>

namespace Kvup {

// Common base of the update packet's records: a validity test with its reason and a
// JSON form built from the record's property table.
class Information
{
public:
    virtual ~Information() = default;

    // Tests the record afresh and keeps the reason of a failure.
    bool IsValid();
    // The reason found by the last IsValid; empty before it.
    QString InvalidReason() const { return mInvalidReason; }
    virtual nlohmann::ordered_json ToJSON();

    // The class's properties: name, kind, public flag, read and write.
    virtual KvupProperties Properties() = 0;

protected:
    Information() = default;
    // True when the record is not valid; then reason says why.
    virtual bool IsInvalid(QString& reason) = 0;

private:
    QString mInvalidReason;
};

} // namespace Kvup
