#include "save/SaveLoadScriptFunctions.h"

#include "address/ResourceConcreteLocation.h"
#include "lua.hpp"
#include "resources/bundle/ResourceBundle.h"
#include "save/SaveLoadManager.h"
#include "scene/camera/CameraLayer.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaFixedAnswer.h"
#include "script/lua/LuaResourceArguments.h"

#include <vector>

namespace
{
// A load skips rendering this many frames at least, so the torn-down world is never drawn.
constexpr int32_t kLoadRenderDelayFrames = 3;

// The bundle argument, locked and loaded on demand for the holder's life.
class LockedBundle
{
public:
    LockedBundle(lua_State* L, int index)
    {
        GetHandleFromLua(mHandle, L, index);
        if (HandleObjectInfo* record = mHandle.GetHandleObjectInfo())
            record->ModifyLockCount(1);
    }
    ~LockedBundle()
    {
        if (HandleObjectInfo* record = mHandle.GetHandleObjectInfo())
            record->ModifyLockCount(-1);
    }
    LockedBundle(const LockedBundle&) = delete;
    LockedBundle& operator=(const LockedBundle&) = delete;

    const HandleBase& GetHandle() const { return mHandle; }
    ResourceBundle* GetBundle() const { return mHandle.GetObject(); }

private:
    Handle<ResourceBundle> mHandle;
};

// The names of every enabled dynamic patch set, in the order the sets were made.
List<Symbol> EnabledDynamicPatchSetNames()
{
    std::vector<Ptr<ResourcePatchSet>> sets;
    ResourcePatchSet::GetAll(sets);
    List<Symbol> names;
    for (const Ptr<ResourcePatchSet>& set : sets)
    {
        if (IsEnabledDynamicPatchSet(*set))
            names.push_back(set->GetName());
    }
    return names;
}
} // namespace

int luaSaveGame(lua_State* L)
{
    String name = LuaTextArgument(L, 1).FileName();
    lua_settop(L, 0);
    Ptr<ResourceConcreteLocation> user = ResourceLocationFind(Symbol("<User>/"));
    // An empty name (or a folder) names no save.
    if (name.empty() || !name.SetExtension("bundle") || !user)
    {
        lua_pushnil(L);
        return 1;
    }
    if (!SaveLoadManager::FinishSave(user->GetAddress().CreateChildString(name)))
    {
        lua_pushnil(L);
        return 1;
    }
    lua_pushlstring(L, name.c_str(), name.size());
    return 1;
}

int luaSaveGameToBundle(lua_State* L)
{
    LockedBundle bundle(L, 1);
    lua_settop(L, 0);
    lua_pushboolean(L, bundle.GetBundle() != nullptr && SaveLoadManager::Save(bundle.GetHandle()));
    return 1;
}

int luaLoadGame(lua_State* L)
{
    Handle<ResourceBundle> bundle;
    GetHandleFromLua(bundle, L, 1);
    const String label = lua_type(L, 1) == LUA_TSTRING ? String(lua_tostring(L, 1)) : String();
    lua_settop(L, 0);
    // A bundle that cannot be loaded, or holds no readable record, is refused here: the running game
    // goes on untouched and the script hears false.
    const bool loadable =
        !bundle.IsEmpty() &&
        !SaveLoadManager::FindLoadableSaveGame(bundle, label.empty() ? nullptr : label.c_str()).IsEmpty();
    if (loadable)
    {
        RaiseRenderDelayFrames(kLoadRenderDelayFrames);
        SaveLoadManager::Load(bundle);
    }
    lua_pushboolean(L, loadable);
    return 1;
}

int luaNewGame(lua_State* L)
{
    const String file = LuaTextArgument(L, 1);
    lua_settop(L, 0);
    SaveLoadManager::NewGame(file, EnabledDynamicPatchSetNames());
    return 0;
}

int luaResetGame(lua_State* L)
{
    const String file = LuaTextArgument(L, 1);
    List<Symbol> names;
    if (lua_type(L, 2) == LUA_TTABLE)
    {
        lua_pushnil(L);
        while (lua_next(L, 2) != 0)
        {
            names.push_back(GetSymbolFromLua(L, -1));
            lua_pop(L, 1);
        }
    }
    lua_settop(L, 0);
    SaveLoadManager::NewGame(file, names);
    return 0;
}

