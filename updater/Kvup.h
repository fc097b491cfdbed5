#pragma once

#include <QString>
#include <functional>

// The start-up update check. Until the updater is built the check itself does
// nothing; tests may watch the call through CheckObserver.
namespace Kvup {

// Called with the name on every KvupCheck, before the check runs; empty by default.
inline std::function<void(const QString& name)> CheckObserver;

void KvupCheck(const QString& name);

} // namespace Kvup
