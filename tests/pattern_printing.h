#pragma once

#include "pattern.h"

#include <ostream>

// Lets GoogleTest show pattern rows as (mass, percent) in failure messages.
inline void PrintTo(const PatternRow& row, std::ostream* out)
{
    *out << "(" << row.mass << ", " << row.percent << ")";
}
