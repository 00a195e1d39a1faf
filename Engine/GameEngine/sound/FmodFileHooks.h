#pragma once

// What FMOD reads and allocates goes through the engine: banks and sounds are opened by the file
// hooks, which take the name "<location symbol>/<resource symbol>" (both hexadecimal) and read the
// resource from that location; allocations count against one fixed pool. The audio thread installs
// both while it sets FMOD up and removes them once FMOD is released.

#include "fmod/FmodTypes.h"

#include <cstdint>

namespace FMOD
{
class System;
}

inline constexpr int32_t kFmodMemoryPoolSize = 0x5000000;
// FMOD's allocation above which the sound cache lets go of what it keeps alive.
inline constexpr int32_t kFmodMemoryPressure = 0x4D00000;

// Allocates the pool and hands it to FMOD; false when either fails.
bool InstallFmodMemory();
// Frees the pool (after the Studio system was released).
void RemoveFmodMemory();

// Installs the four file hooks on the low-level system.
FMOD_RESULT InstallFmodFileSystem(FMOD::System* system);
// Releases the thread contexts the read hook lent to FMOD's threads.
void RemoveFmodFileSystem();
// The number of contexts lent so far (and not yet released).
int32_t GetFmodFileThreadContextCount();

// The hooks themselves.
FMOD_RESULT FmodFileOpen(const char* name, uint32_t* fileSize, void** handle, void* userData);
FMOD_RESULT FmodFileClose(void* handle, void* userData);
FMOD_RESULT FmodFileRead(void* handle, void* buffer, uint32_t size, uint32_t* bytesRead, void* userData);
FMOD_RESULT FmodFileSeek(void* handle, uint32_t position, void* userData);

// Set when FMOD reports a failed allocation; the sound cache reads and clears it.
void SetFmodMemoryFailed();
bool TakeFmodMemoryFailed();
