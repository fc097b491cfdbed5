#include "import/OFXFilters.h"

#include "core/FixedText.h"

namespace {

QString TextOf(const nlohmann::ordered_json& node)
{
    if (node.is_string())
        return QString::fromStdString(node.get<std::string>());
    if (node.is_number() || node.is_boolean())
        return QString::fromStdString(node.dump());
    return QString();
}

} // namespace

void OFXFilters::Event_Process(const nlohmann::ordered_json* body)
{
    Transfers.clear();
    // A file without a body, or a body without "Transfers", gives an empty map.
    if (!body || !body->is_object())
        return;
    const auto list = body->find("Transfers");
    if (list == body->end() || !list->is_array())
        return;
    for (const auto& element : *list) {
        struct_TranFilt entry;
        if (element.is_object()) {
            if (auto it = element.find("TranType"); it != element.end())
                entry.TranType = FixedText(TextOf(*it), 100);
            if (auto it = element.find("ToAccount"); it != element.end())
                entry.ToAccount = FixedText(TextOf(*it).toUpper(), 255);
        }
        Transfers.append(entry);
    }
}

QString OFXFilters::GetPostAccount(const QString& type) const
{
    for (const struct_TranFilt& entry : Transfers) {
        if (entry.TranType.compare(type, Qt::CaseInsensitive) == 0)
            return entry.ToAccount;
    }
    return QString();
}
