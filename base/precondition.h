#pragma once

// Checks a condition that only a programming error can break (an index outside
// a matrix, a negative size) in every build, unlike assert: the program stops
// with the condition, file and line on standard error instead of reading
// memory it does not own. Input that a user can get wrong is a CalculationError.
#define ISOTOPE_EXPECTS(condition) \
    ((condition) ? static_cast<void>(0) : PreconditionFailed(#condition, __FILE__, __LINE__))

[[noreturn]] void PreconditionFailed(const char* condition, const char* file, int line);
