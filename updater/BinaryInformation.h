#pragma once

#include "updater/Information.h"

namespace Kvup {

// One platform's download of an offered version: the archive's address, its MD5
// digest and the executable inside it.
class BinaryInformation : public Information
{
public:
    explicit BinaryInformation(bool isExecutableNameRequired);
    BinaryInformation(bool isExecutableNameRequired, const nlohmann::ordered_json& data);

    QString ExecutableName;
    QString Hash;
    QString URL;

    // The part of URL after its last "/", percent-decoded; a query stays part of it.
    QString FileName() const;

    nlohmann::ordered_json ToJSON() override;
    KvupProperties Properties() override;

protected:
    bool IsInvalid(QString& reason) override;

private:
    bool IsExecutableNameRequired = false;
};

} // namespace Kvup