int luaSaveLoadPreSave(lua_State* L)
{
    lua_settop(L, 0);
    SaveLoadManager::BeginSave();
    return 0;
}

int luaSaveLoadPostSave(lua_State* L)
{
    lua_settop(L, 0);
    SaveLoadManager::EndSave();
    return 0;
}

int luaSetSaveFinishedCallback(lua_State* L)
{
    const String text = LuaTextArgument(L, 1);
    lua_settop(L, 0);
    SaveLoadManager::SetSaveFinishedCallback(text);
    return 0;
}

int luaIsSaving(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushboolean(L, IsSavingBundles());
    return 1;
}

int luaBundleCreateResource(lua_State* L)
{
    LockedBundle bundle(L, 1);
    const String name = LuaTextArgument(L, 2);
    lua_settop(L, 0);
    const String extension = name.Extension();
    MetaClassDescription* type = FindMetaClassDescriptionByExtension(extension.c_str());
    ResourceBundle* target = bundle.GetBundle();
    if (target == nullptr || type == nullptr)
    {
        lua_pushnil(L);
        return 1;
    }
    return PushHandle(L, target->GetOrAddResource(name, type));
}

int luaBundleRemoveResource(lua_State* L)
{
    LockedBundle bundle(L, 1);
    const Symbol name = GetSymbolFromLua(L, 2);
    lua_settop(L, 0);
    ResourceBundle* target = bundle.GetBundle();
    lua_pushboolean(L, target != nullptr && target->RemoveResource(name));
    return 1;
}

int luaBundleGetResource(lua_State* L)
{
    LockedBundle bundle(L, 1);
    const Symbol name = GetSymbolFromLua(L, 2);
    lua_settop(L, 0);
    ResourceBundle* target = bundle.GetBundle();
    const HandleBase found = target != nullptr ? target->FindResource(name) : HandleBase();
    if (found.IsEmpty() || found.GetObject() == nullptr)
    {
        lua_pushnil(L);
        return 1;
    }
    return PushHandle(L, found);
}

int luaBundleGetResources(lua_State* L)
{
    LockedBundle bundle(L, 1);
    MetaClassDescription* filter = nullptr;
    if (lua_gettop(L) >= 2)
    {
        if (lua_type(L, 2) == LUA_TSTRING)
            filter = FindMetaClassDescriptionByExtension(lua_tostring(L, 2));
        if (filter == nullptr)
            filter = FindMetaClassDescription(GetSymbolFromLua(L, 2));
    }
    lua_settop(L, 0);
    lua_newtable(L);
    ResourceBundle* source = bundle.GetBundle();
    if (source == nullptr)
        return 1;
    Set<Symbol, std::less<Symbol>> names;
    source->GetResourceNames(names, filter);
    lua_Integer index = 1;
    for (const Symbol& name : names)
    {
        PushSymbol(L, name);
        lua_rawseti(L, -2, static_cast<int>(index++));
    }
    return 1;
}

// Save indicators, images, banners and incremental saves: this platform has none. Each name has a
// function of its own, with its fixed answer.
int luaSaveLoadCreateBanner(lua_State* L)
{
    return luaFixedAnswer<LuaFixed::False>(L);
}

int luaSaveLoadHasAvailableSpace(lua_State* L)
{
    return luaFixedAnswer<LuaFixed::True>(L);
}

int luaSaveLoadRemoveUserFiles(lua_State* L)
{
    return luaFixedAnswer<LuaFixed::Nothing>(L);
}

int luaSaveLoadGetSystemWriteOpUnderwayMessage(lua_State* L)
{
    return luaFixedAnswer<LuaFixed::EmptyText>(L);
}

int luaSaveLoadSetSaveDisplayName(lua_State* L)
{
    return luaFixedAnswer<LuaFixed::Nothing>(L);
}

int luaGetSaveGameImage(lua_State* L)
{
    return luaFixedAnswer<LuaFixed::Nil>(L);
}

