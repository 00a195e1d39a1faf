#pragma once

// The platform-services script functions (category 44): global data kept in the registry, the
// text-entry dialogs, achievements and statistics, store start-up, session and progress reports,
// the platform's user-interface openers, identity, device and system queries, web pages, the
// external user space, and the functions of features this platform does not have (fixed answers).
// They call the platform object (Platform::Get); without one the queries answer as the base
// platform does.

bool AddPlatformScriptFunctions();
void RemovePlatformScriptFunctions();

#include <cstdint>

// The quality level 0-4 of a GPU class (the render device's adapter class; 0 and below: unknown).
int32_t GpuQualityOfClass(int32_t gpuClass);
