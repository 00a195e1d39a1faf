#include "script/ScriptObject.h"

#include "script/ScriptError.h"

#include "containers/ContainerInterface.h"
#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "meta/MetaTypeDescriber.h"

#include "lua.hpp"

#include <map>
#include <set>
#include <new>

namespace
{
const char kScriptObjectKey[] = "__ScriptObject";

// Object address to its script object, ordered by address. Main thread only.
std::map<void*, ScriptObject*>& ObjectMap()
{
    static std::map<void*, ScriptObject*> sMap;
    return sMap;
}

// Every live script object: a userdata found in a table is trusted only when it points at one of
// these (a script can store any userdata under "__ScriptObject").
std::set<ScriptObject*>& LiveObjects()
{
    static std::set<ScriptObject*> sObjects;
    return sObjects;
}

// The metatable of a proxy table by its bound type, when the script host has made it.
const char* MetatableNameFor(const MetaClassDescription* pType)
{
    return pType == GetMetaClassDescription<ContainerInterface>() ? "ContainerMetaTable" : "ScriptObjectMetaTable";
}
} // namespace

ScriptObject::ScriptObject(void* pObject, MetaClassDescription* pType)
{
    LiveObjects().insert(this);
    Bind(pObject, pType);
}

ScriptObject::~ScriptObject()
{
    Bind(nullptr, nullptr);
    ReleaseTable();
    LiveObjects().erase(this);
}

void ScriptObject::ForgetTable(lua_State* L)
{
    if (mpState != L)
        return;
    mppUserdata = nullptr;
    mTableRef = -1;
    mpState = nullptr;
}

void ScriptObject::Bind(void* pObject, MetaClassDescription* pType)
{
    if (mpObject != nullptr)
    {
        if (mpType != nullptr)
            PerformMetaOperation(mpObject, mpType, nullptr, eMetaOpId_ScriptUnlock, nullptr, nullptr);
        auto it = ObjectMap().find(mpObject);
        if (it != ObjectMap().end() && it->second == this)
            ObjectMap().erase(it);
    }
    mpObject = pObject;
    mpType = pType;
    if (pObject != nullptr)
    {
        if (pType != nullptr)
            PerformMetaOperation(pObject, pType, nullptr, eMetaOpId_ScriptLock, nullptr, nullptr);
        ObjectMap()[pObject] = this;
    }
}

int ScriptObject::PushToLua(lua_State* L)
{
    if (mTableRef >= 0 && mpState == L)
    {
        lua_rawgeti(L, LUA_REGISTRYINDEX, mTableRef);
        return lua_gettop(L);
    }
    ReleaseTable();
    luaL_checkstack(L, 4, nullptr);
    lua_createtable(L, 0, 1);
    lua_pushstring(L, kScriptObjectKey);
    auto** slot = static_cast<ScriptObject**>(lua_newuserdata(L, sizeof(ScriptObject*)));
    *slot = this;
    lua_rawset(L, -3);
    luaL_getmetatable(L, MetatableNameFor(mpType));
    if (lua_istable(L, -1))
        lua_setmetatable(L, -2);
    else
        lua_pop(L, 1);
    lua_pushvalue(L, -1);
    mTableRef = luaL_ref(L, LUA_REGISTRYINDEX);
    mppUserdata = slot;
    mpState = L;
    return lua_gettop(L);
}

void ScriptObject::ReleaseTable()
{
    if (mppUserdata != nullptr)
        *mppUserdata = nullptr;
    mppUserdata = nullptr;
    if (mTableRef >= 0 && mpState != nullptr)
    {
        // A script still holding the table finds no object behind it.
        lua_rawgeti(mpState, LUA_REGISTRYINDEX, mTableRef);
        if (lua_istable(mpState, -1))
        {
            lua_pushstring(mpState, kScriptObjectKey);
            lua_pushnil(mpState);
            lua_rawset(mpState, -3);
        }
        lua_pop(mpState, 1);
        luaL_unref(mpState, LUA_REGISTRYINDEX, mTableRef);
    }
    mTableRef = -1;
    mpState = nullptr;
}

