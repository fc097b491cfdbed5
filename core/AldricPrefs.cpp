#include "core/AldricPrefs.h"

#include "core/JSONIn.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
#include <limits>

namespace {

std::string Key(const QString& text)
{
    return text.toStdString();
}

} // namespace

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
    intStruct[Key(AppName)] = nlohmann::ordered_json::object();

    const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                               .filePath(AppName);
    // The folder is the owner's alone (the preferences may hold a database password).
    if (!QFileInfo(folder).isDir() && QDir().mkpath(folder))
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    intFile = QDir(folder).filePath(AppName + QStringLiteral(".prefs"));
    if (QFile::exists(intFile))
        GetData();
}

void AldricPrefs::GetData()
{
    QFile file(intFile);
    nlohmann::ordered_json parsed;
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray text = file.readAll();
        parsed = JSONIn::Parse(text);
    }
    // A file that is not a JSON object counts as no preferences at all.
    if (!parsed.is_object())
        parsed = nlohmann::ordered_json::object();
    intStruct = std::move(parsed);
    EnsureAppObject();
}

void AldricPrefs::SaveData()
{
    QDir().mkpath(QFileInfo(intFile).absolutePath());
    const std::string text = intStruct.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    // Written whole or not at all, so a failed save never leaves half a file.
    QSaveFile file(intFile);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // Readable by the owner only: the preferences may hold a database password.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(text.data(), static_cast<qint64>(text.size()));
    file.commit();
}

void AldricPrefs::EnsureAppObject()
{
    auto app = intStruct.find(Key(AppName));
    if (app == intStruct.end() || !app->is_object())
        intStruct[Key(AppName)] = nlohmann::ordered_json::object();
}

const nlohmann::ordered_json* AldricPrefs::Item(const QString& header, const QString& item) const
{
    auto app = intStruct.find(Key(AppName));
    if (app == intStruct.end() || !app->is_object())
        return nullptr;
    auto head = app->find(Key(header));
    if (head == app->end() || !head->is_object())
        return nullptr;
    auto it = head->find(Key(item));
    return it == head->end() ? nullptr : &*it;
}

nlohmann::ordered_json& AldricPrefs::Slot(const QString& header, const QString& item)
{
    EnsureAppObject();
    nlohmann::ordered_json& app = intStruct[Key(AppName)];
    nlohmann::ordered_json& head = app[Key(header)];   // appended at the end when new
    if (!head.is_object())
        head = nlohmann::ordered_json::object();
    return head[Key(item)];                            // an existing item keeps its place
}

QString AldricPrefs::StringValue(const QString& header, const QString& item, const QString& defaultValue) const
{
    const auto* v = Item(header, item);
    return v && v->is_string() ? QString::fromStdString(v->get<std::string>()) : defaultValue;
}

void AldricPrefs::SetStringValue(const QString& header, const QString& item, const QString& value)
{
    Slot(header, item) = Key(value);
}

qint64 AldricPrefs::IntegerValue(const QString& header, const QString& item, qint64 defaultValue) const
{
    const auto* v = Item(header, item);
    if (!v || !v->is_number())
        return defaultValue;
    if (v->is_number_float()) {
        // A hand-edited fraction is cut to a whole number; one beyond the range counts as missing.
        const double d = v->get<double>();
        if (!(d > -9.2e18 && d < 9.2e18))
            return defaultValue;
        return static_cast<qint64>(d);
    }
    // A whole number beyond the signed range would wrap round: it counts as missing.
    if (v->is_number_unsigned() && v->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
        return defaultValue;
    return v->get<qint64>();
}

void AldricPrefs::SetIntegerValue(const QString& header, const QString& item, qint64 value)
{
    Slot(header, item) = value;
}

double AldricPrefs::DoubleValue(const QString& header, const QString& item, double defaultValue) const
{
    const auto* v = Item(header, item);
    return v && v->is_number() ? v->get<double>() : defaultValue;
}

void AldricPrefs::SetDoubleValue(const QString& header, const QString& item, double value)
{
    Slot(header, item) = value;
}

bool AldricPrefs::BooleanValue(const QString& header, const QString& item, bool defaultValue) const
{
    const auto* v = Item(header, item);
    return v && v->is_boolean() ? v->get<bool>() : defaultValue;
}

void AldricPrefs::SetBooleanValue(const QString& header, const QString& item, bool value)
{
    Slot(header, item) = value;
}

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
    app->erase(Key(header));
}
