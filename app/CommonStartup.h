#pragma once

#include <QString>
#include <functional>

// The start-up sequence: app/ is the one folder that knows every layer it wires.
namespace Common {

// Seeds the user's control files and runs the loaders, then opens the books.
void AppSetup();
// Called with each start-up loader's name just before AppSetup runs it (tests watch the order).
inline std::function<void(const QString&)> StartupTrace;

// Opens the books that "DBHandling.json" names (app/CommonDatabase.cpp).
void OpenTheDatabase();
// True when start-up left an open database; without one the program shows why and quits.
bool DatabaseIsOpen();

} // namespace Common
