/*
 * Turns the body of the account changes into AddList and DeleteList, one entry for each usable
 * object. The lambdas read one field at a time and share two variables: `usable`, set afresh for
 * each element, and `damage`, which keeps the first fault found. A damaged element is left out
 * while the others are still read, and the single message is reported once both lists are done.
 */
#include "posting/ChangedAccounts.h"

#include "core/FixedText.h"
#include "posting/JSONFields.h"

#include <QRegularExpression>

void ChangedAccounts::Event_Process(const nlohmann::ordered_json* body)
{
    // Emptied first, so that a reader used for a second file does not hand on the entries of the
    // first.
    AddList.clear();
    DeleteList.clear();
    // The pair stands first among the alternatives, so "\r\n" becomes one sign and not two.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QString damage;
    // An entry with a value of the wrong type or range is left out whole: no account is added
    // or removed from a guess at what the file meant.
    bool usable = true;
    // Every fault makes the current element unusable, but only the first is put into words, so a
    // file with many faults gives one message.
    const auto damaged = [&](const char* key, const nlohmann::ordered_json& value, const char* what) {
        usable = false;
        if (damage.isEmpty())
            damage = JSONIn::WrongValueMessage(InFile(), QLatin1String(key), value, QLatin1String(what));
    };
    // A missing key gives an empty text and leaves the element usable; a number, a boolean, a list
    // or an object is damage.
    const auto whole = [&](const nlohmann::ordered_json& element, const char* key) {
        const auto* node = JSONFields::Child(&element, key);
        if (!node)
            return QString();
        if (!node->is_string() && !node->is_null()) {
            damaged(key, *node, "a text");
            return QString();
        }
        return JSONFields::Text(*node);
    };
    const auto text = [&](const nlohmann::ordered_json& element, const char* key, int bytes) {
        return FixedText(whole(element, key), bytes);
    };
    // A missing key counts as zero and is no damage.
    const auto amount = [&](const nlohmann::ordered_json& element, const char* key) {
        const auto* node = JSONFields::Child(&element, key);
        if (!node)
            return Currency();
        const std::optional<double> value = JSONFields::NumberValue(*node);
        // A value that cannot be read as a number becomes an out-of-range amount, so the one test
        // below refuses it together with a number that is too large.
        const Currency money = value ? Currency::FromDouble(*value) : Currency::OutOfRange();
        if (!money.InRange()) {
            damaged(key, *node, "an amount from -999999999999.99 to 999999999999.99");
            return Currency();
        }
        return money;
    };
    // Null both for a missing list and for a value that is no list, so a wrong "Add" is reported
    // and "Delete" is still read.
    const auto list = [&](const char* key) -> const nlohmann::ordered_json* {
        const auto* node = JSONFields::Child(body, key);
        if (node && !node->is_array()) {
            damaged(key, *node, "a list");
            return nullptr;
        }
        return node;
    };

    if (const auto* additions = list("Add")) {
        for (const auto& element : *additions) {
            usable = true;
            if (!element.is_object()) {
                damaged("Add", element, "a list of accounts");
                continue;
            }
            struct_add entry;
            entry.AcctID = text(element, "AcctID", 60);
            entry.AcctType = text(element, "AccountType", 1);
            entry.AcName = text(element, "AcName", 255);
            entry.AcDesc = text(element, "AcDesc", 255);
            entry.OpBal = amount(element, "OpBal");
            entry.CreditLimit = amount(element, "CreditLimit");
            // Line ends are replaced before the cut, so the 255 bytes count the text as it is
            // held: "a\r\nb" becomes "a±b", four bytes in UTF-8.
            entry.Notes = FixedText(whole(element, "Notes").replace(lineEnd, QStringLiteral("±")), 255);
            if (usable)
                AddList.append(entry);
        }
    }

    if (const auto* deletions = list("Delete")) {
        for (const auto& element : *deletions) {
            usable = true;
            if (!element.is_object()) {
                damaged("Delete", element, "a list of accounts");
                continue;
            }
            struct_del entry;
            entry.AcctID = text(element, "AcctID", 60);
            if (usable)
                DeleteList.append(entry);
        }
    }
    if (!damage.isEmpty())
        JSONFields::ReportDamage(InFile(), damage);
}
