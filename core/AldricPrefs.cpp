/*
 * Keeps the preferences as one JSON tree, intStruct, read on construction and changed in memory
 * until SaveData writes it out. The typed getters look values up through Item, which creates
 * nothing, while the setters go through Slot, which creates the missing levels. GetData also
 * settles whether saving is allowed: if an unreadable file cannot be moved aside, or something
 * other than a file stands in its place, mKeepFile is set and SaveData returns without writing.
 */
#include "core/AldricPrefs.h"

#include "core/FileSave.h"
#include "core/JSONIn.h"
#include "core/KVUtils.h"
#include "core/PlainFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <cmath>
#include <limits>

namespace {

// The JSON library holds names and texts as UTF-8, which is what toStdString gives.
std::string Key(const QString& text)
{
    return text.toStdString();
}

} // namespace

// Only the last part is tested, and at most one is dropped: "Ledger.EXE" gives "Ledger", but
// "Ledger.debug.exe" gives "Ledger.debug". A name without a dot is returned unchanged, even "exe"
// itself.
QString AldricPrefs::AppNameFrom(const QString& displayName)
{
    QStringList parts = displayName.split(u'.');
    if (parts.size() > 1) {
        const QString last = parts.constLast();
        if (last.compare(u"exe", Qt::CaseInsensitive) == 0 || last.compare(u"app", Qt::CaseInsensitive) == 0
            || last.compare(u"debug", Qt::CaseInsensitive) == 0)
            parts.removeLast();
    }
    return parts.join(u'.');
}

AldricPrefs::AldricPrefs()
    : AppName(AppNameFrom(QCoreApplication::applicationName()))
    , intStruct(nlohmann::ordered_json::object())
{
    // GetData returns early when there is no file to read, and the run then works on this empty
    // tree.
    intStruct[Key(AppName)] = nlohmann::ordered_json::object();

    intFile = DefaultFilePath();
    // Permissions are set only on a folder created here; one that already exists keeps its own.
    const QString folder = QFileInfo(intFile).path();
    // The folder is the owner's alone (the preferences may hold a database password).
    if (!QFileInfo(folder).isDir() && QDir().mkpath(folder))
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    GetData();
}

QString AldricPrefs::DefaultFilePath()
{
    // An application named "Ledger.exe" gets a path ending in "Ledger/Ledger.prefs".
    const QString appName = AppNameFrom(QCoreApplication::applicationName());
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(appName + u'/' + appName + QStringLiteral(".prefs"));
}

void AldricPrefs::GetData()
{
    PlainFile::Kind kind = PlainFile::Kind::Absent;
    const std::optional<QByteArray> text = PlainFile::Read(intFile, &kind);
    // An absent file is the normal first run: nothing is reported, the tree stays as it is and
    // saving remains allowed.
    if (kind != PlainFile::Kind::Plain) {
        mKeepFile = SomethingElseStandsThere(intFile, kind);
        return;
    }
    // A discarded value is not an object, so a plain file whose text could not be read ends in the
    // same branch as one with unusable contents.
    nlohmann::ordered_json parsed(nlohmann::ordered_json::value_t::discarded);
    if (text) {
        mReadText = *text;
        parsed = JSONIn::Parse(mReadText);
    }
    const auto app = parsed.is_object() ? parsed.find(Key(AppName)) : parsed.end();
    // A root object lacking the application's member is still readable, and EnsureAppObject adds
    // the member. If that member is a list or a number, the whole file counts as unreadable.
    const bool readable = parsed.is_object() && (app == parsed.end() || app->is_object());
    if (readable) {
        intStruct = std::move(parsed);
    } else {
        // The user's stored preferences are never written over: the file goes aside, whole.
        intStruct = nlohmann::ordered_json::object();
        mKeepFile = !KeepAside(intFile);
    }
    EnsureAppObject();
}

QString AldricPrefs::KeptAsideName(const QString& path)
{
    QString kept = path + QStringLiteral(".unreadable");
    // exists() follows links and answers false for a link whose target is gone, so isSymLink is
    // asked too; otherwise such a name would pass as free.
    for (int n = 2; QFileInfo::exists(kept) || QFileInfo(kept).isSymLink(); ++n)
        kept = path + QStringLiteral(".unreadable-") + QString::number(n);
    return kept;
}

