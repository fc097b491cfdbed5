#pragma once

class QDialog;
class QWidget;

// Shows a sheet modally: within its parent window when it has one, over the whole
// program when not; returns when the sheet has closed.
class SheetModal
{
public:
    static int Run(QDialog* sheet, QWidget* parent);
    // What every sheet keeps while it is shown: its place on the screen and over its window
    // as it grows, and the start of its text boxes' texts in view.
    static void Keep(QDialog* sheet);
};
