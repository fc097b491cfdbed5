#pragma once

#include "core/Currency.h"

#include <QString>

// Money from its text, for the tables of expected values.
inline Currency Money(const char* text)
{
    return *Currency::FromText(QString::fromLatin1(text));
}
