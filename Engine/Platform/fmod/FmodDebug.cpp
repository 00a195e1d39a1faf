#include "fmod/FmodDebug.h"

#include <mutex>

namespace
{
std::mutex gDebugOutputLock;
FMOD_DEBUG_FLAGS gDebugLevels = FMOD_DEBUG_LEVEL_NONE;
FMOD_DEBUG_CALLBACK gDebugCallback = nullptr;
} // namespace

namespace FMOD
{
FMOD_RESULT Debug_Initialize(FMOD_DEBUG_FLAGS flags, FMOD_DEBUG_MODE mode, FMOD_DEBUG_CALLBACK callback, const char*)
{
    std::lock_guard<std::mutex> lock(gDebugOutputLock);
    const bool toCallback = mode == FMOD_DEBUG_MODE_CALLBACK && callback != nullptr;
    gDebugLevels = toCallback ? flags : FMOD_DEBUG_LEVEL_NONE;
    gDebugCallback = toCallback ? callback : nullptr;
    return FMOD_OK;
}
} // namespace FMOD

namespace fmodstandin
{
void ReportDebugMessage(FMOD_DEBUG_FLAGS level, const char* function, const std::string& message)
{
    FMOD_DEBUG_CALLBACK callback = nullptr;
    {
        std::lock_guard<std::mutex> lock(gDebugOutputLock);
        if ((gDebugLevels & level) != 0)
            callback = gDebugCallback;
    }
    // Called outside the lock: the callback may take locks of its own.
    if (callback != nullptr)
        callback(level, __FILE__, __LINE__, function, message.c_str());
}
} // namespace fmodstandin
