#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The shares of a daybook definition judged as they are written in its file. A JSON
// number is held as a double once read, which cannot tell 50.0000004 written with seven
// decimals from a neighbour of six; the file's own text can.
class ShareDecimals
{
public:
    // The "Percentage" texts of the definition's "Body" / "PostTo" that have more than six
    // decimals, in their order; a member written twice counts as the reader takes it, the last.
    static QStringList TooFine(const QByteArray& fileText);
    // "The share "Percentage": 50.0000004 … has more than six decimals; shares are kept to six."
    static QString Message(const QString& share, const QString& definition);
};
