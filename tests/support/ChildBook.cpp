/*
 * Parks the inherited connection, then opens the same book again with the engine number matching
 * its type name.
 */
#include "support/ChildBook.h"

#include "db/imDB.h"

#include <memory>

bool OpenTheBookInChild()
{
    // Never deleted, so exit does not destroy the parked connection.
    static auto* kept = new std::shared_ptr<imDBInterface>();
    if (!imDB::db)
        return false;
    const QString type = imDB::db->GetTypeName();
    const int engine = type == QLatin1String("P") ? 2 : type == QLatin1String("C") ? 3 : 1;
    *kept = std::move(imDB::db);
    return imDB::OpenDatabase(engine, imDB::DBName, imDB::Host, imDB::Port, imDB::UserName, imDB::Password);
}
