/*
 * Saves the shared preferences, or does nothing while Prefs is null.
 */
#include "core/CommonPrefs.h"

#include "core/AldricPrefs.h"
#include "core/Common.h"

namespace Common {

void GetPrefs() {}

void SetPrefs()
{
    if (Prefs)
        Prefs->SaveData();
}

} // namespace Common
