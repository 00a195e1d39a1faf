#include "script/host/PlaybackScriptHooks.h"

#include "playback/ControllerScriptReleaseHook.h"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptObject.h"

namespace
{
// Releasing may delete the script object, so no holder of it may be left to drop it afterwards.
void ReleaseControllerScriptObject(PlaybackController* controller)
{
    ScriptObject* object = FindScriptObject(controller).Get();
    if (object == nullptr)
        return;
    object->Bind(nullptr, nullptr);
    if (lua_State* L = GetLuaState())
        object->ReleaseToScripts(L);
    else
        DeleteScriptObject(object);
}
} // namespace

void InstallPlaybackScriptHooks()
{
    SetControllerScriptReleaseHook(&ReleaseControllerScriptObject);
}

void RemovePlaybackScriptHooks()
{
    SetControllerScriptReleaseHook(nullptr);
}
