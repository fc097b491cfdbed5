#include "ui/main/SheetModal.h"

#include "controls/KVUtilsWindows.h"

#include <QDialog>

int SheetModal::Run(QDialog* sheet, QWidget* parent)
{
    if (parent) {
        sheet->setParent(parent, sheet->windowFlags() | Qt::Sheet | Qt::Dialog);
        sheet->setWindowModality(Qt::WindowModal);
    } else {
        sheet->setWindowModality(Qt::ApplicationModal);
    }
    // A sheet that grows stays on the screen and over its window.
    KVUtilsWindows::KeepSheetPlaced(sheet);
    return sheet->exec();
}
