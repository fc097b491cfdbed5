#include "posting/DayBookFolder.h"

#include "core/FixedText.h"
#include "posting/JSONFields.h"

#include <QDir>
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
        if (file.startsWith(u'.') || !file.endsWith(kSuffix, Qt::CaseInsensitive)
            || file.compare(QStringLiteral("skel.json"), Qt::CaseInsensitive) == 0)
            continue;
        names.append(file.left(file.size() - kSuffix.size()));
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
}

bool DayBookFolder::ValidName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QStringLiteral(".."));
}

QString DayBookFolder::FilePath(const QString& folder, const QString& name)
{
    if (!ValidName(name))
        return QString();
    return QDir(folder).absoluteFilePath(name + kSuffix);
}

QString DayBookFolder::InvalidNameMessage(const QString& name)
{
    return QStringLiteral("Invalid daybook definition name: ") + name;
}

void DayBookFolder::ReadBody(const nlohmann::ordered_json* body, QString& VATBasis, QVector<struct_postto>& Posting)
{
    Posting.clear();
    if (const auto* basis = JSONFields::Child(body, "VATBasis"))
        VATBasis = JSONFields::Text(*basis);
    const auto* postTo = JSONFields::Child(body, "PostTo");
    if (!postTo || !postTo->is_array())
        return;
    for (const auto& element : *postTo) {
        struct_postto entry;
        if (const auto* id = JSONFields::Child(&element, "AccountID"))
            entry.acctid = FixedText(JSONFields::Text(*id), AccountIDBytes);
        if (const auto* share = JSONFields::Child(&element, "Percentage"))
            entry.percentage = JSONFields::Number(*share) / 100.0;
        Posting.append(entry);
    }
}