bool AldricPrefs::KeepAside(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const QString kept = KeptAsideName(path);
    // QFile::rename does not overwrite, so a file that takes the chosen name in the meantime makes
    // the move fail rather than being lost.
    if (QFile::rename(path, kept)) {
        KVUtils::MsgBox(name + QStringLiteral(" could not be read. It was kept as ") + QFileInfo(kept).fileName()
                        + QStringLiteral(" beside the new preferences, which start empty.\n\nFile: ")
                        + QFileInfo(kept).absoluteFilePath());
        return true;
    }
    KVUtils::MsgBox(name + QStringLiteral(" could not be read. It is left as it was, and the preferences of this run are "
                                          "not saved.\n\nFile: ")
                    + QFileInfo(path).absoluteFilePath());
    return false;
}

bool AldricPrefs::SomethingElseStandsThere(const QString& path, PlainFile::Kind kind)
{
    if (kind == PlainFile::Kind::Plain || kind == PlainFile::Kind::Absent)
        return false;
    const QFileInfo info(path);
    JSONIn::ReportOnce(path, info.fileName() + QStringLiteral(" could not be read: it is ") + PlainFile::Described(kind)
                                 + QStringLiteral(", not a file. It is left as it was, and the preferences of this run "
                                                  "are not saved.\n\nFile: ")
                                 + info.absoluteFilePath());
    return true;
}

void AldricPrefs::Refused(const QString& header, const QString& item, const nlohmann::ordered_json& value,
                          const QString& what) const
{
    JSONIn::ReportOnce(intFile, JSONIn::WrongValueMessage(intFile, header + QLatin1Char('.') + item, value, what));
}

void AldricPrefs::SaveData()
{
    if (mKeepFile)
        return;
    QDir().mkpath(QFileInfo(intFile).absolutePath());
    // A value that no double holds is refused when read and stays in the file as written.
    const std::string text = JSONIn::Dump(intStruct, mReadText, 2);
    // Written whole or not at all, so a failed save never leaves half a file; readable by the
    // owner only: the preferences may hold a database password.
    QString failed;
    if (FileSave::Write(intFile, QByteArray::fromStdString(text), QFileDevice::ReadOwner | QFileDevice::WriteOwner,
                        &failed)) {
        mToldFailure.clear();
        return;
    }
    // A close saves more than once (the window's close, then the application's): the same
    // failure is said once.
    const QString message = FileSave::FailureMessage(intFile, failed);
    // The whole message is compared, so a failure with a different text is shown even straight
    // after another one.
    if (message != mToldFailure)
        KVUtils::MsgBox(message);
    mToldFailure = message;
}

// Relies on the root being an object, since operator[] with a key throws on a list or a number.
// GetData therefore replaces an unusable root before calling this.
void AldricPrefs::EnsureAppObject()
{
    auto app = intStruct.find(Key(AppName));
    if (app == intStruct.end() || !app->is_object())
        intStruct[Key(AppName)] = nlohmann::ordered_json::object();
}

// Null stands for a missing header, a missing item and a header that is not a group alike; the
// getters turn it into their default. The pointer leads into intStruct, so use it before the tree
// changes.
const nlohmann::ordered_json* AldricPrefs::Item(const QString& header, const QString& item) const
{
    auto app = intStruct.find(Key(AppName));
    if (app == intStruct.end() || !app->is_object())
        return nullptr;
    auto head = app->find(Key(header));
    if (head == app->end())
        return nullptr;
    if (!head->is_object()) {
        JSONIn::ReportOnce(intFile, JSONIn::WrongValueMessage(intFile, header, *head, QStringLiteral("a group of values")));
        return nullptr;
    }
    auto it = head->find(Key(item));
    return it == head->end() ? nullptr : &*it;
}

// Returns a null value for a new item, which the caller must assign at once. ordered_json stores
// members in a vector, so adding a member can invalidate references to its siblings; do not keep
// the result.
nlohmann::ordered_json& AldricPrefs::Slot(const QString& header, const QString& item)
{
    EnsureAppObject();
    nlohmann::ordered_json& app = intStruct[Key(AppName)];
    nlohmann::ordered_json& head = app[Key(header)];   // appended at the end when new
    // Covers a header just added, which starts as null, and one holding some other value, which is
    // replaced. Setting an item thus mends a header that Item refuses.
    if (!head.is_object())
        head = nlohmann::ordered_json::object();
    return head[Key(item)];                            // an existing item keeps its place
}

