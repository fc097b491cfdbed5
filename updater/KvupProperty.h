#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

namespace Kvup {

// One entry of a class's property table: what the by-name copying to and from JSON
// needs to know of a property, in place of run-time type information.
struct KvupProperty
{
    enum Kind { Text, Boolean, TextList, Record };

    QString name;
    Kind kind = Text;
    bool isPublic = true;
    // The value as JSON; null for an absent record.
    std::function<nlohmann::ordered_json()> read;
    // Empty for a read-only property. Raises when the value has another JSON type.
    std::function<void(const nlohmann::ordered_json&)> write;
};

using KvupProperties = std::vector<KvupProperty>;

} // namespace Kvup

namespace Kvup {

// Property-table entries over plain members; the writers refuse a value of another JSON type.
KvupProperty TextProperty(const QString& name, QString& field, bool isPublic = true);
KvupProperty BooleanProperty(const QString& name, bool& field, bool isPublic = true);
KvupProperty TextListProperty(const QString& name, QStringList& field, bool isPublic = true);

} // namespace Kvup
