/*
 * Finds out whether a newer version of the application can be offered and keeps the list of
 * versions the user has chosen to ignore. Execute runs the whole path: it checks that an update
 * could be installed, downloads a packet, splits it, verifies its signature and hands the payload
 * to ProcessUpdateData, which filters the records and may open the update window. TestUpdate
 * enters at that last step with a payload of its own. The outcome is left in mResult, and
 * HandleError decides whether a failed attempt is repeated. Preferences are read on construction
 * and written on destruction.
 */
#include "updater/UpdateChecker.h"

#include "core/AldricPrefs.h"
#include "core/FileSave.h"
#include "core/JSONIn.h"
#include "core/KVUtils.h"
#include "core/PlainFile.h"
#include "controls/KVUtilsWindows.h"
#include "updater/HTTPSSocket.h"
#include "updater/Kvup.h"
#include "updater/KvupException.h"
#include "updater/KvupLocale.h"
#include "updater/UpdateInformation.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QWidget>

namespace Kvup {

UpdateChecker::UpdateChecker(const QString& prefFolder)
    : PrefFile(PrefFileIn(prefFolder))
{
    LoadPrefs();
}

QString UpdateChecker::PrefFileIn(const QString& prefFolder)
{
    return QDir(prefFolder).filePath(QStringLiteral("Kvup_Preferences"));
}

UpdateChecker::~UpdateChecker()
{
    // The update window shares ownership of its checker, so this runs only after the last owner
    // lets go, and a version ignored in the window is still stored.
    SavePrefs();
}

// This one table drives both LoadPrefs and SavePrefs. Only names ending in "Pref" are stored, so
// the key and the address are never taken from the preference file.
KvupProperties UpdateChecker::Properties()
{
    return {BooleanProperty(QStringLiteral("AllowRedirection"), AllowRedirection),
            BooleanProperty(QStringLiteral("HonorIgnored"), HonorIgnored),
            TextListProperty(QStringLiteral("IgnoreVersionsPref"), IgnoreVersionsPref, false),
            BooleanProperty(QStringLiteral("QuitOnCancelIfRequired"), QuitOnCancelIfRequired),
            TextProperty(QStringLiteral("ServerPublicRSAKey"), ServerPublicRSAKey),
            TextProperty(QStringLiteral("UpdateURL"), UpdateURL)};
}

void UpdateChecker::LoadPrefs()
{
    // Only a file is read or kept aside; anything else in its place is left alone, never opened,
    // said, and never saved over.
    PlainFile::Kind kind = PlainFile::Kind::Absent;
    const std::optional<QByteArray> text = PlainFile::Read(PrefFile, &kind);
    if (kind != PlainFile::Kind::Plain) {
        // A true value here makes SavePrefs leave the path untouched.
        mPrefFileStuck = AldricPrefs::SomethingElseStandsThere(PrefFile, kind);
        return;
    }
    // A file that cannot be read is kept aside and one with a member of the wrong type is kept
    // as it is, each with a message: the updater never stops start-up, nor loses what it stored.
    const auto json = text ? JSONIn::Parse(*text) : nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
    // Missing text was turned into a discarded value above, so unreadable and malformed files both
    // end here. If the file could not be moved aside, saving is blocked; otherwise a fresh file
    // may be written later.
    if (json.is_discarded() || !json.is_object()) {
        mPrefFileStuck = !AldricPrefs::KeepAside(PrefFile);
        return;
    }
    const KvupProperties properties = Properties();
    for (const KvupProperty& property : properties) {
        if (!property.name.endsWith(QLatin1String("Pref")) || !property.write)
            continue;
        const auto member = json.find(property.name.toStdString());
        // An absent member is no error: the field keeps the value it already has.
        if (member == json.end())
            continue;
        try {
            property.write(*member);
        } catch (const std::exception&) {
            // One refused member blocks the whole save, because SavePrefs rewrites the complete
            // file and would replace the refused value. The other members are still loaded.
            mPrefRefused = true;
            const QString what = property.kind == KvupProperty::Boolean  ? QStringLiteral("true or false")
                                 : property.kind == KvupProperty::TextList ? QStringLiteral("a list of texts")
                                                                           : QStringLiteral("a text");
            JSONIn::ReportOnce(PrefFile, JSONIn::WrongValueMessage(PrefFile, property.name, *member, what));
        }
    }
}

void UpdateChecker::SavePrefs()
{
    if (mPrefFileStuck || mPrefRefused)
        return;
    auto json = nlohmann::ordered_json::object();
    for (const KvupProperty& property : Properties()) {
        if (property.name.endsWith(QLatin1String("Pref")) && property.read)
            json[property.name.toStdString()] = property.read();
    }
    // Saved once, as the check ends: a failure is said then, with its reason.
    if (QString failed; !FileSave::Write(PrefFile, QByteArray::fromStdString(json.dump(2)), std::nullopt, &failed)) {
        qCWarning(lcKvup) << "cannot write" << PrefFile << failed;
        KVUtils::MsgBox(FileSave::FailureMessage(PrefFile, failed));
    }
}

void UpdateChecker::IgnoreVersion(const QString& version)
{
    // Empty and repeated versions return early, so they also leave mPrefRefused as it was.
    if (version.isEmpty() || IgnoreVersionsPref.contains(version))
        return;
    IgnoreVersionsPref << version;
    // The user's choice is a right value: it is saved over a member that was refused.
    mPrefRefused = false;
}

bool UpdateChecker::UpdateWindowIsOpen() const
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* window : windows) {
        // The class is matched by its qualified name as text, so renaming it or its namespace
        // would make this test fail without a compile error. A hidden window does not count as
        // open.
        if (window->inherits("Kvup::KvupUpdateWindow") && window->isVisible())
            return true;
    }
    return false;
}

