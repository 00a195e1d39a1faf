#include "mesh/MeshAgentScriptFunctions.h"

#include <cstdint>

#include "animation/AnimationManager.h"
#include "containers/Map.h"
#include "mesh/MeshScriptArguments.h"
#include "mesh/RenderObject_Mesh.h"
#include "meta/ContainerInstantiations.h"
#include "movement/Mover.h"
#include "playback/PlaybackController.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/PropertySet.h"
#include "render/D3DMesh.h"
#include "render/materials/MaterialQueries.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "scene/camera/Camera.h"
#include "scene/functions/AgentScriptArguments.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/host/ScriptError.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaResourceArguments.h"
#include "script/lua/LuaValueConversion.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonInstance.h"

#include "lua.hpp"

namespace
{
using SymbolMap = Map<Symbol, Symbol, std::less<Symbol>>;

// The material blend mode that makes a mesh draw as alpha-blended.
constexpr int32_t kAlphaBlendMode = 1;

template <class T>
T* AgentModule(Agent* pAgent)
{
    Node* node = pAgent != nullptr ? pAgent->GetNode() : nullptr;
    return node != nullptr ? node->GetObjData<T>(Symbol()) : nullptr;
}

// The agent's visibility, and "Runtime: Visible" of its runtime set with it (its key callbacks fire
// on the change).
void SetAgentHidden(Agent* pAgent, bool bHidden)
{
    pAgent->SetHidden(bHidden);
    if (PropertySet* runtime = pAgent->GetRuntimeProps())
        runtime->SetKeyValue(PropertyKeys::RuntimeVisible, !bHidden);
}

// An absent flag reads false, so AgentHide(agent) shows the agent.
int luaAgentHide(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const bool bHidden = lua_toboolean(L, 2) != 0;
    const bool bRecursive = lua_toboolean(L, 3) != 0;
    lua_settop(L, 0);
    if (agent == nullptr)
        return 0;
    if (agent->IsHidden() != bHidden)
        SetAgentHidden(agent, bHidden);
    // The attached agents follow even when the agent itself was already so.
    if (bRecursive)
        agent->SetHiddenRecursive(bHidden);
    return 0;
}

int luaAgentIsHidden(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    lua_settop(L, 0);
    if (agent != nullptr)
        lua_pushboolean(L, agent->IsHidden());
    else
        lua_pushnil(L);
    return 1;
}

int luaAgentGetCamera(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    lua_settop(L, 0);
    Scene* scene = agent != nullptr ? agent->GetScene() : nullptr;
    Camera* camera = scene != nullptr ? scene->GetCamera() : nullptr;
    PushAgentToLua(L, camera != nullptr ? camera->GetAgent() : nullptr);
    return 1;
}

// The mover is made when the agent has none, even to disable it.
int luaAgentEnableMover(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const bool bEnabled = lua_toboolean(L, 2) != 0;
    if (agent == nullptr || agent->GetNode() == nullptr)
    {
        LogScriptError(L, "AgentEnableMover: no agent");
        lua_settop(L, 0);
        return 0;
    }
    lua_settop(L, 0);
    Node* node = agent->GetNode();
    Mover* mover = node->GetObjData<Mover>(Symbol());
    if (mover == nullptr)
    {
        MetaClassDescription* type = GetMetaClassDescription<Mover>();
        mover = static_cast<Mover*>(type->New());
        if (mover == nullptr)
            return 0;
        if (!node->AddObjData(Symbol(), type, mover))
        {
            type->Delete(mover);
            return 0;
        }
    }
    mover->SetAgent(agent);
    if (bEnabled)
        mover->mFlags.Clear(Mover::eMover_Disabled);
    else
        mover->mFlags.Set(Mover::eMover_Disabled);
    return 0;
}

int luaAgentResetSkeletonHomogenousInfo(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    Handle<Skeleton> hSkeleton;
    GetHandleFromLua(hSkeleton, L, 2);
    lua_settop(L, 0);
    if (agent == nullptr || hSkeleton.GetObject() == nullptr)
        return 0;
    if (SkeletonInstance* instance = AgentModule<SkeletonInstance>(agent))
        instance->ResetHomogenousInfo(hSkeleton);
    // Setting the mesh again makes it set itself up against the new skeleton.
    if (RenderObject_Mesh* mesh = GetAgentMeshObject(agent))
    {
        const Handle<D3DMesh> hMesh = mesh->GetFirstMeshHandle();
        mesh->SetMeshHandle(Handle<D3DMesh>());
        mesh->SetMeshHandle(hMesh);
    }
    return 0;
}

int luaAgentSetLightingForAllTextures(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const Symbol group(LuaTextArgument(L, 2).c_str());
    lua_settop(L, 0);
    PropertySet* props = agent != nullptr ? agent->GetAgentProps() : nullptr;
    const SymbolMap* held = props != nullptr ? props->GetKeyValue<SymbolMap>(kRenderLightingGroupsKey) : nullptr;
    if (held == nullptr)
        return 0;
    SymbolMap groups = *held;
    for (auto& entry : groups)
        entry.second = group;
    props->SetKeyValue(kRenderLightingGroupsKey, groups);
    return 0;
}

bool HasAlphaBlendedTexture(Agent* pAgent)
{
    RenderObject_Mesh* object = GetAgentMeshObject(pAgent);
    if (object == nullptr)
        return false;
    if (object->mbForceAsAlpha)
        return true;
    const D3DMesh* mesh = object->GetFirstMeshHandle().GetObject();
    if (mesh == nullptr)
        return false;
    const DCArray<QXMeshMaterial>& materials = mesh->mMeshData.mMaterials;
    for (int32_t i = 0; i < materials.GetSize(); ++i)
        if (GetMaterialHandleBlendMode(materials[i].mhMaterial) == kAlphaBlendMode)
            return true;
    return false;
}

int luaAgentHasAlphaBlendedTexture(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    lua_settop(L, 0);
    lua_pushboolean(L, HasAlphaBlendedTexture(agent));
    return 1;
}

int luaAgentGetControllers(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    lua_settop(L, 0);
    const AnimationManager* manager = AgentModule<AnimationManager>(agent);
    const int32_t count = manager != nullptr ? static_cast<int32_t>(manager->mpControllers.size()) : 0;
    lua_createtable(L, count, 0);
    if (manager == nullptr)
        return 1;
    int32_t key = 0;
    for (const Ptr<PlaybackController>& controller : manager->mpControllers)
    {
        ToLua(L, controller.Get(), GetMetaClassDescription<PlaybackController>());
        lua_rawseti(L, -2, ++key);
    }
    return 1;
}

int luaAgentGetPriorityOfHighestPriorityContoller(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    lua_settop(L, 0);
    int32_t highest = INT32_MIN;
    if (const AnimationManager* manager = AgentModule<AnimationManager>(agent))
        for (const Ptr<PlaybackController>& controller : manager->mpControllers)
            if (controller->mPriority > highest)
                highest = controller->mPriority;
    lua_pushnumber(L, static_cast<lua_Number>(highest));
    return 1;
}

const ScriptFunctionEntry kMeshAgentScriptFunctionEntries[] = {
    {"AgentGetPriorityOfHighestPriorityContoller", &luaAgentGetPriorityOfHighestPriorityContoller},
    {"AgentGetControllers", &luaAgentGetControllers},
    {"AgentHasAlphaBlendedTexture", &luaAgentHasAlphaBlendedTexture},
    {"AgentSetLightingForAllTextures", &luaAgentSetLightingForAllTextures},
    {"AgentResetSkeletonHomogenousInfo", &luaAgentResetSkeletonHomogenousInfo},
    {"AgentEnableMover", &luaAgentEnableMover},
    {"AgentGetCamera", &luaAgentGetCamera},
    {"AgentIsHidden", &luaAgentIsHidden},
    {"AgentHide", &luaAgentHide},
};

const ScriptFunctionCategory kMeshAgentScriptFunctions = {
    3, nullptr, kMeshAgentScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kMeshAgentScriptFunctionEntries) / sizeof(kMeshAgentScriptFunctionEntries[0]))};
} // namespace

bool ContributeMeshAgentScriptFunctions()
{
    return AddScriptFunctionContribution(kMeshAgentScriptFunctions);
}

void RemoveMeshAgentScriptFunctions()
{
    RemoveScriptFunctionContribution(kMeshAgentScriptFunctions);
}
