#include "posting/DayBookFolder.h"

#include "core/FixedText.h"
#include "core/JSONIn.h"
#include "core/PlainFile.h"
#include "core/ShownText.h"
#include "posting/JSONFields.h"
#include "posting/VATSplit.h"
#include "posting/WrittenPercentages.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {
const QString kSuffix = QStringLiteral(".json");

// Characters that show no mark of their own at the end of a name: blanks and separators of
// every kind, controls, format characters (byte order mark, zero-width and direction marks)
// and the other characters that are ignored when text is shown.
bool Invisible(char32_t c)
{
    if (QChar::isSpace(c))
        return true;
    switch (QChar::category(c)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
        return true;
    default:
        break;
    }
    return c == 0x034F || c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5 || (c >= 0x180B && c <= 0x180F)
           || c == 0x2800 || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFFA0
           || (c >= 0xE0000 && c <= 0xE0FFF);
}

// The code point that starts at i, and its length in UTF-16 units.
char32_t PointAt(const QString& text, qsizetype i, int& units)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    }
    units = 1;
    return c.unicode();
}

// The code point that ends just before end, and its length in UTF-16 units.
char32_t PointBefore(const QString& text, qsizetype end, int& units)
{
    const QChar c = text.at(end - 1);
    if (c.isLowSurrogate() && end >= 2 && text.at(end - 2).isHighSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(text.at(end - 2), c);
    }
    units = 1;
    return c.unicode();
}

// The seed that start-up copies into each folder, and dot-files, are no definitions.
bool Reserved(const QString& name)
{
    return name.startsWith(u'.') || name.compare(QStringLiteral("skel"), Qt::CaseInsensitive) == 0;
}

QString Joined(const QString& folder, const QString& file)
{
    // Joined as text: no path parser gets to give the name a meaning of its own.
    const QString base = QFileInfo(folder).absoluteFilePath();
    return base + (base.endsWith(u'/') ? QString() : QStringLiteral("/")) + file;
}

} // namespace

QVector<DayBookFolder::Definition> DayBookFolder::Definitions(const QString& folder)
{
    QVector<Definition> definitions;
    if (folder.isEmpty())
        return definitions;
    const QDir dir(folder);
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& file : files) {
        if (Listed(file))
            definitions.append({file.left(file.size() - kSuffix.size()), Joined(folder, file)});
    }
    std::sort(definitions.begin(), definitions.end(), [](const Definition& a, const Definition& b) {
        const int folded = a.Name.compare(b.Name, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a.Name < b.Name;
    });
    return definitions;
}

QStringList DayBookFolder::Names(const QString& folder)
{
    QStringList names;
    for (const Definition& definition : Definitions(folder))
        names.append(definition.Name);
    return names;
}

bool DayBookFolder::Listed(const QString& file)
{
    // A name that reading would refuse is not offered either.
    if (!file.endsWith(kSuffix, Qt::CaseInsensitive))
        return false;
    const QString name = file.left(file.size() - kSuffix.size());
    return ValidName(name) && !Reserved(name);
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

QString DayBookFolder::TrimName(const QString& typed)
{
    qsizetype start = 0;
    qsizetype end = typed.size();
    int units = 0;
    while (start < end && Invisible(PointAt(typed, start, units)))
        start += units;
    // A joiner its script needs at the name's end (after a virama) is part of the name, as it is
    // shown.
    while (end > start && Invisible(PointBefore(typed, end, units))
           && !ShownText::IsKeptJoiner(QStringView(typed).sliced(start, end - start), end - start - units))
        end -= units;
    return typed.mid(start, end - start);
}

QString DayBookFolder::FilePath(const QString& folder, const QString& name)
{
    // Only a name the daybooks offer is read or posted: never the seed, a dot-file or a path.
    if (!ValidName(name) || Reserved(name))
        return QString();
    for (const Definition& definition : Definitions(folder)) {
        if (definition.Name == name)
            return definition.Path;
    }
    return QString();
}

QString DayBookFolder::SavePath(const QString& folder, const QString& name)
{
    if (folder.isEmpty() || name != TrimName(name) || !ValidName(name) || Reserved(name))
        return QString();
    // A definition that is listed already is saved over its own file, whatever the case of its suffix.
    if (const QString listed = FilePath(folder, name); !listed.isEmpty())
        return listed;
    const QString file = name + kSuffix;
    // The new file must be one the folder's list shows, and a name the file system can hold.
    if (!Listed(file) || file.toUtf8().size() > 255)
        return QString();
    const QString path = Joined(folder, file);
    const QFileInfo made(path);
    if (made.absoluteDir() != QDir(QFileInfo(folder).absoluteFilePath()) || made.fileName() != file)
        return QString();
    return path;
}

QString DayBookFolder::InvalidNameMessage(const QString& name)
{
    return QStringLiteral("Invalid daybook definition name: ") + ShownText::Name(name);
}

QString DayBookFolder::UnknownNameMessage(const QString& name)
{
    return QStringLiteral("There is no daybook definition named ") + ShownText::Name(name) + QStringLiteral(".");
}

QString DayBookFolder::RefusalMessage(const QString& folder, const QString& name)
{
    if (!ValidName(name) || Reserved(name))
        return InvalidNameMessage(name);
    // Only plain files are definitions: a folder or a named pipe under the name is named for what
    // it is, as every control file names it, never taken for a name the folder lacks.
    if (!folder.isEmpty()) {
        const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden
                                                           | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& entry : entries) {
            if (!Listed(entry) || entry.left(entry.size() - kSuffix.size()) != name)
                continue;
            const QString path = Joined(folder, entry);
            const PlainFile::Kind kind = PlainFile::KindAt(path);
            if (kind != PlainFile::Kind::Plain && kind != PlainFile::Kind::Absent)
                return JSONIn::CannotOpenMessage(path, kind);
        }
    }
    return UnknownNameMessage(name);
}

