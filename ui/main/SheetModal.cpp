/*
 * Picks the modality by whether a parent is given and sets up the sheet's upkeep before exec()
 * blocks.
 */
#include "ui/main/SheetModal.h"

#include "controls/KVUtilsWindows.h"
#include "controls/LineEditStart.h"

#include <QDialog>

int SheetModal::Run(QDialog* sheet, QWidget* parent)
{
    if (parent) {
        // setParent replaces the window flags, so the sheet's own are passed along.
        sheet->setParent(parent, sheet->windowFlags() | Qt::Sheet | Qt::Dialog);
        sheet->setWindowModality(Qt::WindowModal);
    } else {
        sheet->setWindowModality(Qt::ApplicationModal);
    }
    Keep(sheet);
    return sheet->exec();
}

void SheetModal::Keep(QDialog* sheet)
{
    KVUtilsWindows::KeepSheetPlaced(sheet);
    LineEditStart::Keep(sheet);
}