QString AldricPrefs::StringValue(const QString& header, const QString& item, const QString& defaultValue) const
{
    const auto* v = Item(header, item);
    if (!v)
        return defaultValue;
    // A stored JSON null is refused here like any other wrong type, not treated as missing; an
    // empty text is a valid value and is returned.
    if (!v->is_string()) {
        Refused(header, item, *v, QStringLiteral("a text"));
        return defaultValue;
    }
    return QString::fromStdString(v->get<std::string>());
}

void AldricPrefs::SetStringValue(const QString& header, const QString& item, const QString& value)
{
    Slot(header, item) = Key(value);
}

// Takes a value held as an integer or as a float without a fraction. 9223372036854775808, one more
// than a qint64 can hold, is held as unsigned and refused.
qint64 AldricPrefs::IntegerValue(const QString& header, const QString& item, qint64 defaultValue) const
{
    const auto* v = Item(header, item);
    if (!v)
        return defaultValue;
    // A fraction is never cut to a whole number, and one beyond the signed range would wrap round.
    const bool whole = v->is_number_integer()
                       && !(v->is_number_unsigned() && v->get<quint64>() > quint64(std::numeric_limits<qint64>::max()));
    // 3.0 is accepted as 3, while 3.5 differs from its floor and is refused. The limits lie just
    // inside the qint64 range, so the cast below cannot overflow, and NaN fails the comparisons.
    const bool wholeFloat = v->is_number_float() && v->get<double>() > -9.2e18 && v->get<double>() < 9.2e18
                            && v->get<double>() == std::floor(v->get<double>());
    if (!whole && !wholeFloat) {
        Refused(header, item, *v, QStringLiteral("a whole number"));
        return defaultValue;
    }
    return whole ? v->get<qint64>() : static_cast<qint64>(v->get<double>());
}

void AldricPrefs::SetIntegerValue(const QString& header, const QString& item, qint64 value)
{
    Slot(header, item) = value;
}

double AldricPrefs::DoubleValue(const QString& header, const QString& item, double defaultValue) const
{
    const auto* v = Item(header, item);
    if (!v)
        return defaultValue;
    // Whole numbers pass too and are converted, so one beyond 2^53 may come back rounded. Infinity
    // and NaN are refused.
    if (!v->is_number() || !std::isfinite(v->get<double>())) {
        Refused(header, item, *v, QStringLiteral("a number"));
        return defaultValue;
    }
    return v->get<double>();
}

void AldricPrefs::SetDoubleValue(const QString& header, const QString& item, double value)
{
    Slot(header, item) = value;
}

bool AldricPrefs::BooleanValue(const QString& header, const QString& item, bool defaultValue) const
{
    const auto* v = Item(header, item);
    if (!v)
        return defaultValue;
    // Nothing is converted: 1, 0 and the text "true" are all refused.
    if (!v->is_boolean()) {
        Refused(header, item, *v, QStringLiteral("true or false"));
        return defaultValue;
    }
    return v->get<bool>();
}

void AldricPrefs::SetBooleanValue(const QString& header, const QString& item, bool value)
{
    Slot(header, item) = value;
}

// Looks up with find instead of Slot, so removing what is not there creates nothing. A header that
// loses its last item stays as an empty group.
void AldricPrefs::RemoveItem(const QString& header, const QString& item)
{
    auto app = intStruct.find(Key(AppName));
    if (app == intStruct.end() || !app->is_object())
        return;
    auto head = app->find(Key(header));
    if (head == app->end() || !head->is_object())
        return;
    head->erase(Key(item));
}

void AldricPrefs::RemoveHeader(const QString& header)
{
    auto app = intStruct.find(Key(AppName));
    if (app == intStruct.end() || !app->is_object())
        return;
    // Erases the header whatever it holds, including a value that is not a group, which RemoveItem
    // leaves alone. A header that is absent changes nothing.
    app->erase(Key(header));
}
