/*
 * Supplies the updater's shared functions: the start-up check, settings, version arithmetic,
 * copying from JSON, file handling and the signature test. KvupCheck reads the settings and starts
 * an UpdateChecker, while OfferUpdates passes offers to a handler or to the update window. An
 * accepted update goes through StartUpdate into the application's holder, from which CancelUpdate
 * can take it back. The offer handler and the substitute program are file-level variables; while
 * they are empty, the window and the real process are used.
 */
#include "updater/Kvup.h"

#include "core/AldricPrefs.h"
#include "core/Common.h"
#include "core/JSONIn.h"
#include "core/PlainFile.h"
#include "core/mavaFolders.h"
#include "updater/KvupException.h"
#include "updater/KvupUpdateWindow.h"
#include "updater/UpdateChecker.h"
#include "updater/UpdateInitiater.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

Q_LOGGING_CATEGORY(lcKvup, "kvup")

namespace Kvup {

namespace {

OfferHandler g_offerHandler;
RunningProgram g_program;

std::runtime_error WrongType(const QString& name)
{
    return std::runtime_error(QStringLiteral("The value of %1 has the wrong type.").arg(name).toStdString());
}

QString SettingsFile()
{
    return QDir(mavaFolders().folderResources()).filePath(QStringLiteral("Updater/Kvup.json"));
}

// The settings, or none. Without the file nothing is checked; a file that cannot be opened or
// is no JSON object is said once, and then too its settings are none.
nlohmann::ordered_json ReadSettingsFile()
{
    const QString path = SettingsFile();
    PlainFile::Kind kind = PlainFile::Kind::Absent;
    const std::optional<QByteArray> text = PlainFile::Read(path, &kind);
    if (kind == PlainFile::Kind::Absent)
        return nlohmann::ordered_json::object();
    if (!text) {
        JSONIn::ReportOnce(path, JSONIn::CannotOpenMessage(path, kind));
        return nlohmann::ordered_json::object();
    }
    const auto parsed = JSONIn::Parse(*text);
    if (!parsed.is_object()) {
        JSONIn::ReportOnce(path, JSONIn::CannotReadMessage(path));
        return nlohmann::ordered_json::object();
    }
    return parsed;
}

// The file's value is the default for the preference lookup, so a preference wins when it exists.
// Without Common::Prefs the file's value stands alone.
QString Setting(const QString& name)
{
    const auto settings = ReadSettingsFile();
    const auto item = settings.find(name.toStdString());
    QString value;
    // A setting of the wrong type is said and not used: the address is never made from a guess.
    if (item != settings.end() && item->is_string())
        value = QString::fromStdString(item->get<std::string>());
    else if (item != settings.end())
        JSONIn::ReportOnce(SettingsFile(), JSONIn::WrongValueMessage(SettingsFile(), name, *item, QStringLiteral("a text")));
    if (Common::Prefs)
        value = Common::Prefs->StringValue(QStringLiteral("Kvup"), name, value);
    return value;
}

} // namespace

// Both closures refer to field itself, so the entry must not outlive the object that owns it. A
// wrong type raises before field is touched.
KvupProperty TextProperty(const QString& name, QString& field, bool isPublic)
{
    return {name, KvupProperty::Text, isPublic, [&field] { return nlohmann::ordered_json(field.toStdString()); },
            [&field, name](const nlohmann::ordered_json& value) {
                if (!value.is_string())
                    throw WrongType(name);
                field = QString::fromStdString(value.get<std::string>());
            }};
}

// Takes JSON true and false alone: the number 1 or the text "true" raises and is not converted.
KvupProperty BooleanProperty(const QString& name, bool& field, bool isPublic)
{
    return {name, KvupProperty::Boolean, isPublic, [&field] { return nlohmann::ordered_json(field); },
            [&field, name](const nlohmann::ordered_json& value) {
                if (!value.is_boolean())
                    throw WrongType(name);
                field = value.get<bool>();
            }};
}

KvupProperty TextListProperty(const QString& name, QStringList& field, bool isPublic)
{
    return {name, KvupProperty::TextList, isPublic,
            [&field] {
                // Starts as an array so that an empty list is written as [] and not as null, which
                // Information::ToJSON would leave out.
                auto array = nlohmann::ordered_json::array();
                for (const QString& entry : field)
                    array.push_back(entry.toStdString());
                return array;
            },
            [&field, name](const nlohmann::ordered_json& value) {
                if (!value.is_array())
                    throw WrongType(name);
                // Collected apart first, so that a wrong element halfway leaves the old value
                // whole: ["a", 5] raises and field keeps what it had.
                QStringList list;
                for (const auto& element : value) {
                    if (!element.is_string())
                        throw WrongType(name);
                    list << QString::fromStdString(element.get<std::string>());
                }
                field = list;
            }};
}

// The name becomes a folder below the user's generic data location, and UpdateChecker::PrefFileIn
// turns that into the file's path.
QString PreferencesFile(const QString& name)
{
    return UpdateChecker::PrefFileIn(
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(name));
}

void KvupCheck(const QString& name)
{
    if (CheckObserver)
        CheckObserver(name);
    try {
        const QString url = SettingUpdateURL();
        if (url.trimmed().isEmpty())
            return;   // no update server configured: nothing to fetch, nothing to show
        // The checker gets the folder that holds the preferences file, so it works where
        // PreferencesFile points.
        const QString folder = QFileInfo(PreferencesFile(name)).path();
        QDir().mkpath(folder);
        auto checker = std::make_shared<UpdateChecker>(folder);
        // Key and address must be in place before Execute, which takes no arguments of its own.
        checker->ServerPublicRSAKey = SettingServerPublicRSAKey();
        checker->UpdateURL = url;
        checker->Execute();
    } catch (const KvupException& error) {
        // KvupException derives from std::exception, so its handler has to come before the general
        // one to be reached.
        qCWarning(lcKvup) << "update check:" << error.Message();
    } catch (const std::exception& error) {
        qCWarning(lcKvup) << "update check:" << error.what();
    } catch (...) {
        qCWarning(lcKvup) << "update check failed";
    }
}

void SetOfferHandler(OfferHandler handler)
{
    g_offerHandler = std::move(handler);
}

QWidget* OfferUpdates(const std::shared_ptr<UpdateChecker>& checker,
                      const QList<std::shared_ptr<UpdateInformation>>& offers)
{
    if (g_offerHandler)
        return g_offerHandler(checker, offers);
    // There is one window at a time: when it is already open, ChooseUpdate refills it with the new
    // offers.
    KvupUpdateWindow* window = KvupUpdateWindow::Instance();
    window->ChooseUpdate(checker, offers);
    // The check runs while the main window opens, which then comes to the front; once it
    // is up, the offer goes in front of it again, with or without a window manager.
    QTimer::singleShot(0, window, [window] { window->raise(); });
    return window;
}

// Without a holder from the application nothing is stored, and the initiater lives no longer than
// the caller's own pointers.
void StartUpdate(const std::shared_ptr<UpdateInitiater>& initiater)
{
    if (std::shared_ptr<UpdateInitiater>* holder = Application.InitiaterHolder ? Application.InitiaterHolder() : nullptr)
        *holder = initiater;
}

// Cancels first and lets go afterwards, as the holder may have the last reference. With an empty
// or absent holder nothing happens, so the update window can call this before any update was
// accepted.
void CancelUpdate()
{
    std::shared_ptr<UpdateInitiater>* holder = Application.InitiaterHolder ? Application.InitiaterHolder() : nullptr;
    if (!holder || !*holder)
        return;
    (*holder)->Cancel();
    holder->reset();
}

QString SettingUpdateURL()
{
    return Setting(QStringLiteral("UpdateURL"));
}

QString SettingServerPublicRSAKey()
{
    return Setting(QStringLiteral("ServerPublicRSAKey"));
}

// Packs a version into one number that sorts by age: three parts in base 1000, then a fraction for
// the stage (d 0, a 0.1, b 0.2, final 0.4) plus the trailing number over 10000. "2.1b3" gives
// 2001000 + 0.2 + 0.0003 = 2001000.2003, below "2.1" at 2001000.4. The order holds while the
// second and third parts and the trailing number stay below 1000. An empty text counts as 0 and
// sorts below the rest.
double VersionToDouble(const QString& version)
{
    if (version.isEmpty())
        return 0;
    // The branch reset (?| gives both suffix forms the same group numbers: "2.1b3" yields "b" and
    // "3", "2.1 (4)" yields a blank and "4". The blank matches no stage letter, so that form keeps
    // the final offset of 0.4.
    static const QRegularExpression pattern(QStringLiteral(R"((?mi-Us)^([\d.]+)(?|([dab])(\d+)|( )\((\d+)\))?$)"));
    const QRegularExpressionMatch match = pattern.match(version);
    if (!match.hasMatch())
        throw KvupException(QStringLiteral("Version is not properly formatted: ") + version,
                            QStringLiteral("Kvup.VersionToDouble"));
    QStringList parts = match.captured(1).split(QLatin1Char('.'));
    parts.resize(3);
    double value = 0;
    for (const QString& part : parts)
        value = value * 1000 + (part.isEmpty() ? 0 : part.toDouble());
    const QString stage = match.captured(2);
    const QString digits = match.captured(3);
    double offset = 0.4;
    if (stage.compare(QLatin1String("d"), Qt::CaseInsensitive) == 0)
        offset = 0;
    else if (stage.compare(QLatin1String("a"), Qt::CaseInsensitive) == 0)
        offset = 0.1;
    else if (stage.compare(QLatin1String("b"), Qt::CaseInsensitive) == 0)
        offset = 0.2;
    value += offset;
    return value + (digits.isEmpty() ? 0 : digits.toDouble()) / 10000;
}

// Writes the forms that VersionToDouble reads. Stages 0 to 2 show their number even when it is 0,
// as in "2.1d0"; another stage shows it in brackets and only above 0, as in "2.1 (4)". A third
// part of 0 is left out.
QString VersionStringFor(qint64 major, qint64 minor, qint64 third, qint64 stage, qint64 nonRelease)
{
    QStringList parts{QString::number(major), QString::number(minor)};
    if (third > 0)
        parts << QString::number(third);
    QString text = parts.join(QLatin1Char('.'));
    switch (stage) {
    case 0: return text + QLatin1Char('d') + QString::number(nonRelease);
    case 1: return text + QLatin1Char('a') + QString::number(nonRelease);
    case 2: return text + QLatin1Char('b') + QString::number(nonRelease);
    default:
        if (nonRelease > 0)
            text += QStringLiteral(" (%1)").arg(nonRelease);
        return text;
    }
}

QString AppVersionString()
{
    // The application's own answer goes first; the build's constants serve while the hook is
    // empty.
    if (Application.VersionString)
        return Application.VersionString();
    return VersionStringFor(KELVORA_VERSION_MAJOR, KELVORA_VERSION_MINOR, KELVORA_VERSION_BUG,
                            KELVORA_VERSION_STAGE, KELVORA_VERSION_NONRELEASE);
}

QString DisplayVersion(const QString& version)
{
    static const QRegularExpression numbers(QStringLiteral(R"(^(\d+)(?:\.(\d+))?(?:\.(\d+))?(?!\.?\d))"));
    const QRegularExpressionMatch match = numbers.match(version);
    if (!match.hasMatch())
        return version;
    QStringList parts;
    for (int i = 1; i <= 3; ++i)
        parts << (match.captured(i).isEmpty() ? QStringLiteral("0") : match.captured(i));
    return parts.join(QLatin1Char('.')) + version.mid(match.capturedEnd(0));
}

// A property without a member in data stays as it was, and so does a list, since arrays are passed
// over. A JSON null does reach the writer, and the writers defined above raise on it. Properties
// written before a raise keep their new values, so a failed copy can leave the target partly
// filled.
void JSONToProperties(const nlohmann::ordered_json& data, const KvupProperties& target)
{
    if (!data.is_object())
        throw std::runtime_error("Update data is not an object.");
    for (const KvupProperty& property : target) {
        if (!property.write)
            continue;
        const auto member = data.find(property.name.toStdString());
        if (member == data.end() || member->is_object() || member->is_array())
            continue;
        property.write(*member);
    }
}

// The path alone decides: a program set with a process id but no path is ignored.
RunningProgram CurrentProgram()
{
    if (!g_program.executablePath.isEmpty())
        return g_program;
    return {QCoreApplication::applicationPid(), QCoreApplication::applicationFilePath()};
}

void SetCurrentProgram(const RunningProgram& program)
{
    g_program = program;
}

// Climbs from the executable's folder to one named "Contents" and returns the parent of that:
// "/opt/Demo.app/Contents/MacOS/demo" gives "/opt/Demo.app". The result is a folder, although the
// name speaks of a file.
QString TrueExecutableFile()
{
    const QString executableFolder = QFileInfo(CurrentProgram().executablePath).absolutePath();
    // A bundle is the parent of a "Contents" folder; without one the program's own folder serves.
    QString folder = executableFolder;
    while (true) {
        const QFileInfo item(folder);
        if (item.fileName().compare(QLatin1String("Contents"), Qt::CaseInsensitive) == 0)
            return item.absolutePath();
        // The root is its own parent, which ends the climb when no bundle was found.
        if (item.absolutePath() == folder)
            return executableFolder;
        folder = item.absolutePath();
    }
}

bool IsWriteableRecursive(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo item(path);
    if (!item.isDir() || !item.isWritable())
        return item.isWritable();
    // Links are followed into their targets; a folder reached twice is walked once.
    QStringList folders{item.absoluteFilePath()};
    // Canonical paths have their links resolved, so a link back to a parent is recognised and the
    // walk comes to an end.
    QSet<QString> seen{item.canonicalFilePath()};
    // The list grows while it is walked, so its size has to be read again on each round.
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const QFileInfoList children = QDir(folders.at(i)).entryInfoList(
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
        for (const QFileInfo& child : children) {
            if (!child.isWritable())
                return false;
            if (child.isDir()) {
                const QString canonical = child.canonicalFilePath();
                if (!seen.contains(canonical)) {
                    seen.insert(canonical);
                    folders << child.absoluteFilePath();
                }
            }
        }
    }
    return true;
}

// Removes what it can and reports nothing. An entry that is not writable stays, and with it the
// folders above, because rmdir takes only an empty folder.
void DeleteRecursive(const QString& path)
{
    if (path.isEmpty())
        return;
    const QFileInfo item(path);
    // A link goes by itself; its target is never reached through it.
    if (item.isSymLink()) {
        QFile::remove(item.absoluteFilePath());
        return;
    }
    // Comes after the link case because exists() is false for a link whose target is gone, and
    // such a link would be left behind.
    if (!item.exists() || !item.isWritable())
        return;
    if (item.isDir()) {
        QFileInfoList folders;
        QFileInfoList others;
        const QFileInfoList children = QDir(item.absoluteFilePath())
                                           .entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                                              | QDir::System,
                                                          QDir::Name);
        // isDir answers for a link's target, so a link to a folder is put with the files and
        // removed like one.
        for (const QFileInfo& child : children)
            (child.isDir() && !child.isSymLink() ? folders : others) << child;
        for (const QFileInfo& folder : folders)
            DeleteRecursive(folder.absoluteFilePath());
        for (const QFileInfo& other : others) {
            if (other.isSymLink() || other.isWritable())
                QFile::remove(other.absoluteFilePath());
        }
        QDir().rmdir(item.absoluteFilePath());
        return;
    }
    QFile::remove(item.absoluteFilePath());
}