int luaCacheSaveGameImage(lua_State* L)
{
    return luaFixedAnswer<LuaFixed::Nothing>(L);
}

int luaSaveGameIncremental(lua_State* L)
{
    return luaFixedAnswer<LuaFixed::EmptyText>(L);
}

int luaDbgListSaveData(lua_State* L)
{
    return luaFixedAnswer<LuaFixed::Nothing>(L);
}

int luaSetupSaveIndicatorDisplay(lua_State* L)
{
    return luaFixedAnswer<LuaFixed::False>(L);
}

int luaSetSaveIndicatorColors(lua_State* L)
{
    return luaFixedAnswer<LuaFixed::False>(L);
}

int luaSetupSaveIndicatorSpinner(lua_State* L)
{
    return luaFixedAnswer<LuaFixed::False>(L);
}

int luaSetupSaveIndicatorFlipBook(lua_State* L)
{
    return luaFixedAnswer<LuaFixed::False>(L);
}

namespace
{
// The save-and-load names of this layer, in the order of the interface's list (the runtime-set pair
// between them is the scene layer's).
const ScriptFunctionEntry kSaveLoadManagerScriptFunctionEntries[] = {
    {"SaveLoadCreateBanner", &luaSaveLoadCreateBanner},
    {"SaveLoadHasAvailableSpace", &luaSaveLoadHasAvailableSpace},
    {"SaveLoadRemoveUserFiles", &luaSaveLoadRemoveUserFiles},
    {"SaveLoadGetSystemWriteOpUnderwayMessage", &luaSaveLoadGetSystemWriteOpUnderwayMessage},
    {"SaveLoadSetSaveDisplayName", &luaSaveLoadSetSaveDisplayName},
    {"GetSaveGameImage", &luaGetSaveGameImage},
    {"CacheSaveGameImage", &luaCacheSaveGameImage},
    {"SetSaveFinishedCallback", &luaSetSaveFinishedCallback},
    {"SaveLoadPostSave", &luaSaveLoadPostSave},
    {"SaveLoadPreSave", &luaSaveLoadPreSave},
    {"NewGame", &luaNewGame},
    {"ResetGame", &luaResetGame},
    {"LoadGame", &luaLoadGame},
    {"SaveGameIncremental", &luaSaveGameIncremental},
    {"SaveGameToBundle", &luaSaveGameToBundle},
    {"DbgListSaveData", &luaDbgListSaveData},
    {"SetupSaveIndicatorDisplay", &luaSetupSaveIndicatorDisplay},
    {"SetSaveIndicatorColors", &luaSetSaveIndicatorColors},
    {"SetupSaveIndicatorSpinner", &luaSetupSaveIndicatorSpinner},
    {"SetupSaveIndicatorFlipBook", &luaSetupSaveIndicatorFlipBook},
    {"IsSaving", &luaIsSaving},
    {"SaveGame", &luaSaveGame},
};

const ScriptFunctionEntry kBundleScriptFunctionEntries[] = {
    {"BundleGetResources", &luaBundleGetResources},
    {"BundleGetResource", &luaBundleGetResource},
    {"BundleRemoveResource", &luaBundleRemoveResource},
    {"BundleCreateResource", &luaBundleCreateResource},
};

const ScriptFunctionCategory kSaveLoadManagerScriptFunctions = {
    46, nullptr, kSaveLoadManagerScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kSaveLoadManagerScriptFunctionEntries) /
                         sizeof(kSaveLoadManagerScriptFunctionEntries[0]))};
const ScriptFunctionCategory kBundleScriptFunctions = {
    47, nullptr, kBundleScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kBundleScriptFunctionEntries) / sizeof(kBundleScriptFunctionEntries[0]))};
} // namespace

void ContributeSaveLoadManagerScriptFunctions()
{
    AddScriptFunctionContribution(kSaveLoadManagerScriptFunctions);
    AddScriptFunctionContribution(kBundleScriptFunctions);
}

void RemoveSaveLoadManagerScriptFunctions()
{
    RemoveScriptFunctionContribution(kBundleScriptFunctions);
    RemoveScriptFunctionContribution(kSaveLoadManagerScriptFunctions);
}
