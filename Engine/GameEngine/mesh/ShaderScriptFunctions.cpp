#include "mesh/ShaderScriptFunctions.h"

#include <cstring>
#include <strings.h>

#include "containers/Map.h"
#include "containers/Set.h"
#include "core/diag/Diagnostics.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "mesh/MeshScriptArguments.h"
#include "mesh/RenderObject_Mesh.h"
#include "meta/ContainerInstantiations.h"
#include "properties/PropertySet.h"
#include "render/D3DMesh.h"
#include "render/QXTexture.h"
#include "render/effects/QXEffectCache.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/functions/AgentScriptArguments.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaResourceArguments.h"

#include "lua.hpp"

namespace
{
using SymbolSet = Set<Symbol, std::less<Symbol>>;
using SymbolMap = Map<Symbol, Symbol, std::less<Symbol>>;

const Symbol kLightGroupsKey("Light Groups");
const Symbol kRenderConstantAlphaKey("Render Constant Alpha");

// Texture names of this many bytes or more are not hashed: the function does nothing.
constexpr size_t kMaxTextureNameBytes = 1024;

// The key of a texture setting: the texture's base name followed by the suffix, hashed as one
// Symbol. A text names the texture itself, whose ".d3dtx" extension (that exact extension, in any
// case) is dropped while any other is kept; any other argument is resolved to the texture, whose
// own name loses its extension. A texture that cannot be had contributes nothing before the suffix.
// False when the name is too long to hash.
bool TextureSettingKey(lua_State* L, int index, const char* suffix, Symbol& key)
{
    if (lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER)
    {
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        if (length >= kMaxTextureNameBytes)
            return false;
        const char* dot = static_cast<const char*>(memrchr(text, '.', length));
        if (dot != nullptr && length - static_cast<size_t>(dot + 1 - text) == 5 &&
            strncasecmp(dot + 1, "d3dtx", 5) == 0)
            length = static_cast<size_t>(dot - text);
        key = Symbol(String(text, length).c_str());
    }
    else
    {
        Handle<QXTexture> hTexture;
        GetHandleFromLua(hTexture, L, index);
        const QXTexture* texture = hTexture.GetObject();
        key = Symbol();
        if (texture != nullptr)
        {
            const String& name = texture->mName;
            const size_t dot = name.rfind('.');
            key = Symbol((dot == String::npos ? name : name.substr(0, dot)).c_str());
        }
    }
    key.Concat(suffix);
    return true;
}

// Writes the number argument 3 to the agent's texture key of the suffix.
int SetTextureFloat(lua_State* L, const char* suffix)
{
    Agent* agent = GetAgentFromLua(L, 1);
    Symbol key;
    const bool bKey = TextureSettingKey(L, 2, suffix, key);
    const float value = LuaReadNumber(L, 3);
    lua_settop(L, 0);
    PropertySet* props = agent != nullptr ? agent->GetAgentProps() : nullptr;
    if (props != nullptr && bKey)
        props->SetKeyValue(key, value);
    return 0;
}

int luaShaderSetMoveU(lua_State* L)
{
    return SetTextureFloat(L, " - Move U");
}

int luaShaderSetMoveV(lua_State* L)
{
    return SetTextureFloat(L, " - Move V");
}

int luaShaderSetScaleU(lua_State* L)
{
    return SetTextureFloat(L, " - Scale U");
}

int luaShaderSetScaleV(lua_State* L)
{
    return SetTextureFloat(L, " - Scale V");
}

int luaShaderSetRotate(lua_State* L)
{
    return SetTextureFloat(L, " - Rotate");
}

int luaShaderHideTexture(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    Symbol key;
    const bool bKey = TextureSettingKey(L, 2, " - Visible", key);
    const bool bHide = lua_toboolean(L, 3) != 0;
    lua_settop(L, 0);
    PropertySet* props = agent != nullptr ? agent->GetAgentProps() : nullptr;
    if (props != nullptr && bKey)
        props->SetKeyValue(key, !bHide);
    return 0;
}

// The agent's scene property set, or null.
PropertySet* AgentSceneProps(Agent* pAgent)
{
    return pAgent != nullptr ? pAgent->GetSceneProps() : nullptr;
}

// LightAddGroup and LightRemoveGroup: the group's membership in the scene set's "Light Groups",
// written back only when it changes.
int ChangeLightGroup(lua_State* L, bool bAdd)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const String groupText = LuaTextArgument(L, 2);
    const Symbol group(groupText.c_str());
    lua_settop(L, 0);
    if (agent == nullptr)
        return 0;
    EngineLog(LogLevel::Ordinary, "ScriptOutput", "%s light group %s\n", agent->GetName().c_str(), groupText.c_str());
    PropertySet* props = AgentSceneProps(agent);
    if (props == nullptr)
        return 0;
    SymbolSet groups;
    if (const SymbolSet* held = props->GetKeyValue<SymbolSet>(kLightGroupsKey))
        groups = *held;
    const bool bPresent = groups.count(group) != 0;
    if (bAdd == bPresent)
        return 0;
    if (bAdd)
        groups.insert(group);
    else
        groups.erase(group);
    props->SetKeyValue(kLightGroupsKey, groups);
    return 0;
}

