// Cameras from scripts. A function that acts on the camera itself reports a camera agent that has
// no camera; a missing agent only gives the function's neutral result. The navigation camera's setters
// only write the keys it reads; settling it is the walking layer's part of the category.

#include "scene/functions/CameraScriptFunctions.h"

#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "meta/EnumWrapperTables.h"
#include "properties/EnginePropertyKeys.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "scene/camera/Camera.h"
#include "scene/camera/CameraLayer.h"
#include "scene/functions/AgentScriptArguments.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/host/ScriptError.h"
#include "script/host/ScriptObject.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaRecords.h"

#include "lua.hpp"

#include <cmath>
#include <cstring>

Camera* GetAgentCamera(Agent* pAgent)
{
    Node* node = pAgent ? pAgent->GetNode() : nullptr;
    return node ? node->GetObjData<Camera>(Symbol()) : nullptr;
}

namespace
{
// The camera of the agent argument 1; an agent without one is reported.
Camera* CameraOfScriptAgent(lua_State* L, Agent* pAgent)
{
    Camera* camera = GetAgentCamera(pAgent);
    if (pAgent && !camera)
        LogScriptError(L, "agent %s has no camera", pAgent->GetName().c_str());
    return camera;
}

// A position argument; (0, 0, 0) once the reader has reported an unusable one.
Vector3 CameraVectorArgument(lua_State* L, int index)
{
    Vector3 v;
    if (!GetVector3FromLuaCopy(L, index, v))
        v = Vector3();
    return v;
}

// The scene operations of activate, push and pop, on the camera's scene.
using CameraStackOperation = void (Scene::*)(Camera*);

int CameraStackCall(lua_State* L, CameraStackOperation operation, bool bDelayRender)
{
    Agent* agent = GetAgentFromLua(L, 1);
    lua_settop(L, 0);
    Camera* camera = CameraOfScriptAgent(L, agent);
    if (!camera)
        return 0;
    if (Scene* scene = agent->GetScene())
        (scene->*operation)(camera);
    if (bDelayRender)
        RaiseRenderDelayFrames(1);
    return 0;
}

int luaCameraActivate(lua_State* L)
{
    return CameraStackCall(L, &Scene::ActivateCamera, true);
}

int luaCameraPush(lua_State* L)
{
    return CameraStackCall(L, &Scene::PushCamera, false);
}

int luaCameraPop(lua_State* L)
{
    return CameraStackCall(L, &Scene::PopCamera, false);
}

int luaCameraGetFOV(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    lua_settop(L, 0);
    const Camera* camera = CameraOfScriptAgent(L, agent);
    lua_pushnumber(L, camera ? camera->GetFOV() * camera->GetFOVScale() : 0.0f);
    return 1;
}

int luaCameraSetFOV(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const float degrees = LuaReadNumber(L, 2);
    lua_settop(L, 0);
    if (Camera* camera = CameraOfScriptAgent(L, agent))
        camera->SetFOV(degrees);
    return 0;
}

int luaCameraGetScreenPosFromWorldPos(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const Vector3 world = CameraVectorArgument(L, 2);
    lua_settop(L, 0);
    Camera* camera = CameraOfScriptAgent(L, agent);
    if (!camera)
    {
        lua_pushnil(L);
        return 1;
    }
    PushVector3(L, camera->WorldPosToScreenPos(world));
    return 1;
}

int luaCameraGetLogicalScreenPos(lua_State* L)
{
    Camera* camera = GetAgentCamera(GetAgentFromLua(L, 1));
    const Vector3 world = CameraVectorArgument(L, 2);
    lua_settop(L, 0);
    PushVector3(L, camera ? camera->WorldPosToScreenPos(world) : Vector3());
    return 1;
}

// A depth before the near clip plane (or no number at all) is taken on the near plane.
int luaCameraGetWorldPosFromLogicalScreenPos(lua_State* L)
{
    Camera* camera = GetAgentCamera(GetAgentFromLua(L, 1));
    Vector2 logical;
    GetVector2FromLua(L, 2, logical);
    float depth = LuaReadNumber(L, 3);
    lua_settop(L, 0);
    if (!camera)
    {
        PushVector3(L, Vector3());
        return 1;
    }
    if (std::isnan(depth) || depth < camera->GetNearClip())
        depth = camera->GetNearClip();
    PushVector3(L, camera->LogicalScreenPosToWorldPos(logical.x, logical.y, depth));
    return 1;
}

// The keys the navigation camera reads, written into the camera agent's set.
template <class T>
void WriteNavCamKey(Agent* pAgent, const Symbol& key, const T& value)
{
    if (PropertySet* props = pAgent->GetAgentProps())
        props->SetKeyValue(key, value);
}

int luaCameraSetNavTarget(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    Agent* target = GetAgentFromLua(L, 2);
    lua_settop(L, 0);
    if (agent && target)
        WriteNavCamKey(agent, PropertyKeys::NavCamTargetAgent, target->GetName());
    return 0;
}

int CameraSetNavVector(lua_State* L, const Symbol& key)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const Vector3 value(LuaReadNumber(L, 2), LuaReadNumber(L, 3), LuaReadNumber(L, 4));
    lua_settop(L, 0);
    if (agent)
        WriteNavCamKey(agent, key, value);
    return 0;
}

