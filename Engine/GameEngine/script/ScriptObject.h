#pragma once

// The Lua side of one engine object. Scripts never hold engine pointers: they hold a proxy table
// whose raw field "__ScriptObject" is a userdata pointing back to the ScriptObject, which knows the
// object and its type description. There is at most one ScriptObject per object address; it is
// made the first time the object is handed to Lua and deleted by its owner (DeleteScriptObject),
// which also cuts the proxy table loose so that a script still holding it reads nothing.
//
// Main thread only: every call takes the one Lua state its proxy table lives in.

#include "core/object/Ptr.h"

#include <cstdint>

class ContainerInterface;
class MetaClassDescription;
struct lua_State;
struct luaL_Reg;

class ScriptObject
{
public:
    ScriptObject(void* pObject, MetaClassDescription* pType);
    ~ScriptObject();
    ScriptObject(const ScriptObject&) = delete;
    ScriptObject& operator=(const ScriptObject&) = delete;

    void* GetObject() const { return mpObject; }
    MetaClassDescription* GetType() const { return mpType; }

    // Rebinds to another object (null unbinds): the old object is unlocked and leaves the object
    // map, the new one is locked and entered.
    void Bind(void* pObject, MetaClassDescription* pType);

    // Pushes the proxy table, making it on first use, and returns its stack index.
    int PushToLua(lua_State* L);
    bool HasTable() const { return mTableRef >= 0; }
    // The state is closing: its proxy table goes with it, unreferenced.
    void ForgetTable(lua_State* L);

    // The typed object behind the script object: the object when its type description is exactly
    // that of ContainerInterface; null silently when nothing is bound, null with a ScriptError
    // report for any other type (a derived type is refused too).
    ContainerInterface* GetContainer(lua_State* L) const;

    void ModifyRefCount(int32_t delta) { __atomic_add_fetch(&mRefCount, delta, __ATOMIC_ACQ_REL); }
    int32_t GetRefCount() const { return __atomic_load_n(&mRefCount, __ATOMIC_ACQUIRE); }

private:
    void ReleaseTable();

    int32_t mRefCount = 0;
    int32_t mTableRef = -1;
    void* mpObject = nullptr;
    MetaClassDescription* mpType = nullptr;
    ScriptObject** mppUserdata = nullptr;
    lua_State* mpState = nullptr; // the state holding the proxy table, while there is one
};

// Counted by Ptr; a count of zero deletes nothing (the owner ends the object explicitly).
inline void PtrModifyRefCount(ScriptObject* object, int delta)
{
    object->ModifyRefCount(delta);
}

Ptr<ScriptObject> FindScriptObject(void* pObject);
// The existing script object of the address, else a new one bound to it (null for a null address
// or when memory runs out).
Ptr<ScriptObject> GetOrCreateScriptObject(void* pObject, MetaClassDescription* pType);
Ptr<ScriptObject> GetContainerScriptObject(ContainerInterface* pContainer);
// Ends a script object: unbinds it and cuts its proxy table loose. Null is ignored.
void DeleteScriptObject(ScriptObject* pScriptObject);
// Before a Lua state closes: every proxy table in it is forgotten (the state frees them itself).
void ForgetScriptObjectTables(lua_State* L);

// "__tostring" of the script-object metatables: the bound object's name (its type's name operation,
// "QX Object" for types without one, "unknown script object" when nothing is bound) in double
// quotes; no value for anything that is not a live script object.
int ScriptObjectToString(lua_State* L);
// The fields of "ScriptObjectMetaTable" (a list ended by a null name): "__tostring".
const luaL_Reg* GetScriptObjectMetatableFields();

// True when the value is a table whose raw "__ScriptObject" field is a userdata.
bool IsScriptObjectTable(lua_State* L, int index);

// The script object behind a proxy table. Nil gives null silently; a table whose "__ScriptObject"
// is a userdata gives its object (null, silently, once the object was deleted); a table without
// it gives null with a ScriptError report unless the field is nil and quiet is set; anything else,
// an absent argument included, gives null with a report.
Ptr<ScriptObject> GetScriptObjectFromLua(lua_State* L, int index, bool quiet);
