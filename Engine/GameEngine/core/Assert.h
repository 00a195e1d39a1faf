#pragma once

// ENGINE_ASSERT(cond) states an invariant (usable from every folder of core; the failure handler
// lives in core/diag/Assert.cpp): when it does not hold, the condition, file and line go to
// the engine console and to stderr and the program aborts. It is active in debug builds (NDEBUG not
// defined) and in the sanitizer build (ENGINE_DEBUG_ASSERTS); elsewhere the condition is not
// evaluated at all, so it must have no side effects.
[[noreturn]] void EngineAssertFailed(const char* condition, const char* file, int line);

#if !defined(NDEBUG) || defined(ENGINE_DEBUG_ASSERTS)
#define ENGINE_ASSERTS_ENABLED 1
#define ENGINE_ASSERT(cond) ((cond) ? static_cast<void>(0) : EngineAssertFailed(#cond, __FILE__, __LINE__))
#else
#define ENGINE_ASSERTS_ENABLED 0
#define ENGINE_ASSERT(cond) static_cast<void>(sizeof(!(cond)))
#endif
