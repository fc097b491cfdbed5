#pragma once

#include <QString>

// One posting share of a daybook definition: the account and its share of the
// net amount (a fraction after a read, 1.0 = all of it; see DayBookInOut for the
// units while the editor holds it).
struct struct_postto
{
    QString acctid;            // at most 150 bytes of UTF-8
    double percentage = 0.0;
};
