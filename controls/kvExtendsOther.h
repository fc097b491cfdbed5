#pragma once

#include <QString>

class QWidget;

namespace kvExtendsOther {

// Only the characters of the text found in "1234567890-+.", in order.
QString NumbersOnly(const QString& text);
// Moves the control so that it is centred over the outer control (window coordinates).
void CenterMe(QWidget* control, QWidget* outer);

} // namespace kvExtendsOther
