#include "db/imDB.h"

namespace imDB {

bool OpenDatabase(int, const QString&, const QString&, qint64, const QString&, const QString&)
{
    return false;
}

QString fData() { return QString(); }
QString fResources() { return QString(); }
QString fSQL() { return QString(); }

} // namespace imDB
