/*
 * Writes and reads the small JSON files that the posting tests feed to the loaders. One writer
 * wraps a parsed body in a valid envelope, the other pastes raw PostTo text into one, and the
 * readers give a file back as bytes or as JSON. Failure to open a file is not reported here: the
 * writers leave it unwritten and the byte reader gives an empty array.
 */
#pragma once

#include "core/JSONIn.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <nlohmann/json.hpp>

// Control files for tests: a body wrapped in an envelope that passes the origin test.
inline QString WriteControlFile(const QString& path, const nlohmann::ordered_json& body,
                                const QString& copyright = JSONIn::CopyrightNotice(2024))
{
    // The ordered type keeps keys in the order they are added, so the file has a known key order.
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
    root["FileInfo"] = {{"FileName", QDir(path).dirName().toStdString()},
                        {"FileType", "Test File"},
                        {"FileAuthor", "Tester"},
                        {"FileDate", "2024-01-02"},
                        {"Copyright", copyright.toStdString()}};
    root["Body"] = body;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray::fromStdString(root.dump(2)));
    // The file closes as the function returns, so a caller can pass the result straight to InFile
    // and find the content on disk.
    return path;
}

// A definition written as a user or another program wrote it: the shares' numbers as text.
inline void WriteRawDefinition(const QString& folder, const QString& file, const QByteArray& postTo)
{
    QFile out(QDir(folder).filePath(file));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    // postTo goes in unparsed, so it can hold forms the other writer would not produce, such as
    // "60" in quotes.
    out.write("{\"FileInfo\": {\"FileName\": \"" + QFileInfo(file).completeBaseName().toUtf8()
              + "\", \"FileType\": \"Daybook Control File\", \"FileAuthor\": \"Tester\", "
                "\"FileDate\": \"2024-01-02\", \"Copyright\": \"" + JSONIn::CopyrightNotice(2024).toUtf8()
              + "\"}, \"Body\": {\"VATBasis\": \"STANDARD\", \"PostTo\": " + postTo + "}}");
}

inline QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline nlohmann::ordered_json FileJSON(const QString& path)
{
    // The bytes need a name because the parser is given pointers into them. With exceptions off,
    // bad or empty input gives a discarded value instead of a throw.
    const QByteArray bytes = FileBytes(path);
    return nlohmann::ordered_json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
}
