/*
 * Fills the list of default accounts from the "Account" array of the JSON body, bringing each text
 * to its field's byte limit. An element that is no object or holds a wrongly typed value is left
 * out while the rest are still read, and the first fault found is reported once at the end.
 */
#include "posting/DefaultAccounts.h"

#include "core/FixedText.h"
#include "posting/JSONFields.h"

void DefaultAccounts::Event_Process(const nlohmann::ordered_json* body)
{
    // Emptied first, so that a second read replaces the list instead of adding to it.
    Account.clear();
    QString damage;
    const auto damaged = [&](const char* key, const nlohmann::ordered_json& value, const char* what) {
        if (damage.isEmpty())
            damage = JSONIn::WrongValueMessage(InFile(), QLatin1String(key), value, QLatin1String(what));
    };
    const auto* accounts = JSONFields::Child(body, "Account");
    if (accounts && !accounts->is_array())
        damaged("Account", *accounts, "a list");
    if (accounts && accounts->is_array()) {
        for (const auto& element : *accounts) {
            if (!element.is_object()) {
                damaged("Account", element, "a list of accounts");
                continue;
            }
            // An account with a value of the wrong type is not made from a guess.
            bool usable = true;
            const auto text = [&](const char* key, int bytes) {
                const auto* node = JSONFields::Child(&element, key);
                if (!node)
                    return QString();
                // A null passes as a missing key does; a number under "Type" drops the whole
                // account.
                if (!node->is_string() && !node->is_null()) {
                    damaged(key, *node, "a text");
                    usable = false;
                }
                return FixedText(JSONFields::Text(*node), bytes);
            };
            struct_def_act entry;
            entry.acctid = text("AcctID", 100);
            entry.type = text("Type", 1);
            entry.desc = text("Desc", 255);
            if (usable)
                Account.append(entry);
        }
    }
    if (!damage.isEmpty())
        JSONFields::ReportDamage(InFile(), damage);
}
