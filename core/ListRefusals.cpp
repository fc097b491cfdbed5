#include "core/ListRefusals.h"

#include "core/ShownText.h"

#include <QFileInfo>

ListRefusals::ListRefusals(const QString& path, const QString& one, const QString& many)
    : m_path(path), m_one(one), m_many(many)
{
}

void ListRefusals::Add(const QString& line)
{
    if (ShowsNext())
        m_lines << line;
    else
        ++m_more;
}

QString ListRefusals::Message() const
{
    QStringList shown = m_lines;
    const QString file = ShownText::Name(QFileInfo(m_path).fileName());
    if (m_more == 1)
        shown << QStringLiteral("%1: 1 more %2 is refused.").arg(file, m_one);
    else if (m_more > 1)
        shown << QStringLiteral("%1: %2 more %3 are refused.").arg(file, QString::number(m_more), m_many);
    return shown.join(QLatin1Char('\n'));
}
