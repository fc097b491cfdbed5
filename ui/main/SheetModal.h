#pragma once

class QDialog;
class QWidget;

// Shows a sheet modally: within its parent window when it has one, over the whole
// program when not; returns when the sheet has closed.
class SheetModal
{
public:
    static int Run(QDialog* sheet, QWidget* parent);
};
