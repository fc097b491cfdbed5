#pragma once

#include "core/KVUtils.h"

// Qt's message boxes, questions, file and printer dialogs: the handler the application
// installs as KVUtils' default at start-up.
KVUtils::DialogHandler& QtDialogHandler();