bool UpdateChecker::IsAllowed(qint64 mask) const
{
    // A zero mask asks whether no interaction is allowed at all; the general test below would be
    // true for it in every case.
    if (mask == 0)
        return AllowedInteraction == 0;
    // Every bit of the mask must be present: with 1 allowed, a mask of 3 gives 1, which is not 3,
    // so the answer is false.
    return (quint64(AllowedInteraction) & quint64(mask)) == quint64(mask);
}

void UpdateChecker::SeparatePacket(const QByteArray& packet, QByteArray& header, QByteArray& payload)
{
    static const QRegularExpression form(QStringLiteral(R"(\A([^\r\n]*)(\R)([\s\S]*)\z)"));
    const QString text = QString::fromUtf8(packet);
    const QRegularExpressionMatch match = form.match(text);
    // Without a line break the whole packet becomes the header and the payload is empty.
    if (!match.hasMatch()) {
        header = packet;
        payload.clear();
        return;
    }
    // The payload is cut from the bytes as received, so that the signature covers them exactly.
    const QByteArray prefix = (match.captured(1) + match.captured(2)).toUtf8();
    header = match.captured(1).toUtf8();
    // For "KVUP ab12" followed by CR LF the prefix is 11 bytes, and the payload starts at byte 11.
    // If decoding changed the first line, for instance by replacing invalid UTF-8, the prefix no
    // longer matches and the re-encoded text is used instead.
    payload = packet.startsWith(prefix) ? packet.mid(prefix.size()) : match.captured(3).toUtf8();
}

void UpdateChecker::Execute()
{
    if (UpdateWindowIsOpen()) {
        mResult = UpdateWindowAlreadyOpen;
        return;
    }
    if (!OSIsSupported()) {
        mResult = UnsupportedOS;
        return;
    }
    const QString bundle = TrueExecutableFile();
    const QString container = QFileInfo(bundle).absolutePath();
    // Both the program and the folder that holds it must be writable, and this is settled before
    // anything is downloaded.
    if (!QFileInfo(container).isWritable() || !IsWriteableRecursive(bundle)) {
        mResult = NoWritePermission;
        return;
    }
    mDryRun = false;
    if (UpdateURL.trimmed().isEmpty())
        throw KvupException(KvupException::kErrorMissingUpdateURL(), QStringLiteral("Kvup.UpdateChecker.Execute"));
    QString address = UpdateURL;
    if (AllowRedirection) {
        HTTPSSocket socket;
        // Resolved once, before the loop, so each retry uses the same final address.
        address = socket.GetRedirectAddress(UpdateURL, 5, 5);
    }
    while (true) {
        HTTPSSocket socket;
        // A packet past the cap is not read on, let alone parsed.
        socket.MaximumBodySize = kMaxPacketBytes;
        const QByteArray body = socket.Get(address, 5);
        // A 404 counts as "no update", not as an error, so no dialog appears.
        if (socket.HTTPStatusCode() == 404) {
            mResult = NoUpdate;
            return;
        }
        QString problem;
        if (socket.BodyTooLarge()) {
            problem = KvupLocale::kErrorPacketTooLarge().replace(QStringLiteral("<<Size>>"),
                                                                 QString::number(kMaxPacketBytes / 1024));
        } else if (body.isEmpty()) {
            problem = KvupLocale::kErrorNoUpdateData();
        } else {
            QByteArray header;
            QByteArray payload;
            SeparatePacket(body, header, payload);
            if (!header.startsWith("KVUP "))
                problem = KvupLocale::kErrorIncorrectPacketMarker();
            else if (!VerifySignature(payload, QByteArray::fromHex(header.mid(5)), ServerPublicRSAKey))
                problem = KvupLocale::kErrorIncorrectPacketSignature();
            else if (ProcessUpdateData(payload))
                return;
            else
                continue;
        }
        if (!HandleError(problem))
            return;
    }
}

