/*
 * Holds one version read from the update packet, checks it and answers questions about it. The
 * JSON constructor fills the members through the property list but does not judge them, so a built
 * record may still be invalid; IsInvalid gives that verdict. Stage and number are worked out from
 * the Version text at each call, while a fetched picture is kept in mImage.
 */
#include "updater/UpdateInformation.h"

#include "updater/HTTPSSocket.h"
#include "updater/Kvup.h"
#include "updater/KvupLocale.h"

#include <QRegularExpression>

namespace Kvup {

UpdateInformation::UpdateInformation() = default;

UpdateInformation::UpdateInformation(const nlohmann::ordered_json& data)
{
    JSONToProperties(data, Properties());
    // A missing key leaves its pointer null, which IsInvalid accepts. The flag tells whether an
    // executable name is required: not for the Mac download, but for the other two, and it must
    // agree with Properties.
    if (data.contains("MacBinary"))
        MacBinary = std::make_shared<BinaryInformation>(false, data.at("MacBinary"));
    if (data.contains("WindowsBinary"))
        WindowsBinary = std::make_shared<BinaryInformation>(true, data.at("WindowsBinary"));
    if (data.contains("LinuxBinary"))
        LinuxBinary = std::make_shared<BinaryInformation>(true, data.at("LinuxBinary"));
}

KvupProperty UpdateInformation::RecordProperty(const QString& name, std::shared_ptr<BinaryInformation>& field,
                                               bool isExecutableNameRequired)
{
    // Both functions hold a reference to the member, so the property must not outlive this object.
    // Setting a value makes a new record, so one already handed out through a shared pointer stays
    // unchanged.
    return {name, KvupProperty::Record, true,
            [&field] { return field ? field->ToJSON() : nlohmann::ordered_json(); },
            [&field, isExecutableNameRequired](const nlohmann::ordered_json& value) {
                field = std::make_shared<BinaryInformation>(isExecutableNameRequired, value);
            }};
}

KvupProperties UpdateInformation::Properties()
{
    return {TextProperty(QStringLiteral("AppName"), AppName),
            TextProperty(QStringLiteral("ImageURL"), ImageURL),
            RecordProperty(QStringLiteral("LinuxBinary"), LinuxBinary, true),
            RecordProperty(QStringLiteral("MacBinary"), MacBinary, false),
            TextProperty(QStringLiteral("MinimumRequiredVersion"), MinimumRequiredVersion),
            TextProperty(QStringLiteral("ReleaseNotes"), ReleaseNotes),
            BooleanProperty(QStringLiteral("RequiresPayment"), RequiresPayment),
            BooleanProperty(QStringLiteral("UseTransparency"), UseTransparency),
            TextProperty(QStringLiteral("Version"), Version),
            RecordProperty(QStringLiteral("WindowsBinary"), WindowsBinary, true)};
}

bool UpdateInformation::IsVersionForm(const QString& version)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"((?mi-Us)\A\d+(\.\d+){0,2}(?:[dab]\d+|\x20\(\d+\))?\z)"));
    return pattern.match(version).hasMatch();
}

bool UpdateInformation::IsInvalid(QString& reason)
{
    // True only for a download that is present and invalid; reason is written in that case alone.
    // The chain at the end therefore reports the first bad download and skips the rest.
    const auto binaryReason = [&reason](const std::shared_ptr<BinaryInformation>& binary, const QString& prefix) {
        if (!binary || binary->IsValid())
            return false;
        reason = prefix + KvupLocale::kBinaryInfoInvalidReason() + QStringLiteral(": ") + binary->InvalidReason();
        return true;
    };
    if (!IsVersionForm(Version)) {
        reason = KvupLocale::kVersionMustBeInFormReason()
            + QStringLiteral(": 1, 1.2, 1.2.3, 1.2d4, 1.2a4, 1.2b4, 1.2.4b4, 1.3.4 (232), etc.");
        return true;
    }
    if (AppName.trimmed().isEmpty()) {
        reason = KvupLocale::kMissingAppNameReason();
        return true;
    }
    return binaryReason(MacBinary, QStringLiteral("Mac ")) || binaryReason(WindowsBinary, QStringLiteral("Windows "))
        || binaryReason(LinuxBinary, QStringLiteral("Linux "));
}

qint64 UpdateInformation::StageCode() const
{
    // Capital stage letters count too, as the version form accepts them.
    static const QRegularExpression letter(QStringLiteral("[dab]"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = letter.match(Version);
    if (!match.hasMatch())
        return 3;
    // The version form allows a single stage letter, so the first match decides: "1.2b4" gives 2,
    // "1.2D4" gives 0, and "1.3.4 (232)" has no letter and counts as final.
    const QChar found = match.captured(0).at(0).toLower();
    return found == QLatin1Char('d') ? 0 : found == QLatin1Char('a') ? 1 : 2;
}

double UpdateInformation::VersionAsDouble() const
{
    return VersionToDouble(Version);
}

QImage UpdateInformation::Image()
{
    if (!mImage.isNull())
        return mImage;
    const QString address = ImageURL.trimmed();
    if (address.isEmpty())
        return QImage();
    try {
        HTTPSSocket socket;
        const QString final = socket.GetRedirectAddress(address, 5, 5);
        const QByteArray body = socket.Get(final, 5);
        if (body.isEmpty())
            return QImage();
        // Bytes that are not a picture give a null image, just as a failed fetch does. A null
        // mImage is not taken as cached, so the next call tries again.
        mImage = QImage::fromData(body);
    } catch (...) {
        mImage = QImage();
    }
    return mImage;
}

} // namespace Kvup
