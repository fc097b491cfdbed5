#include "posting/JSONFields.h"

#include "core/KVUtils.h"

#include <QFileInfo>
#include <QSaveFile>
#include <cmath>

const JSONFields::Node* JSONFields::Child(const Node* node, const char* name)
{
    if (!node || !node->is_object())
        return nullptr;
    const auto it = node->find(name);
    return it == node->end() ? nullptr : &*it;
}

QString JSONFields::Text(const Node& node)
{
    if (node.is_string())
        return QString::fromStdString(node.get<std::string>());
    if (node.is_null())
        return QString();
    return QString::fromStdString(node.dump());
}

double JSONFields::Number(const Node& node)
{
    if (node.is_number())
        return node.get<double>();
    if (node.is_string())
        return QString::fromStdString(node.get<std::string>()).trimmed().toDouble();
    return 0.0;
}

qint64 JSONFields::Integer(const Node& node)
{
    if (node.is_number_integer())
        return node.get<qint64>();
    const double value = Number(node);
    return std::isfinite(value) ? static_cast<qint64>(std::llround(value)) : 0;
}

JSONFields::Node JSONFields::NumberNode(double value)
{
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return Node(static_cast<qint64>(value));
    return Node(value);
}

bool JSONFields::WriteFile(const QString& path, const Node& root)
{
    const QByteArray text = QByteArray::fromStdString(root.dump(2)) + '\n';
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit())
        return true;
    KVUtils::MsgBox(QStringLiteral("Unable to write JSON File.\n\nFile: ") + QFileInfo(path).absoluteFilePath());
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
