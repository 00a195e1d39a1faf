#pragma once

// Resource arguments and results of script functions. A resource reaches Lua as the script object of
// its record (so one resource is always the same table while its script object lives) and comes back
// as a name (text or number), a name Symbol, or that script object. Nothing here loads a resource.

#include "resources/Handle.h"
#include "script/host/ScriptObject.h"
#include "script/lua/LuaArguments.h"

class HandleBase;
class HandleObjectInfo;
class MetaClassDescription;
class String;
struct lua_State;

// The object cache's record of the name typed pType, made when the cache has none.
void GetHandleFromName(HandleBase& out, const String& name, MetaClassDescription* pType);

// The record of a name of type pType (the type's extension appended to a name without one), of a
// name Symbol, or of a resource script object (whatever its type). Nil gives the empty handle
// silently; anything else the empty handle with a ScriptError report.
void GetHandleBaseFromLua(HandleBase& out, lua_State* L, int index, MetaClassDescription* pType);

// The record GetHandleBaseFromLua gives, reported the same way. A script object's record comes
// without a reference (the caller is done with it before anything can release it, or takes one);
// a name or a name Symbol leaves its reference in `held`.
HandleObjectInfo* GetRecordFromLua(lua_State* L, int index, MetaClassDescription* pType, HandleBase& held);

template <class T>
void GetHandleFromLua(Handle<T>& out, lua_State* L, int index)
{
    GetHandleBaseFromLua(out, L, index, GetMetaClassDescription<T>());
}

// Any record by argument: a text is parsed as an address ("locator" and "vhcache" addresses taken
// as they are, other schemes only when a location holds the resource; the extension picks the
// type), a Symbol names a record already in the cache, a resource script object gives its record;
// anything else the empty handle.
void GetHandleObjectInfoFromLua(HandleBase& out, lua_State* L, int index);

// The script object of the record's table, pushed (nil for an empty handle); returns the stack top.
int PushHandle(lua_State* L, const HandleBase& handle);
