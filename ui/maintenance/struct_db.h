#pragma once

#include <QString>

// One listed daybook definition, its texts cut to their fixed widths.
struct struct_db
{
    static constexpr int DBookBytes = 30;
    static constexpr int FileNameBytes = 100;
    static constexpr int VATBasisBytes = 1;
    static constexpr int FirstBytes = 100;

    QString dbook;      // "Expense" or "Sales": the folder the file was found in
    QString filename;   // the file's name, extension included
    QString vatbasis;   // the first byte of the definition's VAT basis
    QString first;      // the account of the definition's first posting
};