// Returns true only if the user asks for another attempt. Without permission for the dialog the
// answer is false, which keeps unattended checks from looping, and mResult becomes UpdateError.
bool UpdateChecker::HandleError(const QString& message)
{
    bool again = false;
    if (IsAllowed(kAllowErrorDialog)) {
        const QString tryAgain = KvupLocale::kTryAgainButton();
        again = KVUtils::TwoChoiceDialog(KvupLocale::kErrorOccurredMessage(), message, tryAgain,
                                         KvupLocale::kLaterButton())
            == tryAgain;
    }
    if (!again)
        mResult = UpdateError;
    return again;
}

// Returns true when the check is finished, with or without an offer, and false when the caller
// should try again. One malformed record rejects the entire list.
bool UpdateChecker::ProcessUpdateData(const QByteArray& payload)
{
    mResult = NoUpdate;
    try {
        const auto list = JSONIn::Parse(payload);
        if (list.is_discarded() || !list.is_array())
            throw std::runtime_error("The update data is not a list.");
        // In a dry run -1 lies below any version number of zero or more, so the running version
        // rules none of those out.
        const double running = mDryRun ? -1 : VersionToDouble(AppVersionString());
        QList<std::shared_ptr<UpdateInformation>> offers;
        bool required = false;
        for (const auto& element : list) {
            if (!element.is_object())
                throw std::runtime_error("An update record is not an object.");
            auto record = std::make_shared<UpdateInformation>(element);
            if (!record->PlatformBinary() || record->StageCode() < AllowedStage || record->VersionAsDouble() <= running)
                continue;
            // With a running value of 2, a minimum that converts to 3 makes the update required,
            // and a required update is offered even if the user ignored it.
            const bool isRequired = !record->MinimumRequiredVersion.isEmpty()
                && VersionToDouble(record->MinimumRequiredVersion) > running;
            if (!isRequired && HonorIgnored && IgnoreVersionsPref.contains(record->Version)) {
                // This result stands only if no other record is offered; otherwise it is
                // overwritten below.
                mResult = IgnoredUpdate;
                continue;
            }
            required = required || isRequired;
            offers << record;
        }
        if (offers.isEmpty())
            return true;
        // A single required record makes the result RequiredUpdate for the whole list.
        mResult = required ? RequiredUpdate : UpdateAvailable;
        if (IsAllowed(kAllowUpdateWindow)) {
            // shared_from_this needs the checker to be owned by a shared_ptr already.
            if (QWidget* window = OfferUpdates(shared_from_this(), offers))
                KVUtilsWindows::SetWindowOnTop(Application.MainWindow ? Application.MainWindow() : nullptr, window);
        }
        return true;
    } catch (const std::exception&) {
        // The negation turns "try again" into "not finished", as the callers' loops expect.
        return !HandleError(KvupLocale::kErrorBadUpdateData());
    }
}

void UpdateChecker::TestUpdate(const QString& payload)
{
    if (UpdateWindowIsOpen()) {
        mResult = UpdateWindowAlreadyOpen;
        return;
    }
    mDryRun = true;
    // A retry processes the same payload again, so malformed data ends the loop only when
    // HandleError returns false.
    while (!ProcessUpdateData(payload.toUtf8())) {
    }
}

} // namespace Kvup