QVector<DayBookFolder::Damage> DayBookFolder::ReadBody(const QString& path, const QByteArray& fileText,
                                                       const nlohmann::ordered_json* body, QString& VATBasis,
                                                       QVector<struct_postto>& Posting)
{
    QVector<Damage> damage;
    // Every number told as the file writes it, all found in one reading of the file.
    const JSONIn::WrittenValues values(path, fileText);
    using Pointer = nlohmann::ordered_json::json_pointer;
    const Pointer shares("/Body/PostTo");
    const auto told = [&](qsizetype row, const QString& key, const Pointer& at, const QString& shown,
                          const nlohmann::ordered_json& value, const char* what) {
        damage.append({row, key, values.WrongValueMessage(at, shown, value, QLatin1String(what))});
    };
    const auto damaged = [&](qsizetype row, const char* key, const nlohmann::ordered_json& value, const char* what) {
        const Pointer at = row < 0 ? Pointer("/Body") / key : shares / std::size_t(row) / key;
        told(row, QLatin1String(key), at, QLatin1String(key), value, what);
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
    const std::map<qsizetype, WrittenPercentages::Written> written = WrittenPercentages::Of(fileText, "PostTo");
    for (const auto& element : *postTo) {
        const qsizetype row = Posting.size();
        struct_postto entry;
        if (!element.is_object()) {
            told(row, QStringLiteral("PostTo"), shares / std::size_t(row), QStringLiteral("PostTo"), element,
                 "a list of shares");
            Posting.append(entry);
            continue;
        }
        // A share without its account or its percentage would post to no account, or nothing.
        if (const auto* id = JSONFields::Child(&element, "AccountID")) {
            if (id->is_string())
                entry.acctid = FixedText(JSONFields::Text(*id), AccountIDBytes);
            else
                damaged(row, "AccountID", *id, "a text");
        } else {
            told(row, QStringLiteral("AccountID"), shares / std::size_t(row), QStringLiteral("PostTo"), element,
                 "a share with an AccountID");
        }
        if (const auto* share = JSONFields::Child(&element, "Percentage")) {
            // Judged on its text, a number or a numeric text alike: one that no double holds
            // (1e400) is out of range as its digits say, never unreadable.
            qint64 units = 0;
            const VATSplit::ShareText read = WrittenPercentages::Read(written, row, units);
            if (read == VATSplit::ShareText::Kept)
                entry.percentage = double(units) / double(VATSplit::WholeShareUnits);
            else if (read == VATSplit::ShareText::NotANumber)
                damaged(row, "Percentage", *share, "a number");
            else
                damage.append({row, QStringLiteral("Percentage"), WrittenPercentages::Refused(path, written, row, read)});
            // Shown in the editor as read, until it is typed again.
            const std::optional<double> percent = JSONFields::NumberValue(*share);
            if (read != VATSplit::ShareText::Kept && percent)
                entry.percentage = *percent / 100.0;
        } else {
            told(row, QStringLiteral("Percentage"), shares / std::size_t(row), QStringLiteral("PostTo"), element,
                 "a share with a Percentage");
        }
        Posting.append(entry);
    }
    return damage;
}
