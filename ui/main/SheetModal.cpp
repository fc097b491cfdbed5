#include "ui/main/SheetModal.h"

#include <QDialog>

int SheetModal::Run(QDialog* sheet, QWidget* parent)
{
    if (parent) {
        sheet->setParent(parent, sheet->windowFlags() | Qt::Sheet | Qt::Dialog);
        sheet->setWindowModality(Qt::WindowModal);
    } else {
        sheet->setWindowModality(Qt::ApplicationModal);
    }
    return sheet->exec();
}
