#pragma once

#include "updater/KvupProperty.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace Kvup {

class UpdateInformation;

// Fetches the signed update packet, verifies it, decides which versions to offer and
// hands the offers to the update window. Keeps the versions the user chose to skip
// in "Kvup_Preferences", loaded when made and written when released.
class UpdateChecker : public std::enable_shared_from_this<UpdateChecker>
{
public:
    enum ResultType {
        NotYetChecked = -9999,
        UpdateWindowAlreadyOpen = -100,
        UnsupportedOS = -70,
        NoWritePermission = -50,
        UpdateError = -1,
        NoUpdate = 0,
        IgnoredUpdate = 1,
        UpdateAvailable = 2,
        RequiredUpdate = 3,
    };

    static constexpr quint32 kAllowErrorDialog = 8;
    // The largest update packet read: a list of versions with their notes is a few
    // kilobytes; anything near this is not a packet.
    static constexpr qint64 kMaxPacketBytes = 4 * 1024 * 1024;
    static constexpr quint32 kAllowUpdateWindow = 128;

    // Keeps its preferences file in prefFolder and loads it; an unreadable file counts as absent.
    explicit UpdateChecker(const QString& prefFolder);
    // The preferences file it keeps in prefFolder.
    static QString PrefFileIn(const QString& prefFolder);
    // Writes the preferences file; a failure is logged.
    ~UpdateChecker();
    UpdateChecker(const UpdateChecker&) = delete;
    UpdateChecker& operator=(const UpdateChecker&) = delete;

    quint32 AllowedInteraction = 65535;
    qint64 AllowedStage = 0;
    bool AllowRedirection = false;
    QImage DefaultImage;
    bool DefaultUseTransparency = true;
    bool HonorIgnored = true;
    bool QuitOnCancelIfRequired = true;
    QString ServerPublicRSAKey;   // hexadecimal DER of the public key
    QString UpdateURL;

    bool DryRun() const { return mDryRun; }
    // Raises KvupException for a blank UpdateURL.
    void Execute();
    void IgnoreVersion(const QString& version);
    void ResetIgnored()
    {
        IgnoreVersionsPref.clear();
        mPrefRefused = false;
    }
    ResultType Result() const { return mResult; }
    // The offer logic on a bare payload (the JSON list alone), as a dry run.
    void TestUpdate(const QString& payload);
    bool UpdateWindowIsOpen() const;
    static bool OSIsSupported() { return true; }

    QStringList IgnoredVersions() const { return IgnoreVersionsPref; }
    QString PrefFilePath() const { return PrefFile; }

    // Splits a packet at its first line break: header (the first line) and payload (the
    // bytes after the break, as received). Without a break the payload is empty.
    static void SeparatePacket(const QByteArray& packet, QByteArray& header, QByteArray& payload);

private:
    bool HandleError(const QString& message);
    bool IsAllowed(qint64 mask) const;
    bool ProcessUpdateData(const QByteArray& payload);
    void LoadPrefs();
    void SavePrefs();
    KvupProperties Properties();

    QStringList IgnoreVersionsPref;
    bool mDryRun = false;
    ResultType mResult = NotYetChecked;
    QString PrefFile;
    bool mPrefFileStuck = false;   // unreadable and could not be moved aside: never written over
    bool mPrefRefused = false;     // a member was refused: the file stays as it was until a right value is set
};

} // namespace Kvup
