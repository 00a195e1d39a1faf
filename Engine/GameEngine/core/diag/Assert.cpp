#include "core/Assert.h"

#include "core/diag/Diagnostics.h"

#include <cstdio>
#include <cstdlib>

// Defined in every build so that objects built with and without the debug assertions link together.
[[noreturn]] void EngineAssertFailed(const char* condition, const char* file, int line)
{
    EngineLog(LogLevel::Ordinary, "Assert", "Assertion failed: %s (%s:%d)\n", condition, file, line);
    std::fprintf(stderr, "Assertion failed: %s (%s:%d)\n", condition, file, line);
    std::fflush(stderr);
    std::abort();
}
