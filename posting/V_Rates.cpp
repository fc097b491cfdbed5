#include "posting/V_Rates.h"

#include "core/FixedText.h"
#include "core/KVUtils.h"
#include "core/kvExtendsDate.h"
#include "posting/JSONFields.h"
#include "posting/VATSplit.h"

#include <QFileInfo>

void V_Rates::Event_Process(const nlohmann::ordered_json* body)
{
    const auto* account = JSONFields::Child(body, "VATAccount");
    VatAccount = account ? JSONFields::Text(*account) : QString();
    v_Rates.clear();
    mLoaded = true;
    const auto* rates = JSONFields::Child(body, "Rates");
    if (!rates || !rates->is_array())
        return;
    for (const auto& element : *rates) {
        struct_vat rate;
        if (const auto* desc = JSONFields::Child(&element, "RateDesc"))
            rate.Desc = FixedText(JSONFields::Text(*desc), DescBytes);
        if (const auto* display = JSONFields::Child(&element, "Display"))
            rate.display = FixedText(JSONFields::Text(*display), DisplayBytes);
        if (const auto* percentage = JSONFields::Child(&element, "Percentage"))
            rate.percentage = JSONFields::Number(*percentage);
        v_Rates.append(rate);
    }
}

void V_Rates::RemoveRate(qint64 index)
{
    if (index >= 0 && index < v_Rates.size())
        v_Rates.removeAt(index);
}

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
    return VATSplit::RateAcceptable(VATSplit::RateToMillionths(percentage / 100.0));
}

QString V_Rates::RateRefusedMessage(const QString& reference)
{
    return QStringLiteral("The VAT rate ") + reference + QStringLiteral(" is -100 % or below and cannot be used.");
}

bool V_Rates::SaveData()
{
    if (InFile().isEmpty())
        return false;
    if (!mLoaded) {
        KVUtils::MsgBox(QStringLiteral("The VAT rates were not saved: their file could not be read.\n\nFile: ")
                        + QFileInfo(InFile()).absoluteFilePath());
        return false;
    }
    for (const struct_vat& rate : v_Rates) {
        if (!RateAcceptable(rate.percentage)) {
            KVUtils::MsgBox(RateRefusedMessage(rate.Desc));
            return false;
        }
    }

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
    return JSONFields::WriteFile(InFile(), root);
}
