#pragma once

#include <QString>
#include <functional>

class QMenu;

// Answers the next pop-up menu, which waits modally: once it is up, `look` sees it, then the
// item that shows `shown` (as the user reads it, a doubled "&" as one) is clicked. A menu
// without such an item is dismissed, so that no menu is left waiting.
void ChooseFromNextMenu(const QString& shown, std::function<void(QMenu*)> look = {});
