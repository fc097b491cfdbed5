#pragma once

#include <QString>

// A child process begins a save of a large text over the file and is killed once its temporary
// file holds part of it: a kill in the middle of a save, as the user's machine may deal one.
// The temporary file it left, or "" when none was made (a failure of the test's own).
QString KilledSave(const QString& file);
