// Widget-free: needs no window and no database.
#pragma once

#include <QString>
#include <QStringList>

// The message that tells the refused members of a list in one control file, each on a line of
// its own, as its reader tells it: the first kShown lines, then one that counts the rest,
// "<file>: 1 more <one> is refused." or "<file>: <n> more <many> are refused.". However long
// the file, the message stays one a screen can show.
class ListRefusals
{
public:
    static constexpr qsizetype kShown = 20;

    ListRefusals(const QString& path, const QString& one, const QString& many);
    // Whether the next member refused is shown: only then need its line be built.
    bool ShowsNext() const { return m_lines.size() < kShown; }
    // One more member refused: its line is shown while ShowsNext, else it is counted.
    void Add(const QString& line);
    bool IsEmpty() const { return m_lines.isEmpty(); }
    QString Message() const;

private:
    QString m_path;
    QString m_one;
    QString m_many;
    QStringList m_lines;
    qsizetype m_more = 0;
};
