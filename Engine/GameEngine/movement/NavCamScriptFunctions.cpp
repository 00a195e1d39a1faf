// The navigation camera's part of the cameras category: `CameraSettle(camera[, snap])` makes the
// camera's navigation camera settle (snap unless the flag says otherwise), `CameraGetSettled(camera)`
// tells whether it has stopped moving. A camera without a navigation camera counts as settled. The
// start-up row of the navigation cameras lives here too: the module's set-up step, these functions
// and the chores' reset slot.

#include "chore/ChoreInstHooks.h"
#include "movement/NavCam.h"
#include "movement/NavCamStartUp.h"
#include "scene/agent/Agent.h"
#include "scene/functions/AgentScriptArguments.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/lua/LuaArguments.h"

#include "lua.hpp"

namespace
{
int luaCameraSettle(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const bool bSnap = lua_gettop(L) < 2 || LuaReadBool(L, 2);
    lua_settop(L, 0);
    if (NavCam* navCam = GetAgentNavCam(agent))
        navCam->Settle(bSnap);
    return 0;
}

int luaCameraGetSettled(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    lua_settop(L, 0);
    const NavCam* navCam = GetAgentNavCam(agent);
    lua_pushboolean(L, navCam == nullptr || !navCam->mbMoving);
    return 1;
}

const ScriptFunctionEntry kNavCamScriptFunctionEntries[] = {
    {"CameraGetSettled", &luaCameraGetSettled},
    {"CameraSettle", &luaCameraSettle},
};

const ScriptFunctionCategory kNavCamScriptFunctions = {
    10, nullptr, kNavCamScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kNavCamScriptFunctionEntries) / sizeof(kNavCamScriptFunctionEntries[0]))};
} // namespace

bool StartNavCams()
{
    GetChoreInstHooks().resetNavCams = &NavCam::ResetAll;
    AddScriptFunctionContribution(kNavCamScriptFunctions);
    return InstallNavCamModule();
}

void StopNavCams()
{
    RemoveNavCamModule();
    RemoveScriptFunctionContribution(kNavCamScriptFunctions);
    GetChoreInstHooks().resetNavCams = nullptr;
}
