/*
 * Reports a broken precondition, then aborts without unwinding, so no destructors run.
 */
#include "precondition.h"

#include <cstdio>
#include <cstdlib>

void PreconditionFailed(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: precondition failed: %s\n", file, line, condition);
    std::abort();
}
