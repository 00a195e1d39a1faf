#include "movement/PathAgentScriptFunctions.h"

#include <cmath>

#include "chore/WalkPath.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "movement/PathMover.h"
#include "movement/PathTo.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/PropertySet.h"
#include "scene/Scene.h"
#include "scene/WalkBoxes.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "scene/camera/Camera.h"
#include "scene/functions/AgentScriptArguments.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/host/ScriptError.h"
#include "script/host/ScriptThread.h"
#include "script/host/ScriptYield.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaValueConversion.h"

#include "lua.hpp"

namespace
{
// A position argument; the zero vector (with a script error) when it cannot be read.
Vector3 PathAgentPositionArgument(lua_State* L, int index)
{
    Vector3 position;
    GetVector3FromLuaCopy(L, index, position);
    return position;
}

// Argument 1's path mover, made when the agent has none; null without an agent.
PathMover* PathMoverArgument(lua_State* L)
{
    return GetOrCreateAgentPathMover(GetAgentFromLua(L, 1));
}

// The agent's current walk path, null without an agent or a path.
WalkPath* PathArgument(lua_State* L)
{
    PathMover* mover = PathMoverArgument(L);
    lua_settop(L, 0);
    return mover != nullptr ? mover->GetWalkPath() : nullptr;
}

// Sets a float key of the agent's property set, made when missing, firing its callbacks on change.
void SetAgentFloatKey(Agent* agent, const Symbol& key, float value)
{
    PropertySet* props = agent != nullptr ? agent->GetAgentProps() : nullptr;
    PropertySet* owner = props;
    PropertySet::KeyInfo* info =
        props != nullptr ? props->FindKeyInfo(key, PropertySet::eFind_Create, &owner) : nullptr;
    if (info != nullptr)
        info->SetValue(owner, &value, GetMetaClassDescription<float>());
}

// Makes the running thread wait on the controller when there is one and a thread to wait.
int WaitOnPathController(lua_State* L, PlaybackController* controller)
{
    if (controller == nullptr || GetCurrentScriptThread(L) == nullptr)
        return 0;
    WaitOnController(L, Ptr<PlaybackController>(controller));
    return kScriptYield;
}

int TakePathAgentToWait(lua_State* L)
{
    PathMover* mover = PathMoverArgument(L);
    const Vector3 destination = PathAgentPositionArgument(L, 2);
    lua_settop(L, 0);
    return WaitOnPathController(L, mover != nullptr ? mover->PathTo(destination) : nullptr);
}

int TakePathAgentWait(lua_State* L)
{
    PathMover* mover = PathMoverArgument(L);
    lua_settop(L, 0);
    return WaitOnPathController(L, mover != nullptr ? mover->GetController() : nullptr);
}

int luaPathAgentTo(lua_State* L)
{
    PathMover* mover = PathMoverArgument(L);
    const Vector3 destination = PathAgentPositionArgument(L, 2);
    lua_settop(L, 0);
    PlaybackController* controller = mover != nullptr ? mover->PathTo(destination) : nullptr;
    if (controller == nullptr)
        lua_pushnil(L);
    else
        ToLua(L, controller, GetMetaClassDescription<PlaybackController>());
    return 1;
}

int luaPathAgentToAndWait(lua_State* L)
{
    return RunScriptWaitStep(L, &TakePathAgentToWait);
}

int luaPathAgentWait(lua_State* L)
{
    return RunScriptWaitStep(L, &TakePathAgentWait);
}

// Turns the agent about its own up axis toward the target: the offset levelled in the agent's frame.
void FaceLevelled(Agent* agent, const Vector3& target)
{
    Node* node = agent != nullptr ? agent->GetNode() : nullptr;
    if (node == nullptr)
        return;
    const Transform& world = node->GetGlobalTransform();
    Vector3 local = RotateVector(target - world.mTrans, world.mRot.Conjugate());
    local.y = 0.0f;
    node->LookAt(world.mTrans + RotateVector(local, world.mRot));
}

int luaPathAgentFacePos(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const Vector3 target = PathAgentPositionArgument(L, 2);
    lua_settop(L, 0);
    FaceLevelled(agent, target);
    return 0;
}

int luaPathAgentFaceAgent(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    Agent* other = GetAgentFromLua(L, 2);
    lua_settop(L, 0);
    if (other != nullptr && other->GetNode() != nullptr)
        FaceLevelled(agent, other->GetNode()->GetGlobalPosition());
    return 0;
}

int luaPathAgentFaceCamera(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    lua_settop(L, 0);
    Scene* scene = agent != nullptr ? agent->GetScene() : nullptr;
    Camera* camera = scene != nullptr ? scene->GetCamera() : nullptr;
    Agent* cameraAgent = camera != nullptr ? camera->GetAgent() : nullptr;
    if (cameraAgent != nullptr && cameraAgent->GetNode() != nullptr)
        FaceLevelled(agent, cameraAgent->GetNode()->GetGlobalPosition());
    return 0;
}

int luaPathAgentMatchAgent(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    Agent* other = GetAgentFromLua(L, 2);
    lua_settop(L, 0);
    Node* node = agent != nullptr ? agent->GetNode() : nullptr;
    Node* otherNode = other != nullptr ? other->GetNode() : nullptr;
    if (node != nullptr && otherNode != nullptr)
    {
        otherNode->UpdateGlobalTransform();
        node->SetWorldTransform(otherNode->GetGlobalTransform());
    }
    return 0;
}

int luaPathAgentIsPathing(lua_State* L)
{
    PathMover* mover = PathMoverArgument(L);
    lua_settop(L, 0);
    lua_pushboolean(L, mover != nullptr && mover->IsPathing());
    return 1;
}

int luaPathAgentStop(lua_State* L)
{
    PathMover* mover = PathMoverArgument(L);
    lua_settop(L, 0);
    if (mover != nullptr)
        mover->Stop();
    return 0;
}

int luaPathAgentGetSpeedScale(lua_State* L)
{
    PathMover* mover = PathMoverArgument(L);
    lua_settop(L, 0);
    lua_pushnumber(L, mover != nullptr ? mover->mSpeedScale : 0.0f);
    return 1;
}

int luaPathAgentSetSpeedScale(lua_State* L)
{
    const float scale = LuaReadNumber(L, 2);
    PathMover* mover = PathMoverArgument(L);
    lua_settop(L, 0);
    if (mover == nullptr || scale == 0.0f)
        return 0;
    // A scale that is not a finite positive number would leave the walk without speed, so that it
    // would never end: refused, and the previous scale stays.
    if (!std::isfinite(scale) || scale < 0.0f)
    {
        LogScriptError(L, "PathAgentSetSpeedScale: speed scale %g refused, not a finite positive number",
                       static_cast<double>(scale));
        return 0;
    }
    mover->mSpeedScale = scale;
    SetAgentFloatKey(mover->GetAgent(), PropertyKeys::WalkSpeedScale, scale);
    return 0;
}

int luaPathAgentSetMaxPathLength(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const float length = LuaReadNumber(L, 2);
    lua_settop(L, 0);
    SetAgentFloatKey(agent, PropertyKeys::MaxPathLength, length);
    return 0;
}

int luaPathAgentGetUsePosition(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    Agent* target = GetAgentFromLua(L, 2);
    lua_settop(L, 0);
    Node* targetNode = target != nullptr ? target->GetNode() : nullptr;
    if (agent == nullptr || targetNode == nullptr)
        return PushVector3(L, Vector3());
    const PathTo* own = GetAgentPathTo(agent);
    const PathTo* used = GetAgentPathTo(target);
    const float distance =
        (own != nullptr ? own->GetWalkRadius() : 0.0f) + (used != nullptr ? used->GetWalkRadius() : 0.0f);
    const Transform& world = targetNode->GetGlobalTransform();
    Vector3 direction = RotateVector(used != nullptr ? used->GetUseDirection() : Vector3(0.0f, 0.0f, 1.0f), world.mRot);
    const float squared = Dot(direction, direction);
    direction = direction * (squared >= 1e-20f ? 1.0f / std::sqrt(squared) : 1.0f);
    return PushVector3(L, world.mTrans + direction * distance);
}

int luaPathAgentGetWalkBoxes(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    lua_settop(L, 0);
    const Handle<WalkBoxes> handle = GetAgentWalkBoxesHandle(agent);
    if (agent == nullptr || handle.GetHandleObjectInfo() == nullptr)
        lua_pushnil(L);
    else
        ToLua(L, &handle, GetMetaClassDescription<Handle<WalkBoxes>>());
    return 1;
}

int luaPathAgentDoesPathReachDestination(lua_State* L)
{
    const WalkPath* path = PathArgument(L);
    lua_pushboolean(L, path != nullptr && path->ReachesDestination());
    return 1;
}

int luaPathAgentIsBlocked(lua_State* L)
{
    const WalkPath* path = PathArgument(L);
    const WalkBoxes* boxes = path != nullptr ? path->mhWalkBoxes.GetObject() : nullptr;
    bool blocked = false;
    for (int32_t i = 0; boxes != nullptr && !blocked && i < path->mTriangles.GetSize(); ++i)
    {
        const int32_t tri = path->mTriangles[i];
        blocked = tri >= 0 && tri < boxes->mTris.GetSize() &&
                  boxes->mTris[tri].mFlags.Test(WalkBoxes::eTriFlag_Disabled | WalkBoxes::eTriFlag_Degenerate);
    }
    lua_pushboolean(L, blocked);
    return 1;
}

int luaPathAgentGetPathDistanceRemaining(lua_State* L)
{
    PathMover* mover = PathMoverArgument(L);
    lua_settop(L, 0);
    lua_pushnumber(L, mover != nullptr ? mover->GetDistanceRemaining() : 0.0f);
    return 1;
}

int luaPathAgentSamplePath(lua_State* L)
{
    const float distance = LuaReadNumber(L, 2);
    const WalkPath* path = PathArgument(L);
    return PushVector3(L, path != nullptr ? path->GetPosition(distance) : Vector3());
}

// In the order of the interface's list of the category.
const ScriptFunctionEntry kPathAgentScriptFunctionEntries[] = {
    {"PathAgentSamplePath", &luaPathAgentSamplePath},
    {"PathAgentGetPathDistanceRemaining", &luaPathAgentGetPathDistanceRemaining},
    {"PathAgentIsBlocked", &luaPathAgentIsBlocked},
    {"PathAgentDoesPathReachDestination", &luaPathAgentDoesPathReachDestination},
    {"PathAgentGetWalkBoxes", &luaPathAgentGetWalkBoxes},
    {"PathAgentSetMaxPathLength", &luaPathAgentSetMaxPathLength},
    {"PathAgentGetUsePosition", &luaPathAgentGetUsePosition},
    {"PathAgentSetSpeedScale", &luaPathAgentSetSpeedScale},
    {"PathAgentGetSpeedScale", &luaPathAgentGetSpeedScale},
    {"PathAgentStop", &luaPathAgentStop},
    {"PathAgentIsPathing", &luaPathAgentIsPathing},
    {"PathAgentFaceCamera", &luaPathAgentFaceCamera},
    {"PathAgentMatchAgent", &luaPathAgentMatchAgent},
    {"PathAgentFaceAgent", &luaPathAgentFaceAgent},
    {"PathAgentFacePos", &luaPathAgentFacePos},
    {"PathAgentWait", &luaPathAgentWait},
    {"PathAgentToAndWait", &luaPathAgentToAndWait},
    {"PathAgentTo", &luaPathAgentTo},
};

const ScriptFunctionCategory kPathAgentScriptFunctions = {
    36, nullptr, kPathAgentScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kPathAgentScriptFunctionEntries) / sizeof(kPathAgentScriptFunctionEntries[0]))};
} // namespace

bool ContributePathAgentScriptFunctions()
{
    return AddScriptFunctionContribution(kPathAgentScriptFunctions);
}

void RemovePathAgentScriptFunctions()
{
    RemoveScriptFunctionContribution(kPathAgentScriptFunctions);
}

void RegisterPathAgentTypes()
{
    RegisterPathMoverType();
    RegisterPathToType();
}

bool StartPathAgents()
{
    return InstallPathToModule() && ContributePathAgentScriptFunctions();
}

void StopPathAgents()
{
    RemovePathAgentScriptFunctions();
    RemovePathToModule();
}
