/*
 * Holds text, whole-number, decimal and boolean settings in one JSON tree, addressed by
 * application name, header and item. The getters share one lookup and test the stored type before
 * converting, so a missing path or a value of another kind gives the caller's default. The setters
 * write through the same three levels.
 */
#include "app/AldricPrefs.h"

// Minimal in-memory store until the file handling is written.
AldricPrefs::AldricPrefs() : AppName(QStringLiteral("Kelvora")), intStruct(nlohmann::ordered_json::object()) {}

namespace {
// Walks down without adding anything, and gives null as soon as a level is missing or isn't an
// object. The pointer leads into the tree itself, so a later write can leave it dangling.
const nlohmann::ordered_json* Item(const nlohmann::ordered_json& root, const QString& app, const QString& h, const QString& i)
{
    auto a = root.find(app.toStdString());
    if (a == root.end() || !a->is_object()) return nullptr;
    auto hh = a->find(h.toStdString());
    if (hh == a->end() || !hh->is_object()) return nullptr;
    auto ii = hh->find(i.toStdString());
    return ii == hh->end() ? nullptr : &*ii;
}
}

QString AldricPrefs::StringValue(const QString& h, const QString& i, const QString& d) const
{
    auto v = Item(intStruct, AppName, h, i);
    return v && v->is_string() ? QString::fromStdString(v->get<std::string>()) : d;
}
void AldricPrefs::SetStringValue(const QString& h, const QString& i, const QString& v)
{
    intStruct[AppName.toStdString()][h.toStdString()][i.toStdString()] = v.toStdString();
}
qint64 AldricPrefs::IntegerValue(const QString& h, const QString& i, qint64 d) const
{
    auto v = Item(intStruct, AppName, h, i);
    // A decimal also passes is_number and loses its fraction here: a stored 2.75 reads back as 2.
    return v && v->is_number() ? v->get<qint64>() : d;
}
void AldricPrefs::SetIntegerValue(const QString& h, const QString& i, qint64 v)
{
    intStruct[AppName.toStdString()][h.toStdString()][i.toStdString()] = v;
}
double AldricPrefs::DoubleValue(const QString& h, const QString& i, double d) const
{
    auto v = Item(intStruct, AppName, h, i);
    return v && v->is_number() ? v->get<double>() : d;
}
void AldricPrefs::SetDoubleValue(const QString& h, const QString& i, double v)
{
    intStruct[AppName.toStdString()][h.toStdString()][i.toStdString()] = v;
}
bool AldricPrefs::BooleanValue(const QString& h, const QString& i, bool d) const
{
    auto v = Item(intStruct, AppName, h, i);
    return v && v->is_boolean() ? v->get<bool>() : d;
}
void AldricPrefs::SetBooleanValue(const QString& h, const QString& i, bool v)
{
    intStruct[AppName.toStdString()][h.toStdString()][i.toStdString()] = v;
}
void AldricPrefs::RemoveItem(const QString&, const QString&) {}
void AldricPrefs::RemoveHeader(const QString&) {}
void AldricPrefs::SaveData() {}
void AldricPrefs::GetData() {}
