#include "script/lua/LuaResourceArguments.h"

#include "script/host/ScriptError.h"

#include "address/ResourceAddress.h"
#include "address/ResourceAddressString.h"
#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"

#include "lua.hpp"

namespace
{
// The record behind a resource script object, or null.
HandleObjectInfo* RecordOf(const ScriptObject* object)
{
    if (object == nullptr || object->GetObject() == nullptr ||
        object->GetType() != GetMetaClassDescription<HandleObjectInfo>())
        return nullptr;
    return static_cast<HandleObjectInfo*>(object->GetObject());
}

// The same for the value at index (reported when it is no script object at all).
HandleObjectInfo* RecordOfScriptObject(lua_State* L, int index, bool quiet)
{
    return RecordOf(ScriptObjectOfLua(L, index, quiet));
}
} // namespace

void GetHandleFromName(HandleBase& out, const String& name, MetaClassDescription* pType)
{
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    const ResourceAddress address(name);
    if (cache == nullptr || address.IsEmpty())
    {
        out.Clear();
        return;
    }
    out = cache->FindOrCreate(address, pType);
}

void GetHandleBaseFromLua(HandleBase& out, lua_State* L, int index, MetaClassDescription* pType)
{
    out.Clear();
    // A table is neither a name nor a Symbol: the usual argument, a script object, skips both tests.
    const bool table = lua_type(L, index) == LUA_TTABLE;
    if (!table && LuaIsString(L, index))
    {
        String name;
        LuaReadText(L, index, name);
        if (name.Extension().empty() && pType != nullptr && pType->mpExt != nullptr && pType->mpExt[0] != '\0')
            name.SetExtension(pType->mpExt);
        GetHandleFromName(out, name, pType);
        return;
    }
    if (!table && IsLuaSymbol(L, index))
    {
        ObjCacheMgr* cache = ObjCacheMgr::Get();
        if (cache != nullptr)
            out = cache->FindOrCreate(ResourceAddress(GetSymbolFromLua(L, index)), pType);
        return;
    }
    // The resource type is not compared: a record of another type is handed on as it is.
    if (HandleObjectInfo* record = RecordOfScriptObject(L, index, false))
        out.SetObject(record);
}

HandleObjectInfo* GetRecordFromLua(lua_State* L, int index, MetaClassDescription* pType, HandleBase& held)
{
    held.Clear();
    if (lua_type(L, index) == LUA_TTABLE)
        return RecordOf(ScriptObjectOfTable(L, index, false));
    GetHandleBaseFromLua(held, L, index, pType);
    return held.GetHandleObjectInfo();
}

void GetHandleObjectInfoFromLua(HandleBase& out, lua_State* L, int index)
{
    out.Clear();
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    if (cache == nullptr)
        return;
    if (lua_type(L, index) == LUA_TSTRING)
    {
        String text;
        LuaReadText(L, index, text);
        const ResourceAddressString parsed(text);
        const int32_t scheme = parsed.mScheme;
        if (scheme == ResourceAddress::eScheme_None)
            return;
        if (scheme != ResourceAddress::eScheme_Locator && scheme != ResourceAddress::eScheme_VHCache &&
            ResourceAddress(parsed).Resolve().IsEmpty())
            return;
        out = cache->FindOrCreateFromString(parsed);
        return;
    }
    if (IsLuaSymbol(L, index))
    {
        // An address keeps no name text, so no extension can name a type: only a record the cache
        // already has is found.
        out = cache->Find(ResourceAddress(GetSymbolFromLua(L, index)));
        return;
    }
    if (lua_istable(L, index))
        if (HandleObjectInfo* record = RecordOfScriptObject(L, index, true))
            out.SetObject(record);
}

int PushHandle(lua_State* L, const HandleBase& handle)
{
    Ptr<ScriptObject> object = GetHandleScriptObject(handle);
    if (!object)
    {
        lua_pushnil(L);
        return lua_gettop(L);
    }
    return object->PushToLua(L);
}
