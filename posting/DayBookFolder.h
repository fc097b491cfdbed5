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

    // One definition of a folder: the name the daybooks offer and the file it is read from.
    struct Definition
    {
        QString Name;
        QString Path;
    };

    // The one list of a folder's definitions, which every page and pop-up shows: files
    // ending ".json" in any letter case, without the seed "skel.json" and dot-files,
    // sorted by name, each name without its suffix.
    static QVector<Definition> Definitions(const QString& folder);
    // The names of Definitions, in its order.
    static QStringList Names(const QString& folder);
    // Whether a file of the folder is a definition that Names lists: its name is one that
    // FilePath takes.
    static bool Listed(const QString& file);
    // False for an empty name and one with a path separator, a colon, a control character or "..".
    static bool ValidName(const QString& name);
    // A typed name without the blanks and invisible characters at either end; a joiner its
    // script needs at the end (after a virama) is part of the name and stays.
    static QString TrimName(const QString& typed);
    // The file of a definition that the folder lists by this very name, or "".
    static QString FilePath(const QString& folder, const QString& name);
    // The file a definition is saved as: a child of the folder that Names will list
    // under this name, or "" for a name that is refused (untrimmed ones included).
    static QString SavePath(const QString& folder, const QString& name);
    static QString InvalidNameMessage(const QString& name);
    // "There is no daybook definition …" for a good name the folder does not list.
    static QString UnknownNameMessage(const QString& name);
    // Why FilePath refused the name: one of the two messages above, or, when what stands under
    // the name in the folder is no plain file (a folder, a named pipe), the message that names it.
    static QString RefusalMessage(const QString& folder, const QString& name);

    // A value of a definition with the wrong type: the share's row (-1 for the definition's own
    // members), its key and the message that names the file, the key and the value.
    struct Damage
    {
        qsizetype row = -1;
        QString key;
        QString message;
    };

    // Reads the "Body" of the definition at path, whose text is fileText, into the reader's
    // members. A value of the wrong type is never read as 0 or as text: it is left out and
    // returned, in the file's order. A share is judged as written: more than six decimals, or
    // beyond 10,000 % either way, is damage too, and so is a share without its account or its
    // percentage.
    static QVector<Damage> ReadBody(const QString& path, const QByteArray& fileText, const nlohmann::ordered_json* body,
                                    QString& VATBasis, QVector<struct_postto>& Posting);
};