ContainerInterface* ScriptObject::GetContainer(lua_State* L) const
{
    if (mpType == nullptr || mpObject == nullptr)
        return nullptr;
    if (mpType != GetMetaClassDescription<ContainerInterface>())
    {
        LogScriptError(L, "expected a container, got %s", mpType->GetName().c_str());
        return nullptr;
    }
    return static_cast<ContainerInterface*>(mpObject);
}

Ptr<ScriptObject> FindScriptObject(void* pObject)
{
    if (pObject == nullptr)
        return nullptr;
    auto it = ObjectMap().find(pObject);
    return it == ObjectMap().end() ? nullptr : it->second;
}

Ptr<ScriptObject> GetOrCreateScriptObject(void* pObject, MetaClassDescription* pType)
{
    Ptr<ScriptObject> found = FindScriptObject(pObject);
    if (found || pObject == nullptr)
        return found;
    return new (std::nothrow) ScriptObject(pObject, pType);
}

namespace
{
// A container that goes while bound ends its script object, so scripts holding its table reach
// nothing rather than freed memory.
void EndContainerScriptObject(ContainerInterface* pContainer)
{
    auto it = ObjectMap().find(pContainer);
    if (it != ObjectMap().end())
        DeleteScriptObject(it->second);
}
} // namespace

Ptr<ScriptObject> GetContainerScriptObject(ContainerInterface* pContainer)
{
    SetContainerScriptObjectEndHook(&EndContainerScriptObject);
    return GetOrCreateScriptObject(pContainer, GetMetaClassDescription<ContainerInterface>());
}

void DeleteScriptObject(ScriptObject* pScriptObject)
{
    delete pScriptObject;
}

void ForgetScriptObjectTables(lua_State* L)
{
    for (ScriptObject* pObject : LiveObjects())
        pObject->ForgetTable(L);
}

int ScriptObjectToString(lua_State* L)
{
    if (!IsScriptObjectTable(L, 1))
        return 0;
    Ptr<ScriptObject> object = GetScriptObjectFromLua(L, 1, true);
    if (!object)
        return 0;
    String name("unknown script object");
    if (object->GetObject() != nullptr && object->GetType() != nullptr &&
        PerformMetaOperation(object->GetObject(), object->GetType(), nullptr, eMetaOpId_GetName, nullptr, &name) ==
            eMetaOp_Skipped)
        name = "QX Object";
    lua_pushfstring(L, "\"%s\"", name.c_str());
    return 1;
}

const luaL_Reg* GetScriptObjectMetatableFields()
{
    static const luaL_Reg kFields[] = {{"__tostring", &ScriptObjectToString}, {nullptr, nullptr}};
    return kFields;
}

bool IsScriptObjectTable(lua_State* L, int index)
{
    if (!lua_istable(L, index))
        return false;
    lua_pushstring(L, kScriptObjectKey);
    lua_rawget(L, index < 0 && index > LUA_REGISTRYINDEX ? index - 1 : index);
    const bool result = lua_isuserdata(L, -1) != 0;
    lua_pop(L, 1);
    return result;
}

Ptr<ScriptObject> GetScriptObjectFromLua(lua_State* L, int index, bool quiet)
{
    const int type = lua_type(L, index);
    if (type == LUA_TNIL)
        return nullptr;
    if (type != LUA_TTABLE)
    {
        LogScriptError(L, "expected a script object, got %s", type == LUA_TNONE ? "no value" : lua_typename(L, type));
        return nullptr;
    }
    lua_pushstring(L, kScriptObjectKey);
    lua_rawget(L, index < 0 && index > LUA_REGISTRYINDEX ? index - 1 : index);
    Ptr<ScriptObject> result;
    if (lua_isuserdata(L, -1))
    {
        auto** slot = static_cast<ScriptObject**>(lua_touserdata(L, -1));
        if (lua_type(L, -1) == LUA_TUSERDATA && lua_rawlen(L, -1) == sizeof(ScriptObject*) &&
            LiveObjects().count(*slot) != 0)
            result = *slot;
    }
    else if (!(lua_isnil(L, -1) && quiet))
        LogScriptError(L, "table is not a script object");
    lua_pop(L, 1);
    return result;
}
