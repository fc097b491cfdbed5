#include "posting/ChangedAccounts.h"

#include "core/FixedText.h"
#include "posting/JSONFields.h"

#include <QRegularExpression>

namespace {

QString Text(const nlohmann::ordered_json& element, const char* name, int bytes)
{
    const auto* node = JSONFields::Child(&element, name);
    return node ? FixedText(JSONFields::Text(*node), bytes) : QString();
}

Currency Amount(const nlohmann::ordered_json& element, const char* name)
{
    const auto* node = JSONFields::Child(&element, name);
    return node ? Currency::FromDouble(JSONFields::Number(*node)) : Currency();
}

} // namespace

void ChangedAccounts::Event_Process(const nlohmann::ordered_json* body)
{
    AddList.clear();
    DeleteList.clear();
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));

    const auto* additions = JSONFields::Child(body, "Add");
    if (additions && additions->is_array()) {
        for (const auto& element : *additions) {
            if (!element.is_object())
                continue;
            struct_add entry;
            entry.AcctID = Text(element, "AcctID", 60);
            entry.AcctType = Text(element, "AccountType", 1);
            entry.AcName = Text(element, "AcName", 255);
            entry.AcDesc = Text(element, "AcDesc", 255);
            entry.OpBal = Amount(element, "OpBal");
            entry.CreditLimit = Amount(element, "CreditLimit");
            if (const auto* notes = JSONFields::Child(&element, "Notes"))
                entry.Notes = FixedText(JSONFields::Text(*notes).replace(lineEnd, QStringLiteral("±")), 255);
            AddList.append(entry);
        }
    }

    const auto* deletions = JSONFields::Child(body, "Delete");
    if (deletions && deletions->is_array()) {
        for (const auto& element : *deletions) {
            if (!element.is_object())
                continue;
            struct_del entry;
            entry.AcctID = Text(element, "AcctID", 60);
            DeleteList.append(entry);
        }
    }
}
