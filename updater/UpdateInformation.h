#pragma once

#include "updater/BinaryInformation.h"
#include "updater/Information.h"

#include <QImage>
#include <memory>

namespace Kvup {

// One offered version of the update packet.
class UpdateInformation : public Information
{
public:
    UpdateInformation();
    // Raises when a value has another JSON type than its property, or a download key holds no object.
    explicit UpdateInformation(const nlohmann::ordered_json& data);

    QString AppName;
    QString ImageURL;
    std::shared_ptr<BinaryInformation> LinuxBinary;
    std::shared_ptr<BinaryInformation> MacBinary;
    QString MinimumRequiredVersion;
    QString ReleaseNotes;
    bool RequiresPayment = false;
    bool UseTransparency = true;
    QString Version;
    std::shared_ptr<BinaryInformation> WindowsBinary;

    // The picture at ImageURL, fetched on the first successful reading; null when none.
    QImage Image();
    // The download of the platform the program runs on.
    std::shared_ptr<BinaryInformation> PlatformBinary() const { return LinuxBinary; }
    // 0 development, 1 alpha, 2 beta, 3 final.
    qint64 StageCode() const;
    // Raises when Version is malformed.
    double VersionAsDouble() const;

    KvupProperties Properties() override;

    // The whole-text version form of a record.
    static bool IsVersionForm(const QString& version);

protected:
    bool IsInvalid(QString& reason) override;

private:
    KvupProperty RecordProperty(const QString& name, std::shared_ptr<BinaryInformation>& field,
                                bool isExecutableNameRequired);

    QImage mImage;
};

} // namespace Kvup
