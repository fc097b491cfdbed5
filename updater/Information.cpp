/*
 * Runs a record's validity test and builds its JSON form, in table order, from the property table
 * of the derived class.
 */
#include "updater/Information.h"

namespace Kvup {

bool Information::IsValid()
{
    QString reason;
    const bool invalid = IsInvalid(reason);
    mInvalidReason = reason;
    return !invalid;
}

nlohmann::ordered_json Information::ToJSON()
{
    auto json = nlohmann::ordered_json::object();
    for (const KvupProperty& property : Properties()) {
        // Read-only entries are left out too, since JSONToProperties could not restore them.
        if (!property.isPublic || !property.read || !property.write)
            continue;
        const auto value = property.read();
        if (value.is_null())
            continue;
        json[property.name.toStdString()] = value;
    }
    return json;
}

} // namespace Kvup
