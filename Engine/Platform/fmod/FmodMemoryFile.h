#pragma once

// File hooks over bytes in memory: a sound opened with FMOD_OPENMEMORY is read through these, so it
// decodes exactly as a file read through the system's hooks does. The bytes are shared: whoever
// keeps the hooks keeps the bytes alive with them.

#include "fmod/FmodSoundDecoder.h"

#include <memory>
#include <string>

namespace fmodstandin
{
// Hooks whose one file is `bytes`, whatever name it is opened by; `bytes` must outlive every open.
SoundFileHooks MemoryFileHooks(const std::shared_ptr<const std::string>& bytes);
} // namespace fmodstandin