int luaCameraSetNavTargetOffset(lua_State* L)
{
    return CameraSetNavVector(L, PropertyKeys::NavCamTargetOffset);
}

int luaCameraSetNavHome(lua_State* L)
{
    return CameraSetNavVector(L, PropertyKeys::NavCamHomePosition);
}

// The modes a script may choose, by exact name; the scene-position and conversation modes are set
// by their own systems only.
struct NavCamModeName
{
    const char* name;
    int32_t value;
};
constexpr NavCamModeName kScriptNavCamModes[] = {
    {"eNone", 1},           {"eLookAt", 2},
    {"eOrbit", 3},          {"eAnimation_Track", 4},
    {"eAnimation_Time", 5}, {"eAnimation_Pos_ProceduralLookAt", 6},
};

int luaCameraSetNavMode(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    String name;
    const bool bHasName = LuaReadText(L, 2, name);
    lua_settop(L, 0);
    if (!agent || !bHasName)
        return 0;
    for (const NavCamModeName& mode : kScriptNavCamModes)
        if (std::strcmp(name.c_str(), mode.name) == 0)
        {
            NavCam_EnumMode value;
            value.mVal = mode.value;
            WriteNavCamKey(agent, PropertyKeys::NavCamMode, value);
            break;
        }
    return 0;
}

int luaCameraSetNavResetOnActivate(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const bool bOn = LuaReadBool(L, 2);
    lua_settop(L, 0);
    if (agent)
        WriteNavCamKey(agent, PropertyKeys::NavCamResetOnActivate, bOn);
    return 0;
}

// In the order of the interface's list of the cameras category; the chore setter joins it from the
// chore layer, settling from the walking layer.
const ScriptFunctionEntry kCameraScriptFunctionEntries[] = {
    {"CameraGetWorldPosFromLogicalScreenPos", &luaCameraGetWorldPosFromLogicalScreenPos},
    {"CameraGetLogicalScreenPos", &luaCameraGetLogicalScreenPos},
    {"CameraSetNavResetOnActivate", &luaCameraSetNavResetOnActivate},
    {"CameraSetNavMode", &luaCameraSetNavMode},
    {"CameraSetNavHome", &luaCameraSetNavHome},
    {"CameraSetNavTargetOffset", &luaCameraSetNavTargetOffset},
    {"CameraSetNavTarget", &luaCameraSetNavTarget},
    {"CameraSetFOV", &luaCameraSetFOV},
    {"CameraGetFOV", &luaCameraGetFOV},
    {"CameraPop", &luaCameraPop},
    {"CameraPush", &luaCameraPush},
    {"CameraGetScreenPosFromWorldPos", &luaCameraGetScreenPosFromWorldPos},
    {"CameraActivate", &luaCameraActivate},
};

const ScriptFunctionCategory kCameraScriptFunctions = {
    10, nullptr, kCameraScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kCameraScriptFunctionEntries) / sizeof(kCameraScriptFunctionEntries[0]))};
} // namespace

void ContributeCameraScriptFunctions()
{
    AddScriptFunctionContribution(kCameraScriptFunctions);
}

void RemoveCameraScriptFunctions()
{
    RemoveScriptFunctionContribution(kCameraScriptFunctions);
}
