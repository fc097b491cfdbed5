// Widget-free: needs no window and no database.
#pragma once

// The preferences around the main window's life: GetPrefs as it opens, SetPrefs as it closes.
namespace Common {

// The store has read its file when the application object made it: nothing is left to read.
void GetPrefs();
// Writes Common::Prefs to its file: the one save of the run.
void SetPrefs();

} // namespace Common