int luaLightAddGroup(lua_State* L)
{
    return ChangeLightGroup(L, true);
}

int luaLightRemoveGroup(lua_State* L)
{
    return ChangeLightGroup(L, false);
}

int luaShaderSetLightGroup(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const Symbol group(LuaTextArgument(L, 2).c_str());
    const bool bSceneProps = lua_gettop(L) == 3 ? lua_toboolean(L, 3) != 0 : true;
    lua_settop(L, 0);
    RenderObject_Mesh* mesh = GetAgentMeshObject(agent);
    if (mesh == nullptr)
        return 0;
    PropertySet* target = bSceneProps ? AgentSceneProps(agent) : agent->GetAgentProps();
    if (target == nullptr)
        return 0;
    SymbolMap groups;
    if (const SymbolMap* held = target->GetKeyValue<SymbolMap>(kRenderLightingGroupsKey))
        groups = *held;
    const int32_t count = mesh->GetMeshInstanceCount();
    for (int32_t i = 0; i < count; ++i)
        groups[MeshInstanceSymbol(*mesh->GetMeshInstance(i))] = group;
    target->SetKeyValue(kRenderLightingGroupsKey, groups);
    return 0;
}

// ShaderSwapTexture and ShaderOverrideTexture: the replacement drawn wherever the mesh used the
// texture of that name.
int OverrideNamedTexture(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    Handle<QXTexture> hReplaced;
    GetHandleFromLua(hReplaced, L, 2);
    Handle<QXTexture> hReplacement;
    GetHandleFromLua(hReplacement, L, 3);
    lua_settop(L, 0);
    RenderObject_Mesh* mesh = GetAgentMeshObject(agent);
    if (mesh != nullptr && hReplacement.GetObject() != nullptr)
        mesh->OverrideTexture(hReplacement, hReplaced.GetObjectName());
    return 0;
}

int luaShaderOverrideTexture(lua_State* L)
{
    return OverrideNamedTexture(L);
}

int luaShaderSwapTexture(lua_State* L)
{
    return OverrideNamedTexture(L);
}

int luaShaderOverrideAllTextures(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    Handle<QXTexture> hTexture;
    GetHandleFromLua(hTexture, L, 2);
    lua_settop(L, 0);
    RenderObject_Mesh* mesh = GetAgentMeshObject(agent);
    if (mesh != nullptr && hTexture.GetObject() != nullptr)
        mesh->OverrideAllTextures(hTexture, 0);
    return 0;
}

int luaShaderRestoreAllTextures(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    lua_settop(L, 0);
    if (RenderObject_Mesh* mesh = GetAgentMeshObject(agent))
        mesh->RestoreAllTextures();
    return 0;
}

int luaShaderSetAlphaBuffer(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const float alpha = LuaReadNumber(L, 2);
    lua_settop(L, 0);
    if (GetAgentMeshObject(agent) != nullptr)
        agent->GetAgentProps()->SetKeyValue(kRenderConstantAlphaKey, alpha);
    return 0;
}

