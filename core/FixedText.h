// Widget-free: needs no window and no database.
#pragma once

#include <QString>

// A fixed-width text field holds at most `bytes` bytes of UTF-8. A longer text is
// cut at the last whole character that fits, so no character is ever split.
QString FixedText(const QString& text, int bytes);
