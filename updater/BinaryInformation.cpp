/*
 * Holds the texts that describe one download and moves them to and from JSON: reading goes through
 * the property list, writing through ToJSON, and IsInvalid tells whether a needed text is missing.
 */
#include "updater/BinaryInformation.h"

#include "updater/Kvup.h"
#include "updater/KvupLocale.h"

#include <QUrl>

namespace Kvup {

BinaryInformation::BinaryInformation(bool isExecutableNameRequired)
    : IsExecutableNameRequired(isExecutableNameRequired)
{
}

BinaryInformation::BinaryInformation(bool isExecutableNameRequired, const nlohmann::ordered_json& data)
    : BinaryInformation(isExecutableNameRequired)
{
    // Inside a constructor this calls this class's own Properties(), even when a derived object is
    // being built.
    JSONToProperties(data, Properties());
}

QString BinaryInformation::FileName() const
{
    if (URL.isEmpty())
        return QString();
    const QString last = URL.mid(URL.lastIndexOf(QLatin1Char('/')) + 1);
    return QUrl::fromPercentEncoding(last.toUtf8());
}

nlohmann::ordered_json BinaryInformation::ToJSON()
{
    auto json = nlohmann::ordered_json::object();
    json["Hash"] = Hash.toStdString();
    json["URL"] = URL.toStdString();
    if (!ExecutableName.isEmpty())
        json["ExecutableName"] = ExecutableName.toStdString();
    return json;
}

// One getter captures this, so the list must not outlive the object.
KvupProperties BinaryInformation::Properties()
{
    return {TextProperty(QStringLiteral("ExecutableName"), ExecutableName),
            TextProperty(QStringLiteral("Hash"), Hash),
            // Set by the constructor only: the packet cannot lift the requirement.
            {QStringLiteral("IsExecutableNameRequired"), KvupProperty::Boolean, false,
             [this] { return nlohmann::ordered_json(IsExecutableNameRequired); }, {}},
            TextProperty(QStringLiteral("URL"), URL)};
}

// Names just the first missing text; blanks count as missing. The result rests on reason alone, so
// it must come in empty.
bool BinaryInformation::IsInvalid(QString& reason)
{
    if (Hash.trimmed().isEmpty())
        reason = KvupLocale::kMissingReason() + QStringLiteral(" Hash");
    else if (URL.trimmed().isEmpty())
        reason = KvupLocale::kMissingReason() + QStringLiteral(" URL");
    else if (IsExecutableNameRequired && ExecutableName.trimmed().isEmpty())
        reason = KvupLocale::kMissingReason() + QStringLiteral(" Executable Name");
    return !reason.isEmpty();
}

} // namespace Kvup
