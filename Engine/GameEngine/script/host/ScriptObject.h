#pragma once

// The Lua side of one engine object. Scripts never hold engine pointers: they hold a proxy table
// whose raw field "__ScriptObject" is a userdata pointing back to the ScriptObject, which knows the
// object and its type description. There is at most one ScriptObject per object address; it is
// made the first time the object is handed to Lua and ends in one of three ways: its owner deletes
// it with the object (DeleteScriptObject, which cuts the proxy table loose so that a script still
// holding it reads nothing), the Lua collector finalises a proxy table that was made collectable,
// or scripting shuts down (DeleteStrongScriptObjects, DeleteCollectableScriptObjects).
//
// Every script object sits in one of two lists: the strong list (its table, if any, is held by a
// registry reference) or the collectable list (its table sits in the weak object table of the
// booted state, so it lives exactly as long as scripts reach it). A Lua state that the script host
// did not boot has no weak object table: there a collectable table stays referenced until the
// state closes (ForgetScriptObjectTables), and its script object goes with it.
//
// Main thread only: every call takes the Lua state its proxy table lives in.

#include "core/object/ListNode.h"
#include "core/object/Ptr.h"
#include "core/object/WeakPtr.h"
#include "core/text/String.h"

#include <cstddef>
#include <cstdint>

class Agent;
class ContainerInterface;
class HandleBase;
class HandleObjectInfo;
class MetaClassDescription;
class MetaMemberDescription;
class PropertySet;
template <class T>
class Handle;
struct lua_State;
struct luaL_Reg;

class ScriptObject : public ListNode<ScriptObject, 0>, public WeakPointerID
{
public:
    enum : uint32_t
    {
        eFlag_Collectable = 0x1, // the proxy table is held weakly
        eFlag_Collected = 0x2,   // the collector finalised the userdata (on the way to deletion)
        eFlag_InStrongList = 0x200,
        eFlag_InCollectableList = 0x800,
    };

    // Blocks of the "ScriptObject" pool; null when it is exhausted.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // Linked at the tail of the strong list, with no table, bound to the object.
    ScriptObject(void* pObject, MetaClassDescription* pType);
    ~ScriptObject() override;
    ScriptObject(const ScriptObject&) = delete;
    ScriptObject& operator=(const ScriptObject&) = delete;

    void* GetObject() const { return mpObject; }
    MetaClassDescription* GetType() const { return mpType; }
    uint32_t GetFlags() const { return mFlags; }

    // Rebinds to another object (null unbinds): the old object is unlocked and leaves the object
    // map, the new one is locked and entered.
    void Bind(void* pObject, MetaClassDescription* pType);

    // Pushes the proxy table, making it on first use, and returns its stack index. Unless keepStrong
    // is set, an object of a type whose script objects are collectable is made collectable.
    int PushToLua(lua_State* L, bool keepStrong = false);
    // Builds a new proxy table (dropping any old one without clearing it).
    void CreateTable(lua_State* L);
    // From now on the proxy table lives only as long as scripts reach it; tableOnTop says the
    // table is on top of the stack already.
    void MakeCollectable(lua_State* L, bool tableOnTop);
    // Drops the proxy table; with clearField, a table still reachable loses its "__ScriptObject".
    void ReleaseTable(bool clearField);
    // The engine lets go: deleted at once when there is no table (unless already collectable),
    // else made collectable.
    void ReleaseToScripts(lua_State* L);
    // True when a proxy table exists and still holds the userdata. The stack is left as found.
    bool HasValidTable(lua_State* L);
    bool HasTable() const { return mTableRef >= 0; }
    // The state is closing (or closed): the table goes with it, unreferenced and untouched.
    void ForgetTable();

    // Names the bound type for messages: "Handle<type>" for a resource record, else the type's
    // name; empty when nothing is bound.
    String GetTypeName() const;

    // The typed object behind the script object. A resource record gives its object when the
    // record's type is exactly T (touched and loaded on demand; null when it does not load) and null
    // with a ScriptError report for any other record type; an object of exactly type T gives itself;
    // nothing bound gives null silently; any other type null with a report. Derived types are
    // refused: the type is compared by identity.
    void* GetTypedObject(lua_State* L, MetaClassDescription* pWanted) const;
    ContainerInterface* GetContainer(lua_State* L) const;
    // The agent behind the object: null silently when nothing is bound, else null with a report
    // (no agent type exists yet, so nothing is ever bound as one).
    Agent* GetAgent(lua_State* L) const;

    void ModifyRefCount(int32_t delta) { __atomic_add_fetch(&mRefCount, delta, __ATOMIC_ACQ_REL); }
    int32_t GetRefCount() const { return __atomic_load_n(&mRefCount, __ATOMIC_ACQUIRE); }

private:
    friend int ScriptObjectFinalizer(lua_State* L);
    friend Ptr<ScriptObject> FindScriptObjectInMap(void* pObject);
    friend void ForgetScriptObjectTables(lua_State* L);

