#pragma once

#include <QDate>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// Small readers and writers of control-file members, shared by the posting rules'
// control files. A missing member is told apart from an empty one.
class JSONFields
{
public:
    using Node = nlohmann::ordered_json;

    // The member of an object, or nullptr when the node is no object or lacks it.
    static const Node* Child(const Node* node, const char* name);
    // A member's text; numbers and other values give their JSON text, null gives "".
    static QString Text(const Node& node);
    // A finite number, or numeric text; none for any other value.
    static std::optional<double> NumberValue(const Node& node);
    // A whole number from lowest to highest; none for anything else.
    static std::optional<qint64> WholeNumberIn(const Node& node, qint64 lowest, qint64 highest);
    // Shows the message of a control file's damaged value, once per file and message in a run.
    static void ReportDamage(const QString& path, const QString& message);
    // A whole number is written as a JSON integer, any other as a JSON number.
    static Node NumberNode(double value);
    // The "FileInfo" member of a control file being saved, dated fileDate.
    static Node FileInfo(const QString& fileName, const QString& fileType, const QString& fileAuthor,
                         const QDate& fileDate, const QString& copyright);
    // Writes the formatted text of root over the file at once, or leaves the old
    // file as it was; a failure is shown with the file's name.
    static bool WriteFile(const QString& path, const Node& root);
};
