#pragma once

#include <functional>

class QDialog;

// Runs `act` on the sheet that `instance` gives once it shows modally: an opener that fills its
// sheet may yield before the sheet shows, and returns only when the sheet has closed.
void WhenShown(std::function<QDialog*()> instance, std::function<void(QDialog*)> act);