    // Pushes the table (nil when there is none or the collector took it).
    void PushTable(lua_State* L);
    // The userdata of the table on top gets the finaliser's metatable.
    static void GiveTableFinalizer(lua_State* L);
    // A collectable object belongs to the collectable list, any other to the strong list.
    void UpdateList();
    // True when mTableRef is an entry of the weak object table rather than a registry reference.
    bool RefIsWeakIndex() const;
    bool IsWeaklyHeld() const
    {
        return (mFlags & (eFlag_Collectable | eFlag_Collected | eFlag_InCollectableList)) != 0;
    }

    int32_t mRefCount = 0;
    uint32_t mFlags = 0;
    int32_t mTableRef = -1;
    void* mpObject = nullptr;
    MetaClassDescription* mpType = nullptr;
    ScriptObject** mppUserdata = nullptr;
    // The main thread of the state holding the proxy table, while there is one.
    lua_State* mpState = nullptr;
};

// Counted by Ptr; a count of zero deletes nothing (the lifetime is explicit).
inline void PtrModifyRefCount(ScriptObject* object, int delta)
{
    object->ModifyRefCount(delta);
}

// Null for a null address, else the map's entry.
Ptr<ScriptObject> FindScriptObject(void* pObject);
// The map's entry, or null. A collectable entry whose table the collector already took is deleted
// on the spot (null).
Ptr<ScriptObject> FindScriptObjectInMap(void* pObject);
// A new script object bound to the address (null when the pool is exhausted).
Ptr<ScriptObject> CreateScriptObject(void* pObject, MetaClassDescription* pType);
// The existing script object of the address, else, for a non-null address, a new one.
Ptr<ScriptObject> GetOrCreateScriptObject(void* pObject, MetaClassDescription* pType);
Ptr<ScriptObject> GetContainerScriptObject(ContainerInterface* pContainer);
// The record is the object; null for a null record or an empty handle.
Ptr<ScriptObject> GetHandleScriptObject(HandleObjectInfo* pRecord);
Ptr<ScriptObject> GetHandleScriptObject(const HandleBase& handle);
// Ends a script object: unbinds it and cuts its proxy table loose. Null is ignored.
void DeleteScriptObject(ScriptObject* pScriptObject);

// A container value of a property set handed to scripts is tied to that set: script edits of the
// container are changes of the set, and the set stays loaded (one lock on its record) while the
// script object lives or until it is bound to another object.
void TieScriptObjectToOwnerSet(ScriptObject* pObject, const Handle<PropertySet>& hSet);
// The loaded set the script object is tied to, or null.
PropertySet* GetScriptObjectOwnerSet(const ScriptObject* pObject);

// Before a Lua state closes: every proxy table in it is forgotten (the state frees them itself) and
// the collectable script objects whose tables lived there are deleted.
void ForgetScriptObjectTables(lua_State* L);
// Scripting shuts down. While the booted state still exists: every object of the strong list is
// deleted. After it closed: every object still in the collectable list is deleted.
void DeleteStrongScriptObjects();
void DeleteCollectableScriptObjects();
int32_t GetStrongScriptObjectCount();
int32_t GetCollectableScriptObjectCount();

// "__tostring" of the script-object metatables: the bound object's name (its type's name operation,
// "QX Object" for types without one, "unknown script object" when nothing is bound) in double
// quotes; no value for anything that is not a live script object.
int ScriptObjectToString(lua_State* L);
// The fields of "ScriptObjectMetaTable" (a list ended by a null name): "__tostring".
const luaL_Reg* GetScriptObjectMetatableFields();
// "__gc" of the userdata of collectable proxy tables: deletes the script object.
int ScriptObjectFinalizer(lua_State* L);
// The fallback of the name operation: "QX Object".
int32_t GetObjectDisplayName(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pOut);

// True when the value is a table whose raw "__ScriptObject" field is a userdata.
bool IsScriptObjectTable(lua_State* L, int index);

// The script object behind a proxy table. Nil gives null silently; a table whose "__ScriptObject"
// is a userdata gives its object (null, silently, once the object was deleted); a table without
// it gives null with a ScriptError report unless the field is nil and quiet is set; anything else,
// an absent argument included, gives null with a report.
Ptr<ScriptObject> GetScriptObjectFromLua(lua_State* L, int index, bool quiet);
// The same without counting a reference, for callers done with the object before anything can end it.
ScriptObject* ScriptObjectOfLua(lua_State* L, int index, bool quiet);
// ScriptObjectOfLua for a value the caller has found to be a table.
ScriptObject* ScriptObjectOfTable(lua_State* L, int index, bool quiet);
// GetScriptObjectFromLua, then ScriptObject::GetAgent.
Agent* GetAgentFromScriptObject(lua_State* L, int index);
