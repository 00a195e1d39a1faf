#pragma once

// FMOD's debug output as the stand-in gives it: messages of the levels asked for go to the callback
// given to Debug_Initialize (the one mode kept here; the other modes write nothing). The stand-in
// reports why it refuses what it is handed, such as a bank manifest with a bad line, as an error
// message on the thread that made the call.

#include "fmod/FmodTypes.h"

#include <string>

using FMOD_DEBUG_FLAGS = uint32_t;
inline constexpr FMOD_DEBUG_FLAGS FMOD_DEBUG_LEVEL_NONE = 0x0;
inline constexpr FMOD_DEBUG_FLAGS FMOD_DEBUG_LEVEL_ERROR = 0x1;
inline constexpr FMOD_DEBUG_FLAGS FMOD_DEBUG_LEVEL_WARNING = 0x2;
inline constexpr FMOD_DEBUG_FLAGS FMOD_DEBUG_LEVEL_LOG = 0x4;

enum FMOD_DEBUG_MODE : int32_t
{
    FMOD_DEBUG_MODE_TTY = 0,
    FMOD_DEBUG_MODE_FILE = 1,
    FMOD_DEBUG_MODE_CALLBACK = 2,
};

using FMOD_DEBUG_CALLBACK = FMOD_RESULT (*)(FMOD_DEBUG_FLAGS flags, const char* file, int32_t line,
                                            const char* function, const char* message);

namespace FMOD
{
// Process-wide. A null callback, or any mode but the callback's, silences the output.
FMOD_RESULT Debug_Initialize(FMOD_DEBUG_FLAGS flags, FMOD_DEBUG_MODE mode = FMOD_DEBUG_MODE_TTY,
                             FMOD_DEBUG_CALLBACK callback = nullptr, const char* fileName = nullptr);
} // namespace FMOD

namespace fmodstandin
{
// Hands one message of the level to the callback when one is set for that level.
void ReportDebugMessage(FMOD_DEBUG_FLAGS level, const char* function, const std::string& message);
} // namespace fmodstandin
