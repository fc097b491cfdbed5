#pragma once

#include <QByteArray>
#include <QString>
#include <map>

// The shares of a daybook definition as they are written in its file. A JSON number is held
// as a double once read, which cannot tell 50.0000004 written with seven decimals from a
// neighbour of six, nor show 1e308 as it was written; the file's own text can.
class WrittenShares
{
public:
    struct Share
    {
        QString text;    // the number's digits, or the text inside the quotes
        QString shown;   // as written in the file: a text in its quotes
    };
    // The "Percentage" of each element of the definition's "Body" / "PostTo", by the element's
    // place; a member written twice counts as the reader takes it, the last. Empty for a text
    // that is no JSON.
    static std::map<qsizetype, Share> Of(const QByteArray& fileText);
};
