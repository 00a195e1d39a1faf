// `CameraSetNavChore(camera, chore)`: the camera agent's "NavCam - Animation" becomes a clip value
// holding the chore (an unusable chore argument gives an empty value). Without the agent nothing is
// written.

#include "chore/functions/CameraChoreScriptFunctions.h"

#include "animation/AnimOrChore.h"
#include "chore/Chore.h"
#include "chore/ChoreScriptArguments.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/PropertySet.h"
#include "scene/agent/Agent.h"
#include "scene/functions/AgentScriptArguments.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"

#include "lua.hpp"

namespace
{
int luaCameraSetNavChore(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    Handle<Chore> hChore;
    ChoreFromLua(L, 2, hChore);
    lua_settop(L, 0);
    PropertySet* props = agent ? agent->GetAgentProps() : nullptr;
    if (props == nullptr)
        return 0;
    AnimOrChore clip;
    if (hChore.GetTypeDescription() == GetMetaClassDescription<Chore>())
        clip.SetChore(hChore);
    props->SetKeyValue(PropertyKeys::NavCamAnimation, clip);
    return 0;
}

const ScriptFunctionEntry kCameraChoreScriptFunctionEntries[] = {
    {"CameraSetNavChore", &luaCameraSetNavChore},
};

const ScriptFunctionCategory kCameraChoreScriptFunctions = {
    10, nullptr, kCameraChoreScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kCameraChoreScriptFunctionEntries) / sizeof(kCameraChoreScriptFunctionEntries[0]))};
} // namespace

void ContributeCameraChoreScriptFunctions()
{
    AddScriptFunctionContribution(kCameraChoreScriptFunctions);
}

void RemoveCameraChoreScriptFunctions()
{
    RemoveScriptFunctionContribution(kCameraChoreScriptFunctions);
}
