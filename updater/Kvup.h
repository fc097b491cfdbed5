#pragma once

#include "updater/KvupProperty.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include <QLoggingCategory>

class QWidget;

Q_DECLARE_LOGGING_CATEGORY(lcKvup)

// The self-updater's module functions: the start-up check, version numbers, the
// by-name JSON copy, the file utilities and the packet signature test.
namespace Kvup {

class UpdateChecker;
class UpdateInformation;
class UpdateInitiater;

// Called with the name on every KvupCheck, before the check runs; empty by default.
inline std::function<void(const QString& name)> CheckObserver;

// The start-up check. Never raises and never stops start-up: failures are logged.
void KvupCheck(const QString& name);
// The preferences file that the check under name keeps, in that program's per-user folder.
QString PreferencesFile(const QString& name);

// Where the offers of a check go: by default the update window, which takes the checker
// and the offers and is returned to be kept above the main window. A handler set here
// takes its place (nullptr from it: nothing shown); an empty one restores the window.
using OfferHandler = std::function<QWidget*(const std::shared_ptr<UpdateChecker>& checker,
                                            const QList<std::shared_ptr<UpdateInformation>>& offers)>;
void SetOfferHandler(OfferHandler handler);
QWidget* OfferUpdates(const std::shared_ptr<UpdateChecker>& checker,
                      const QList<std::shared_ptr<UpdateInformation>>& offers);

// What the updater asks of the running application, set by the application object while
// it lives (empty otherwise): where an accepted update's installer is kept until the end
// of the run, the running version's numbers, and the window that the offers stay above.
struct ApplicationHooks
{
    std::function<std::shared_ptr<UpdateInitiater>*()> InitiaterHolder;
    std::function<QString()> VersionString;
    std::function<QWidget*()> MainWindow;
};
inline ApplicationHooks Application;

// Arms the installation: the application object keeps the initiater until the end of the run.
void StartUpdate(const std::shared_ptr<UpdateInitiater>& initiater);
// Disarms it: a parked initiater is cancelled and let go.
void CancelUpdate();

// The updater's settings: "resources/Updater/Kvup.json", each item overridden by the
// preferences' header "Kvup" when present there.
QString SettingUpdateURL();
QString SettingServerPublicRSAKey();

// Versions.
double VersionToDouble(const QString& version);
QString VersionStringFor(qint64 major, qint64 minor, qint64 third, qint64 stage, qint64 nonRelease);
QString AppVersionString();
// A version text as the program shows it: always three numbered parts, as on the
// status bar ("1.0" shows as 1.0.0, "2.1b3" as 2.1.0b3); other texts unchanged.
QString DisplayVersion(const QString& version);

// Copies the members of data that are neither objects nor arrays into the writable
// properties of the same name. Raises on a value of another JSON type.
void JSONToProperties(const nlohmann::ordered_json& data, const KvupProperties& target);

// The running program, as one place that tests can set.
struct RunningProgram
{
    qint64 processId = 0;
    QString executablePath;
};
RunningProgram CurrentProgram();
// An empty path returns to the real program.
void SetCurrentProgram(const RunningProgram& program);

// Files.
QString TrueExecutableFile();
bool IsWriteableRecursive(const QString& path);
void DeleteRecursive(const QString& path);
QString GetTemporaryFolder();
QString HashOfFile(const QString& path);

// True when signature is a valid RSA PKCS#1 v1.5 SHA-256 signature of data under the
// public key given as hexadecimal DER SubjectPublicKeyInfo.
bool VerifySignature(const QByteArray& data, const QByteArray& signature, const QString& publicKeyHex);

} // namespace Kvup
