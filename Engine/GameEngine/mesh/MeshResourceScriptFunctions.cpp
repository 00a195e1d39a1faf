#include "mesh/MeshResourceScriptFunctions.h"

#include "core/diag/Diagnostics.h"
#include "mesh/RenderObject_Mesh.h"
#include "render/D3DMesh.h"
#include "render/QXTexture.h"
#include "render/materials/MaterialQueries.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaResourceArguments.h"

#include "lua.hpp"

namespace
{
// The mesh the argument names, stamped and loaded when needed; null when it cannot be had.
D3DMesh* MeshArgument(lua_State* L, int index, Handle<D3DMesh>& hMesh)
{
    GetHandleFromLua(hMesh, L, index);
    return hMesh.GetObject();
}

int luaMeshSetGlobalLODScale(lua_State* L)
{
    const float scale = LuaReadNumber(L, 1);
    lua_settop(L, 0);
    SetGlobalLODScale(scale);
    EngineLog(LogLevel::Ordinary, nullptr, "Global LOD Scale is now %g\n", static_cast<double>(GetGlobalLODScale()));
    return 0;
}

// The mesh is obtained (and so may load); it offers no diffuse texture.
int luaMeshGetDiffuseTexture(lua_State* L)
{
    Handle<D3DMesh> hMesh;
    (void)MeshArgument(L, 1, hMesh);
    lua_settop(L, 0);
    lua_pushnil(L);
    return 1;
}

// Both arguments are read; nothing is changed.
int luaMeshSetDiffuseTexture(lua_State* L)
{
    Handle<D3DMesh> hMesh;
    GetHandleFromLua(hMesh, L, 1);
    Handle<QXTexture> hTexture;
    GetHandleFromLua(hTexture, L, 2);
    lua_settop(L, 0);
    return 0;
}

// The blend mode of material `index` (0-based); nil without the mesh or outside its materials.
int luaMeshGetAlphaMode(lua_State* L)
{
    Handle<D3DMesh> hMesh;
    const D3DMesh* mesh = MeshArgument(L, 1, hMesh);
    const int32_t index = LuaReadInt(L, 2);
    lua_settop(L, 0);
    if (mesh == nullptr || index < 0 || index >= mesh->mMeshData.mMaterials.GetSize())
    {
        lua_pushnil(L);
        return 1;
    }
    lua_pushinteger(L, GetMaterialHandleBlendMode(mesh->mMeshData.mMaterials[index].mhMaterial));
    return 1;
}

int luaMeshGetVertCount(lua_State* L)
{
    Handle<D3DMesh> hMesh;
    const D3DMesh* mesh = MeshArgument(L, 1, hMesh);
    lua_settop(L, 0);
    lua_pushinteger(L, mesh != nullptr ? static_cast<int32_t>(mesh->mMeshData.mVertexCount) : 0);
    return 1;
}

// A name kept from other platforms: it ignores its arguments.
int luaMeshSetAlphaMode(lua_State* L)
{
    lua_settop(L, 0);
    return 0;
}

// In the order of the list of script functions.
const ScriptFunctionEntry kMeshResourceScriptEntries[] = {
    {"MeshSetGlobalLODScale", &luaMeshSetGlobalLODScale}, {"MeshGetDiffuseTexture", &luaMeshGetDiffuseTexture},
    {"MeshSetDiffuseTexture", &luaMeshSetDiffuseTexture}, {"MeshSetAlphaMode", &luaMeshSetAlphaMode},
    {"MeshGetAlphaMode", &luaMeshGetAlphaMode},           {"MeshGetVertCount", &luaMeshGetVertCount},
};

const ScriptFunctionCategory kMeshResourceScriptFunctions = {
    33, nullptr, kMeshResourceScriptEntries,
    static_cast<int32_t>(sizeof(kMeshResourceScriptEntries) / sizeof(kMeshResourceScriptEntries[0]))};
} // namespace

bool ContributeMeshResourceScriptFunctions()
{
    return AddScriptFunctionContribution(kMeshResourceScriptFunctions);
}

void RemoveMeshResourceScriptFunctions()
{
    RemoveScriptFunctionContribution(kMeshResourceScriptFunctions);
}
