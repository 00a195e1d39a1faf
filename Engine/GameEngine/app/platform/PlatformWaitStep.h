#pragma once

// The platform wait rule of the script functions that may leave their thread waiting on the
// platform: after the platform call, a calling thread with a wait flag set yields with no results.

#include "script/host/ScriptThread.h"
#include "script/host/ScriptYield.h"

struct lua_State;

// Yields when the platform put the calling thread into a wait, else returns what was pushed.
inline int AnswerOrWait(lua_State* L, int pushed)
{
    ScriptThread* thread = GetCurrentScriptThread(L);
    return thread != nullptr && (thread->mFlags & ScriptThread::kWaitBits) != 0 ? kScriptYield : pushed;
}
