#include "posting/DayBookFolder.h"

#include "core/FixedText.h"
#include "core/JSONIn.h"
#include "posting/JSONFields.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {
const QString kSuffix = QStringLiteral(".json");
}

QStringList DayBookFolder::Names(const QString& folder)
{
    QStringList names;
    const QDir dir(folder);
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& file : files) {
        if (!Listed(file))
            continue;
        names.append(file.left(file.size() - kSuffix.size()));
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
}

bool DayBookFolder::Listed(const QString& file)
{
    return !file.startsWith(u'.') && file.endsWith(kSuffix, Qt::CaseInsensitive)
           && file.compare(QStringLiteral("skel.json"), Qt::CaseInsensitive) != 0;
}

bool DayBookFolder::ValidName(const QString& name)
{
    if (name.isEmpty() || name.contains(QStringLiteral("..")))
        return false;
    // No separator, no NUL or other control character that would end or bend the name, and
    // no colon, which Qt reads as the start of a resource path and macOS as a separator.
    return std::none_of(name.cbegin(), name.cend(), [](QChar c) {
        return c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7F;
    });
}

QString DayBookFolder::FilePath(const QString& folder, const QString& name)
{
    if (!ValidName(name) || folder.isEmpty())
        return QString();
    // Joined as text: no path parser gets to give the name a meaning of its own.
    const QString base = QFileInfo(folder).absoluteFilePath();
    return base + (base.endsWith(u'/') ? QString() : QStringLiteral("/")) + name + kSuffix;
}

QString DayBookFolder::SavePath(const QString& folder, const QString& name)
{
    const QString path = FilePath(folder, name);
    const QString file = name + kSuffix;
    // The new file must be one the folder's list shows, and a name the file system can hold.
    if (path.isEmpty() || !Listed(file) || file.toUtf8().size() > 255)
        return QString();
    const QFileInfo made(path);
    if (made.absoluteDir() != QDir(QFileInfo(folder).absoluteFilePath()) || made.fileName() != file)
        return QString();
    return path;
}

QString DayBookFolder::InvalidNameMessage(const QString& name)
{
    return QStringLiteral("Invalid daybook definition name: ") + name;
}

QVector<DayBookFolder::Damage> DayBookFolder::ReadBody(const QString& path, const nlohmann::ordered_json* body,
                                                       QString& VATBasis, QVector<struct_postto>& Posting)
{
    QVector<Damage> damage;
    const auto damaged = [&](qsizetype row, const char* key, const nlohmann::ordered_json& value, const char* what) {
        damage.append({row, QLatin1String(key),
                       JSONIn::WrongValueMessage(path, QLatin1String(key), value, QLatin1String(what))});
    };
    Posting.clear();
    if (const auto* basis = JSONFields::Child(body, "VATBasis")) {
        if (basis->is_string() || basis->is_null())
            VATBasis = JSONFields::Text(*basis);
        else
            damaged(-1, "VATBasis", *basis, "a text");
    }
    const auto* postTo = JSONFields::Child(body, "PostTo");
    if (postTo && !postTo->is_array())
        damaged(-1, "PostTo", *postTo, "a list");
    if (!postTo || !postTo->is_array())
        return damage;
    for (const auto& element : *postTo) {
        const qsizetype row = Posting.size();
        struct_postto entry;
        if (!element.is_object())
            damaged(row, "PostTo", element, "a list of shares");
        if (const auto* id = JSONFields::Child(&element, "AccountID")) {
            if (id->is_string())
                entry.acctid = FixedText(JSONFields::Text(*id), AccountIDBytes);
            else
                damaged(row, "AccountID", *id, "a text");
        }
        if (const auto* share = JSONFields::Child(&element, "Percentage")) {
            if (const std::optional<double> percent = JSONFields::NumberValue(*share))
                entry.percentage = *percent / 100.0;
            else
                damaged(row, "Percentage", *share, "a number");
        }
        Posting.append(entry);
    }
    return damage;
}
