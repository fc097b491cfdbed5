#pragma once

#include <QStringList>

// The folders from the ground up: each may include only itself and the folders before it,
// and its objects may use only what the objects of those folders define.
inline const QStringList kFolderOrder = {"core", "db", "controls", "posting", "import", "print", "export", "updater", "ui", "app"};