QString GetTemporaryFolder()
{
    // Made private to this user (0700) with a unique name.
    QTemporaryDir folder(QDir(QDir::tempPath()).filePath(QStringLiteral("kvup-XXXXXX")));
    // Otherwise the folder would vanish with this local object. From here on the caller has to
    // remove it.
    folder.setAutoRemove(false);
    return folder.isValid() ? folder.path() : QString();
}

// Gives lower-case hexadecimal, or an empty text when the path is empty, is no regular file or
// cannot be read. An empty file still has a digest, which tells it from a failure.
QString HashOfFile(const QString& path)
{
    if (path.isEmpty())
        return QString();
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash digest(QCryptographicHash::Md5);
    // Reads at most 1,000,000 bytes at a time, so memory use does not grow with the file:
    // 2,500,000 bytes take three reads.
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(1000000);
        // A failed read may never bring the file to its end, so it leaves the loop here without a
        // digest.
        if (chunk.isEmpty() && file.error() != QFileDevice::NoError)
            return QString();
        digest.addData(chunk);
    }
    return QString::fromLatin1(digest.result().toHex());
}

bool VerifySignature(const QByteArray& data, const QByteArray& signature, const QString& publicKeyHex)
{
    // An empty, malformed or non-RSA key never lets a packet through.
    const QByteArray der = QByteArray::fromHex(publicKeyHex.trimmed().toLatin1());
    if (der.isEmpty() || signature.isEmpty())
        return false;
    // d2i_PUBKEY moves the pointer it is given past the bytes it has read, so it gets one of its
    // own.
    const auto* cursor = reinterpret_cast<const unsigned char*>(der.constData());
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(d2i_PUBKEY(nullptr, &cursor, der.size()), &EVP_PKEY_free);
    if (!key || EVP_PKEY_base_id(key.get()) != EVP_PKEY_RSA)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Filled in by EVP_DigestVerifyInit and owned by the digest context, so it is not freed here.
    // The padding can be set only after that call.
    EVP_PKEY_CTX* keyContext = nullptr;
    if (!context || EVP_DigestVerifyInit(context.get(), &keyContext, EVP_sha256(), nullptr, key.get()) != 1)
        return false;
    if (EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PADDING) != 1)
        return false;
    // Only 1 means a match. A mismatch gives 0 and an error may give a negative number, which a
    // plain truth test would take for success.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            signature.size(), reinterpret_cast<const unsigned char*>(data.constData()),
                            data.size())
        == 1;
}

} // namespace Kvup
