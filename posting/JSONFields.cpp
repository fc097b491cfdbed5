/*
 * Turns single JSON values into Qt types and back, and writes a finished document to disk. Reading
 * usually starts with Child, whose result may be null and must be tested before Text or
 * NumberValue takes it by reference. WholeNumberIn builds on NumberValue, so both accept a number
 * or numeric text. For saving, FileInfo and NumberNode supply parts of the tree that WriteFile
 * then formats. No state is kept here.
 */
#include "posting/JSONFields.h"

#include "core/FileSave.h"
#include "core/JSONIn.h"
#include "core/KVUtils.h"
#include "core/ShownText.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <limits>

const JSONFields::Node* JSONFields::Child(const Node* node, const char* name)
{
    if (!node || !node->is_object())
        return nullptr;
    const auto it = node->find(name);
    // The pointer leads into the caller's own tree, so it must not be used after that tree is
    // changed or destroyed.
    return it == node->end() ? nullptr : &*it;
}

QString JSONFields::Text(const Node& node)
{
    if (node.is_string())
        return QString::fromStdString(node.get<std::string>());
    if (node.is_null())
        return QString();
    // A number 7 gives "7" and true gives "true", so a value of the wrong type can still be shown.
    return QString::fromStdString(node.dump());
}

std::optional<double> JSONFields::NumberValue(const Node& node)
{
    double value = 0;
    if (node.is_number()) {
        value = node.get<double>();
    } else if (node.is_string()) {
        const std::optional<double> written = JSONIn::NumberText(QString::fromStdString(node.get<std::string>()));
        if (!written)
            return std::nullopt;
        value = *written;
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint64> JSONFields::WholeNumberIn(const Node& node, qint64 lowest, qint64 highest)
{
    const std::optional<double> value = NumberValue(node);
    // With limits 1 to 12, "3" gives 3, while 2.5 and 13 give none. The range is tested before the
    // cast because converting a double that the integer type cannot hold is undefined.
    if (!value || *value != std::trunc(*value) || *value < double(lowest) || *value > double(highest))
        return std::nullopt;
    return static_cast<qint64>(*value);
}

void JSONFields::ReportDamage(const QString& path, const QString& message)
{
    JSONIn::ReportOnce(path, message);
}

JSONFields::Node JSONFields::NumberNode(double value)
{
    // Below 1e15 a whole double is exact and fits qint64, so 20.0 is written as 20 while 17.5
    // stays a double.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return Node(static_cast<qint64>(value));
    return Node(value);
}

bool JSONFields::WriteFile(const QString& path, const Node& root)
{
    const QByteArray text = QByteArray::fromStdString(root.dump(2)) + '\n';
    QString failed;
    if (FileSave::Write(path, text, std::nullopt, &failed))
        return true;
    // Ends the reason with a full stop, unless it is empty or already has one.
    QString reason = failed.trimmed();
    if (!reason.isEmpty() && !reason.endsWith(u'.'))
        reason += u'.';
    KVUtils::MsgBox(QStringLiteral("Unable to write JSON File. ") + reason + QStringLiteral("\n\nFile: ")
                    + ShownText::Visible(QFileInfo(path).absoluteFilePath()));
    return false;
}

JSONFields::Node JSONFields::FileInfo(const QString& fileName, const QString& fileType, const QString& fileAuthor,
                                      const QDate& fileDate, const QString& copyright)
{
    Node info = Node::object();
    info["FileName"] = fileName.toStdString();
    info["FileType"] = fileType.toStdString();
    info["FileAuthor"] = fileAuthor.toStdString();
    info["FileDate"] = fileDate.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    info["Copyright"] = copyright.toStdString();
    return info;
}
