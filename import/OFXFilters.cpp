#include "import/OFXFilters.h"

#include "core/FixedText.h"
#include "core/KVUtils.h"

#include <algorithm>
#include <iterator>

namespace {

const char* const kKeys[] = {"TranType", "ToAccount"};

// Whether the entry gives the key a value; null counts as none, as it is read.
bool Holds(const nlohmann::ordered_json& entry, const char* key)
{
    const auto it = entry.find(key);
    return it != entry.end() && !it->is_null();
}

// Whether the entry holds a key beside the two the map knows, in their exact spelling.
bool HoldsOtherKeys(const nlohmann::ordered_json& entry)
{
    for (const auto& [key, value] : entry.items()) {
        if (std::none_of(std::begin(kKeys), std::end(kKeys), [&key](const char* known) { return key == known; }))
            return true;
    }
    return false;
}

} // namespace

void OFXFilters::Event_Process(const nlohmann::ordered_json* body)
{
    Transfers.clear();
    QString damage;
    const auto damaged = [&](const char* key, const nlohmann::ordered_json& value, const char* what) {
        if (damage.isEmpty())
            damage = JSONIn::WrongValueMessage(InFile(), QLatin1String(key), value, QLatin1String(what));
    };
    // A file without a body, or a body without "Transfers", gives an empty map.
    const nlohmann::ordered_json* list = nullptr;
    if (body && body->is_object()) {
        if (const auto it = body->find("Transfers"); it != body->end())
            list = &*it;
    }
    if (list && !list->is_array())
        damaged("Transfers", *list, "a list");
    if (list && list->is_array()) {
        for (const auto& element : *list) {
            struct_TranFilt entry;
            // An entry with a value of the wrong type maps nothing: its lines wait to be assigned.
            bool usable = true;
            const auto text = [&](const char* key) {
                const auto it = element.find(key);
                if (it == element.end() || it->is_null())
                    return QString();
                if (!it->is_string()) {
                    damaged(key, *it, "a text");
                    usable = false;
                    return QString();
                }
                return QString::fromStdString(it->get<std::string>());
            };
            // An element that is no object names no type: taken as an empty entry, it would
            // answer for every line without a type and hide the entries after it. So would
            // one whose key is misspelt ("Trantype", "toAccount"): an entry may leave out
            // "TranType" on purpose, to map the lines that carry no type, but not for a key
            // the map does not know.
            if (!element.is_object() || (!(Holds(element, "TranType") && Holds(element, "ToAccount"))
                                         && HoldsOtherKeys(element))) {
                damaged("Transfers", element, "an entry of a TranType and a ToAccount");
                continue;
            }
            entry.TranType = FixedText(text("TranType"), 100);
            entry.ToAccount = FixedText(text("ToAccount").toUpper(), 255);
            if (usable)
                Transfers.append(entry);
        }
    }
    // Said at every import: each one leaves the entry's lines unassigned.
    if (!damage.isEmpty())
        KVUtils::MsgBox(damage);
}

QString OFXFilters::GetPostAccount(const QString& type) const
{
    for (const struct_TranFilt& entry : Transfers) {
        if (entry.TranType.compare(type, Qt::CaseInsensitive) == 0)
            return entry.ToAccount;
    }
    return QString();
}
