#pragma once

#include "core/Currency.h"

#include <QString>
#include <vector>

// The lines of a sales or expenses entry built from its daybook definition, in the
// order they are written: the primary line (the gross brought to whole cents), the
// VAT line (only for a rate other than 0), then one line per posting share in the
// definition's order, the last taking the rounding residue so that they sum to zero.
// Both the daybook posting and the split transaction build their lines here.
class DaybookLines
{
public:
    struct Line
    {
        QString AccountID;
        Currency Amount;
    };

    // The definition's VAT basis, once read.
    QString VATBasis;
    std::vector<Line> Lines;

    // Reads the definition from the folder and builds the lines for the primary account
    // and gross amount. False, after a message that says why, when the definition cannot
    // be read, its shares do not make exactly 100 % or lie out of range, or its VAT basis
    // is no known rate or an unusable one; no line is built then.
    bool Build(const QString& folder, const QString& definition, const QString& primaryAccount, Currency gross);
};
