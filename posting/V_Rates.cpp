/*
 * Loads the VAT rates and their account from a JSON control file, lets the list be edited, and
 * writes it back. Event_Process fills the list and records the first damaged value in mDamage,
 * along with the positions of unusable rates. SaveData relies on that record: it writes only after
 * a file has been read without damage and when every rate is acceptable. Percentages are held as
 * percent, so 17.5 means 17.5 %.
 */
#include "posting/V_Rates.h"

#include "core/FixedText.h"
#include "core/KVUtils.h"
#include "core/kvExtendsDate.h"
#include "posting/JSONFields.h"
#include "posting/PostingMessages.h"
#include "posting/VATSplit.h"
#include "posting/WrittenPercentages.h"

#include <QFileInfo>

void V_Rates::Event_Process(const nlohmann::ordered_json* body)
{
    // The first value of the wrong type or range: the file is then shown, never written over.
    const auto refused = [this](const QString& message) {
        if (mDamage.isEmpty())
            mDamage = message;
    };
    // Only the first is built: each message may read the file again to show a number as written.
    const auto damaged = [this](const QString& key, const nlohmann::ordered_json& value, const QString& what) {
        if (mDamage.isEmpty())
            mDamage = JSONIn::WrongValueMessage(InFile(), key, value, what);
    };
    // A second read must not inherit the damage of the first, or a repaired file could not be
    // saved.
    mDamage.clear();
    DamagedRates.clear();
    const auto* account = JSONFields::Child(body, "VATAccount");
    // A missing or null account is no damage and reads as an empty text.
    if (account && !account->is_string() && !account->is_null())
        damaged(QStringLiteral("VATAccount"), *account, QStringLiteral("a text"));
    VatAccount = account ? JSONFields::Text(*account) : QString();
    v_Rates.clear();
    // Set before the rates are looked at, so a file without a "Rates" member counts as read and
    // can be saved with an empty list.
    mLoaded = true;
    const auto* rates = JSONFields::Child(body, "Rates");
    if (rates && !rates->is_array())
        damaged(QStringLiteral("Rates"), *rates, QStringLiteral("a list"));
    if (!rates || !rates->is_array()) {
        if (!mDamage.isEmpty())
            JSONFields::ReportDamage(InFile(), mDamage);
        return;
    }
    // A rate is judged on its text as the file writes it, as a daybook's shares are.
    const std::map<qsizetype, WrittenPercentages::Written> written = WrittenPercentages::Of(FileText(), "Rates");
    for (const auto& element : *rates) {
        struct_vat rate;
        bool usable = element.is_object();
        if (!usable)
            damaged(QStringLiteral("Rates"), element, QStringLiteral("a list of rates"));
        const auto text = [&](const char* key, int bytes, QString& into) {
            const auto* node = JSONFields::Child(&element, key);
            // A missing member leaves the field as it was and does not make the rate unusable.
            if (!node)
                return;
            if (!node->is_string()) {
                damaged(QLatin1String(key), *node, QStringLiteral("a text"));
                usable = false;
            }
            // Filled in even after a wrong type, so a number 7 is still carried over as the text
            // "7".
            into = FixedText(JSONFields::Text(*node), bytes);
        };
        text("RateDesc", DescBytes, rate.Desc);
        text("Display", DisplayBytes, rate.display);
        if (const auto* percentage = JSONFields::Child(&element, "Percentage")) {
            qint64 units = 0;
            // One entry is appended per element, so the list's size is the position of the element
            // being read. It picks the matching percentage text from the file.
            const VATSplit::ShareText read = WrittenPercentages::Read(written, v_Rates.size(), units);
            // The units are millionths of a percent: 17500000 / 1000000 gives 17.5.
            if (read == VATSplit::ShareText::Kept)
                rate.percentage = double(units) / double(VATSplit::WholeShareUnits / 100);
            else if (read == VATSplit::ShareText::NotANumber)
                damaged(QStringLiteral("Percentage"), *percentage, QStringLiteral("a number from -10000 to 10000"));
            else
                refused(mDamage.isEmpty() ? WrittenPercentages::Refused(InFile(), written, v_Rates.size(), read)
                                          : QString());
            usable = usable && read == VATSplit::ShareText::Kept;
        }
        if (!usable)
            DamagedRates.append(v_Rates.size());
        // An unusable rate is appended too. Skipping it would shift the later positions, on which
        // both DamagedRates and the look-up of written percentages depend.
        v_Rates.append(rate);
    }
    if (!mDamage.isEmpty())
        JSONFields::ReportDamage(InFile(), mDamage);
}

void V_Rates::RemoveRate(qint64 index)
{
    if (index >= 0 && index < v_Rates.size())
        v_Rates.removeAt(index);
}

// The percentage is not judged here; SaveData does that for every rate in the list.
void V_Rates::AddRate(const QString& reference, const QString& display, double percentage)
{
    struct_vat rate;
    rate.Desc = FixedText(reference, DescBytes);
    rate.display = FixedText(display, DisplayBytes);
    rate.percentage = percentage;
    v_Rates.append(rate);
}

bool V_Rates::RateAcceptable(double percentage)
{
    // Compared in millionths of a percent: -100 becomes -100000000 and is refused, -99.999999
    // becomes -99999999 and passes, and 10000 is the highest rate accepted.
    return VATSplit::RateAcceptable(VATSplit::PercentToShareUnits(percentage), VATSplit::WholeShareUnits);
}

QString V_Rates::RateRefusedMessage(const QString& reference)
{
    return PostingMessages::RateRefused(reference);
}

bool V_Rates::SaveData()
{
    // Without a file path the save fails silently; the other refusals below show a message.
    if (InFile().isEmpty())
        return false;
    if (!mLoaded) {
        KVUtils::MsgBox(QStringLiteral("The VAT rates were not saved: their file could not be read.\n\nFile: ")
                        + QFileInfo(InFile()).absoluteFilePath());
        return false;
    }
    // A damaged value is never replaced by what the page made of it.
    if (!mDamage.isEmpty()) {
        KVUtils::MsgBox(QStringLiteral("The VAT rates were not saved: ") + mDamage);
        return false;
    }
    // All rates are checked before anything is built, so a single refused rate leaves the file
    // untouched.
    for (const struct_vat& rate : v_Rates) {
        if (!RateAcceptable(rate.percentage)) {
            KVUtils::MsgBox(RateRefusedMessage(rate.Desc));
            return false;
        }
    }

    // An ordered_json keeps members in the order they are added, so the order of these statements
    // is the order in the file.
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
    root["FileInfo"] = JSONFields::FileInfo(FileName, FileType, FileAuthor, kvExtendsDate::Today(), Copyright);

    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["VATAccount"] = VatAccount.toStdString();
    nlohmann::ordered_json rates = nlohmann::ordered_json::array();
    for (const struct_vat& rate : v_Rates) {
        nlohmann::ordered_json element = nlohmann::ordered_json::object();
        element["RateDesc"] = rate.Desc.toStdString();
        element["Display"] = rate.display.toStdString();
        element["Percentage"] = JSONFields::NumberNode(rate.percentage);
        rates.push_back(element);
    }
    body["Rates"] = rates;
    root["Body"] = body;
    // WriteFile shows its own message on failure, so the caller needs only the result.
    return JSONFields::WriteFile(InFile(), root);
}
