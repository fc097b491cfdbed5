#pragma once

#include "posting/struct_postto.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <nlohmann/json.hpp>

// The folders of daybook definitions: which files are definitions, their names,
// and the file that a name stands for. A name never leaves its folder.
class DayBookFolder
{
public:
    static constexpr int AccountIDBytes = 150;

    // Names of the definitions in a folder: files ending ".json" in any letter case,
    // without "skel.json" and dot-files, sorted by name, the suffix removed.
    static QStringList Names(const QString& folder);
    // Whether a file of the folder is a definition that Names lists.
    static bool Listed(const QString& file);
    // False for an empty name and one with a path separator, a colon, a control character or "..".
    static bool ValidName(const QString& name);
    // The definition's file, or "" when the name is refused.
    static QString FilePath(const QString& folder, const QString& name);
    // The file a definition is saved as: a child of the folder that Names will list, or "".
    static QString SavePath(const QString& folder, const QString& name);
    static QString InvalidNameMessage(const QString& name);

    // A value of a definition with the wrong type: the share's row (-1 for the definition's own
    // members), its key and the message that names the file, the key and the value.
    struct Damage
    {
        qsizetype row = -1;
        QString key;
        QString message;
    };

    // Reads the "Body" of the definition at path into the reader's members. A value of the wrong
    // type is never read as 0 or as text: it is left out and returned, in the file's order.
    static QVector<Damage> ReadBody(const QString& path, const nlohmann::ordered_json* body, QString& VATBasis,
                                    QVector<struct_postto>& Posting);
};