int luaShaderGetAverageAlphaBuffer(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushnumber(L, 1.0);
    return 1;
}

int luaDbgListShaders(lua_State* L)
{
    const String filter = LuaTextArgument(L, 1);
    lua_settop(L, 0);
    QXEffectCache::DumpStatus(filter.c_str());
    return 0;
}

// The functions that keep their place in the interface and do nothing, each a function of its own.
int DropArguments(lua_State* L)
{
    lua_settop(L, 0);
    return 0;
}

int luaShaderRestoreAllTexturesFromTable(lua_State* L)
{
    return DropArguments(L);
}

int luaShaderRestoreAllToonOutlineColorsFromTable(lua_State* L)
{
    return DropArguments(L);
}

int luaShaderOverrideAllToonOutlineColors(lua_State* L)
{
    return DropArguments(L);
}

int luaShaderSetToonOutlineColor(lua_State* L)
{
    return DropArguments(L);
}

int luaShaderSetRenderScale(lua_State* L)
{
    return DropArguments(L);
}

int luaShaderAdjustAlphaBuffer(lua_State* L)
{
    return DropArguments(L);
}

int luaShaderOverrideLightMapTexture(lua_State* L)
{
    return DropArguments(L);
}

int luaShaderOverrideLightMapTexturesInScene(lua_State* L)
{
    return DropArguments(L);
}

int luaShaderOverrideLightMapTextures(lua_State* L)
{
    return DropArguments(L);
}

const ScriptFunctionEntry kShaderScriptFunctionEntries[] = {
    {"DbgListShaders", &luaDbgListShaders},
    {"ShaderRestoreAllTexturesFromTable", &luaShaderRestoreAllTexturesFromTable},
    {"ShaderRestoreAllTextures", &luaShaderRestoreAllTextures},
    {"ShaderOverrideAllTextures", &luaShaderOverrideAllTextures},
    {"ShaderRestoreAllToonOutlineColorsFromTable", &luaShaderRestoreAllToonOutlineColorsFromTable},
    {"ShaderOverrideAllToonOutlineColors", &luaShaderOverrideAllToonOutlineColors},
    {"ShaderSetToonOutlineColor", &luaShaderSetToonOutlineColor},
    {"ShaderSetRenderScale", &luaShaderSetRenderScale},
    {"ShaderAdjustAlphaBuffer", &luaShaderAdjustAlphaBuffer},
    {"ShaderGetAverageAlphaBuffer", &luaShaderGetAverageAlphaBuffer},
    {"ShaderSetAlphaBuffer", &luaShaderSetAlphaBuffer},
    {"ShaderOverrideLightMapTexture", &luaShaderOverrideLightMapTexture},
    {"ShaderOverrideLightMapTexturesInScene", &luaShaderOverrideLightMapTexturesInScene},
    {"ShaderOverrideLightMapTextures", &luaShaderOverrideLightMapTextures},
    {"ShaderOverrideTexture", &luaShaderOverrideTexture},
    {"ShaderSwapTexture", &luaShaderSwapTexture},
    {"ShaderHideTexture", &luaShaderHideTexture},
    {"ShaderSetRotate", &luaShaderSetRotate},
    {"ShaderSetScaleV", &luaShaderSetScaleV},
    {"ShaderSetScaleU", &luaShaderSetScaleU},
    {"ShaderSetMoveV", &luaShaderSetMoveV},
    {"ShaderSetMoveU", &luaShaderSetMoveU},
    {"ShaderSetLightGroup", &luaShaderSetLightGroup},
    {"LightRemoveGroup", &luaLightRemoveGroup},
    {"LightAddGroup", &luaLightAddGroup},
};

const ScriptFunctionCategory kShaderScriptFunctions = {
    24, nullptr, kShaderScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kShaderScriptFunctionEntries) / sizeof(kShaderScriptFunctionEntries[0]))};
} // namespace

bool ContributeShaderScriptFunctions()
{
    return AddScriptFunctionContribution(kShaderScriptFunctions);
}

void RemoveShaderScriptFunctions()
{
    RemoveScriptFunctionContribution(kShaderScriptFunctions);
}
