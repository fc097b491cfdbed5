/*
 * An empty page widget that carries only its object name so far.
 */
#include "import/ccImportOFX.h"

ccImportOFX::ccImportOFX(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ccImportOFX"));
}

void ccImportOFX::Update()
{
}
