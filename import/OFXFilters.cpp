#include "import/OFXFilters.h"

#include "core/FixedText.h"
#include "core/KVUtils.h"

#include <QFileInfo>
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

// Whether the entry holds a key beside the two the map knows, in their exact spelling.
bool HoldsOtherKeys(const nlohmann::ordered_json& entry)
{
    for (const auto& [key, value] : entry.items()) {
        if (std::none_of(std::begin(kKeys), std::end(kKeys), [&key](const char* known) { return key == known; }))
            return true;
    }
    return false;
}

// The types a refused element names: the text of each key that spells "TranType" in any
// letter case. Its lines are held back by it, as by the entry it was meant to be.
QStringList TypesNamed(const nlohmann::ordered_json& element)
{
    QStringList types;
    if (!element.is_object())
        return types;
    for (const auto& [key, value] : element.items()) {
        if (value.is_string() && QString::fromStdString(key).compare(QLatin1String(kKeys[0]), Qt::CaseInsensitive) == 0)
            types << FixedText(QString::fromStdString(value.get<std::string>()), 100);
    }
    return types;
}

// An entry as every message about it alone names it: "the entry for "FEE" (number 2 in
// "Transfers")", "the entry (number 3 in "Transfers")" when it names no type.
QString EntryNamed(const QString& type, qsizetype place)
{
    const QString name = type.isEmpty() ? QStringLiteral("the entry") : QStringLiteral("the entry for \"%1\"").arg(type);
    return JSONIn::ListMember(name, QStringLiteral("Transfers"), place);
}

// Refused entries shown in one message at most; the rest are counted.
constexpr qsizetype kRefusalsShown = 20;

} // namespace

void OFXFilters::Event_Process(const nlohmann::ordered_json* body)
{
    Transfers.clear();
    // One line for each element refused, its first fault.
    QStringList refusals;
    QString refusal;
    const auto damaged = [&](const char* key, const nlohmann::ordered_json& value, const char* what,
                             const QString& which = QString()) {
        if (refusal.isEmpty())
            refusal = JSONIn::WrongValueMessage(InFile(), QLatin1String(key), value, QLatin1String(what), which);
    };
    // A file without a body, or a body without "Transfers", gives an empty map.
    const nlohmann::ordered_json* list = nullptr;
    if (body && body->is_object()) {
        if (const auto it = body->find("Transfers"); it != body->end())
            list = &*it;
    }
    if (list && !list->is_array()) {
        damaged("Transfers", *list, "a list");
        refusals << refusal;
    }
    if (list && list->is_array()) {
        for (qsizetype place = 0; place < qsizetype(list->size()); ++place) {
            const nlohmann::ordered_json& element = (*list)[size_t(place)];
            refusal.clear();
            // A wrong value names its entry: by its type once that is read, else by its place alone.
            QString which = EntryNamed(QString(), place);
            const auto text = [&](const char* key) {
                const auto it = element.find(key);
                if (it == element.end() || it->is_null())
                    return QString();
                if (!it->is_string()) {
                    damaged(key, *it, "a text", which);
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
            } else {
                struct_TranFilt entry;
                entry.TranType = FixedText(text("TranType"), 100);
                which = EntryNamed(entry.TranType, place);
                entry.ToAccount = FixedText(text("ToAccount").toUpper(), 255);
                if (refusal.isEmpty()) {
                    Transfers.append(entry);
                    continue;
                }
            }
            refusals << refusal;
            // A refused entry maps nothing, yet the first entry of a type decides: the types
            // it names stay with it, their lines waiting to be assigned, and no later entry
            // posts them to an account the user did not mean.
            for (const QString& type : TypesNamed(element))
                Transfers.append({type, QString()});
        }
    }
    // Said at every import, every refused entry in one message: each leaves its lines unassigned.
    if (refusals.isEmpty())
        return;
    QStringList shown = refusals.first(std::min(refusals.size(), kRefusalsShown));
    if (const qsizetype more = refusals.size() - kRefusalsShown; more > 0)
        shown << QFileInfo(InFile()).fileName()
                     + (more == 1 ? QStringLiteral(": 1 more entry is refused.")
                                  : QStringLiteral(": %1 more entries are refused.").arg(more));
    KVUtils::MsgBox(shown.join(QLatin1Char('\n')));
}

QString OFXFilters::GetPostAccount(const QString& type) const
{
    for (const struct_TranFilt& entry : Transfers) {
        if (entry.TranType.compare(type, Qt::CaseInsensitive) == 0)
            return entry.ToAccount;
    }
    return QString();
}
