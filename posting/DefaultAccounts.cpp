#include "posting/DefaultAccounts.h"

#include "core/FixedText.h"
#include "posting/JSONFields.h"


void DefaultAccounts::Event_Process(const nlohmann::ordered_json* body)
{
    Account.clear();
    const auto* accounts = JSONFields::Child(body, "Account");
    if (!accounts || !accounts->is_array())
        return;
    for (const auto& element : *accounts) {
        if (!element.is_object())
            continue;
        struct_def_act entry;
        if (const auto* node = JSONFields::Child(&element, "AcctID"))
            entry.acctid = FixedText(JSONFields::Text(*node), 100);
        if (const auto* node = JSONFields::Child(&element, "Type"))
            entry.type = FixedText(JSONFields::Text(*node), 1);
        if (const auto* node = JSONFields::Child(&element, "Desc"))
            entry.desc = FixedText(JSONFields::Text(*node), 255);
        Account.append(entry);
    }
}
