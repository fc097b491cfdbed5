#include "import/OFXFilters.h"

#include "core/FixedText.h"
#include "core/KVUtils.h"
#include "core/ListRefusals.h"
#include "core/ShownText.h"

#include <QStringList>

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

// Whether the entry leaves the key without a value to act on: none, null or an empty text.
bool Blank(const nlohmann::ordered_json& entry, const char* key)
{
    const auto it = entry.find(key);
    return it == entry.end() || it->is_null() || (it->is_string() && it->get_ref<const std::string&>().empty());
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

// Whether the key spells "TranType" in some letter case.
bool SpellsTranType(const std::string& key)
{
    return QString::fromStdString(key).compare(QLatin1String(kKeys[0]), Qt::CaseInsensitive) == 0;
}

// The types a refused element names: the text of each key that spells "TranType" in any
// letter case. Its lines are held back by it, as by the entry it was meant to be. An element
// that gives no such key a value, or is no object, was meant for the lines that carry no
// type: it holds those. One whose type is a value of another kind holds none it could name.
QStringList TypesHeld(const nlohmann::ordered_json& element)
{
    if (!element.is_object())
        return {QString()};
    QStringList types;
    bool typed = false;
    for (const auto& [key, value] : element.items()) {
        if (!SpellsTranType(key) || value.is_null())
            continue;
        typed = true;
        if (value.is_string())
            types << FixedText(QString::fromStdString(value.get<std::string>()), 100);
    }
    if (!typed)
        types << QString();
    return types;
}

// The type an element names, as written, for its messages: that of "TranType", else of a key
// spelling it in another letter case; empty when it names none in text.
QString TypeNamed(const nlohmann::ordered_json& element)
{
    if (!element.is_object())
        return QString();
    if (const auto it = element.find(kKeys[0]); it != element.end() && it->is_string())
        return QString::fromStdString(it->get<std::string>());
    for (const auto& [key, value] : element.items()) {
        if (SpellsTranType(key) && value.is_string())
            return QString::fromStdString(value.get<std::string>());
    }
    return QString();
}

// An entry as every message about it alone names it: "the entry for "FEE" (number 2 in
// "Transfers")", "the entry (number 3 in "Transfers")" when it names no type.
QString EntryNamed(const QString& type, qsizetype place)
{
    const QString name = type.isEmpty() ? QStringLiteral("the entry")
                                        : QStringLiteral("the entry for \"%1\"").arg(ShownText::Name(type));
    return JSONIn::ListMember(name, QStringLiteral("Transfers"), place);
}

} // namespace

void OFXFilters::Event_Process(const nlohmann::ordered_json* body)
{
    Transfers.clear();
    // One line for each element refused, its first fault; only the lines shown are built.
    ListRefusals refusals(InFile(), QStringLiteral("entry"), QStringLiteral("entries"));
    bool refused = false;
    QString refusal;
    const nlohmann::ordered_json::json_pointer transfers("/Body/Transfers");
    const auto damaged = [&](const nlohmann::ordered_json::json_pointer& at, const char* key,
                             const nlohmann::ordered_json& value, const char* what, const QString& which) {
        if (refused)
            return;
        refused = true;
        if (refusals.ShowsNext())
            refusal = WrongValueMessage(at, QLatin1String(key), value, QLatin1String(what), which);
    };
    // A file without a body, or a body without "Transfers", gives an empty map.
    const nlohmann::ordered_json* list = nullptr;
    if (body && body->is_object()) {
        if (const auto it = body->find("Transfers"); it != body->end())
            list = &*it;
    }
    if (list && !list->is_array()) {
        damaged(transfers, "Transfers", *list, "a list", QString());
        refusals.Add(refusal);
    }
    if (list && list->is_array()) {
        for (qsizetype place = 0; place < qsizetype(list->size()); ++place) {
            const nlohmann::ordered_json& element = (*list)[size_t(place)];
            const nlohmann::ordered_json::json_pointer at = transfers / std::size_t(place);
            refused = false;
            refusal.clear();
            // Every refusal names its entry by its place, and by its type where it names one.
            const QString which = EntryNamed(TypeNamed(element), place);
            const auto text = [&](const char* key) {
                const auto it = element.find(key);
                if (it == element.end() || it->is_null())
                    return QString();
                if (!it->is_string()) {
                    damaged(at / key, key, *it, "a text", which);
                    return QString();
                }
                return QString::fromStdString(it->get<std::string>());
            };
            // An element that is no object names no type: taken as an empty entry, it would
            // answer for every line without a type and hide the entries after it. So would
            // one whose key is misspelt ("Trantype", "toAccount"): an entry may leave out
            // "TranType" on purpose, to map the lines that carry no type, but not for a key
            // the map does not know. One that gives neither a type nor an account maps nothing
            // and holds the lines without a type all the same: it is told as well.
            if (!element.is_object() || (Blank(element, "TranType") && Blank(element, "ToAccount"))
                || (!(Holds(element, "TranType") && Holds(element, "ToAccount")) && HoldsOtherKeys(element))) {
                damaged(at, "", element, "an entry of a TranType and a ToAccount", which);
            } else {
                struct_TranFilt entry;
                entry.TranType = FixedText(text("TranType"), 100);
                entry.ToAccount = FixedText(text("ToAccount").toUpper(), 255);
                if (!refused) {
                    Transfers.append(entry);
                    continue;
                }
            }
            refusals.Add(refusal);
            // A refused entry maps nothing, yet the first entry of a type decides: the types
            // it names stay with it, their lines waiting to be assigned, and no later entry
            // posts them to an account the user did not mean.
            for (const QString& type : TypesHeld(element))
                Transfers.append({type, QString()});
        }
    }
    // Said at every import, every refused entry in one message: each leaves its lines unassigned.
    if (!refusals.IsEmpty())
        KVUtils::MsgBox(refusals.Message());
}

QString OFXFilters::GetPostAccount(const QString& type) const
{
    for (const struct_TranFilt& entry : Transfers) {
        if (entry.TranType.compare(type, Qt::CaseInsensitive) == 0)
            return entry.ToAccount;
    }
    return QString();
}
