#pragma once

#include "db/imDBInterface.h"

#include <QString>
#include <memory>

// The module that owns the one open database of the run.
namespace imDB {

inline std::shared_ptr<imDBInterface> db;   // the open engine; empty until OpenDatabase
inline QString DBName;                      // normalised name, ends in ".db" after OpenDatabase
inline QString Host;
inline qint64 Port = 0;
inline QString UserName;
inline QString Password;

// Engine codes: 1 SQLite, 2 PostgreSQL, 3 cubeSQL. True when the database is open at schema level 4.
bool OpenDatabase(int engine, const QString& name, const QString& host, qint64 port,
                  const QString& userName, const QString& password);

QString fData();        // per-user "Data" folder (created when missing)
QString fResources();   // the bundle's resources folder
QString fSQL();         // the bundle's "SQL" folder

} // namespace imDB
