#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

class TextBound;

// A growing set of codes (references, types, ids) as a list's code column tells them apart
// (ColumnFitting's readable least): the fewest characters of each end, from four, that tell
// every two of them apart, the room the widest of them takes so shown and the room the
// widest takes whole, in one font. Its witnesses are the few codes that need as much room in
// a column of their own: the two alike one character short, the widest so shown, the widest
// whole, and a second code where they are one. Codes are given as a list shows them
// (SpecialListbox::AsShown), read where they stand: the set keeps a text of its own only of its
// witnesses. One given again changes nothing.
class TellingCodes
{
public:
    // How a list's cells measure a code: the sums of its characters' advances in the list's
    // font (SpecialListbox::MeasuringBound), and the width of the ellipsis of a cut one.
    struct Measure
    {
        TextBound& bound;
        int ellipsis = 0;
    };
    // Every code of the set, each handed to the function given, as often as asked: each stays
    // where it stands until the function has been given them all.
    using EachCode = std::function<void(const std::function<void(QStringView)>&)>;

    // Adds a code; false when another code of the set shows alike at the characters told so
    // far: the set is then to be counted again from all its codes, this one too (Recount).
    bool Add(QStringView code, const Measure& measure);
    // Counts the set again from every code, for no fewer characters than told so far.
    void Recount(const EachCode& each, const Measure& measure);

    // At least two codes: one alone, the same on every row, tells no row apart.
    bool Apart() const { return !m_second.isEmpty(); }
    int Chars() const { return m_chars; }
    int Room() const { return m_room; }
    int Whole() const { return m_whole; }
    QStringList Witnesses() const;
    QString WidestWhole() const { return m_widestWhole; }

private:
    // What a code shows at `chars` characters of each end, as a key; false when it shows whole.
    static bool KeyOf(QStringView code, int chars, quint64& key);
    void Take(QStringView code, const Measure& measure);

    int m_chars = 4;
    int m_room = 0;
    int m_whole = 0;
    QString m_first;
    QString m_second;
    QString m_alike[2];      // the two that show alike at one character fewer
    QString m_widestShown;
    QString m_widestWhole;
    // The codes cut short at m_chars by what they show, each with the code's own hash: a code
    // whose key is held by another code shows alike.
    QHash<quint64, size_t> m_keys;
};
