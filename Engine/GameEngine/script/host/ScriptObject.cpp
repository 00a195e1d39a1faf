#include "script/host/ScriptObject.h"
#include "script/ScriptHostHooks.h"

#include "script/host/ScriptError.h"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptManagerState.h"

#include "containers/ContainerInterface.h"
#include "core/memory/ObjectPool.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "meta/MetaTypeDescriber.h"
#include "properties/PropertySet.h"
#include "resources/HandleBase.h"
#include "resources/HandleLock.h"
#include "resources/HandleObjectInfo.h"

#include "lua.hpp"

#include <map>
#include <unordered_map>
#include <unordered_set>

namespace
{
const char kScriptObjectKey[] = "__ScriptObject";

// Class flag of type descriptions whose script objects are collectable from their first push.
constexpr uint32_t kClassFlag_ScriptCollectable = 0x800;

static_assert(sizeof(ScriptObject) <= 80, "script objects are blocks of the ScriptObject pool");

// Object address to its script object, ordered by address. Main thread only.
std::map<void*, ScriptObject*>& ObjectMap()
{
    static std::map<void*, ScriptObject*> sMap;
    return sMap;
}

// Every live script object: a userdata found in a table is trusted only when it points at one of
// these (a script can store any userdata under "__ScriptObject"). Hashed, since every script-object
// argument asks.
std::unordered_set<ScriptObject*>& LiveObjects()
{
    static std::unordered_set<ScriptObject*> sObjects;
    return sObjects;
}

// The property set that owns the container behind a script object (PushPropertyValue): one lock on
// the set's record while the script object lives. Main thread only.
std::unordered_map<const ScriptObject*, HandleLock<PropertySet>>& OwnerSets()
{
    static std::unordered_map<const ScriptObject*, HandleLock<PropertySet>> sOwners;
    return sOwners;
}

// Lets go of the object's owner set; the lock goes after the entry left the map, since releasing
// the record may end the set and with it other script objects.
void ForgetOwnerSet(const ScriptObject* pObject)
{
    std::unordered_map<const ScriptObject*, HandleLock<PropertySet>>& owners = OwnerSets();
    if (owners.empty())
        return;
    auto it = owners.find(pObject);
    if (it == owners.end())
        return;
    HandleLock<PropertySet> released = it->second;
    owners.erase(it);
}

// The object last found live behind a proxy table: scripts call with the same object many times
// in a row, and this spares them the hashed look-up. A deleted object leaves it first.
ScriptObject*& LastFoundLive()
{
    static ScriptObject* sObject = nullptr;
    return sObject;
}

bool IsLiveObject(ScriptObject* pObject)
{
    if (pObject != nullptr && pObject == LastFoundLive())
        return true;
    if (LiveObjects().count(pObject) == 0)
        return false;
    LastFoundLive() = pObject;
    return true;
}

struct CountedList
{
    LinkedList<ScriptObject, 0> list;
    int32_t count = 0;
};

CountedList& StrongList()
{
    static CountedList sList;
    return sList;
}

CountedList& CollectableList()
{
    static CountedList sList;
    return sList;
}

// The weak object table exists only in the state the script host booted, from the registry
// references made at boot until they are released at shutdown (finalisers run by lua_close find
// none).
bool HasWeakObjectTable(lua_State* main)
{
    const ScriptManagerState& state = GetScriptManagerState();
    return main != nullptr && main == state.mainState && state.weakTableRef > 0;
}

const char* MetatableNameFor(const MetaClassDescription* pType, const void* pObject)
{
    if (pType == GetMetaClassDescription<ContainerInterface>())
        return "ContainerMetaTable";
    if (pType == GetMetaClassDescription<HandleObjectInfo>() && pObject != nullptr)
    {
        const MetaClassDescription* recordType = static_cast<const HandleObjectInfo*>(pObject)->GetType();
        if (recordType != nullptr && recordType == GetMetaClassDescription<PropertySet>())
            return "PropertySetMetaTable";
    }
    return "ScriptObjectMetaTable";
}

// Every script-object argument looks its proxy table up by this key. Pushing the text hashes and
// interns it each time; the booted state holds the interned string by a registry reference instead.
void PushScriptObjectKey(lua_State* L)
{
    const ScriptManagerState& state = GetScriptManagerState();
    if (state.scriptObjectKeyRef > 0 && (L == state.mainState || MainThreadOf(L) == state.mainState))
        lua_rawgeti(L, LUA_REGISTRYINDEX, state.scriptObjectKeyRef);
    else
        lua_pushstring(L, kScriptObjectKey);
}

void Unlink(ScriptObject* pObject, uint32_t flags)
{
    CountedList& from = (flags & ScriptObject::eFlag_InCollectableList) != 0 ? CollectableList() : StrongList();
    if (from.list.Remove(pObject))
        --from.count;
}
} // namespace

static_assert(ObjectFitsNamedPool<ScriptObject>(NamedPool::ScriptObject),
              "ScriptObject outgrew the blocks of its pool");

void* ScriptObject::operator new(size_t size) noexcept
{
    ObjectPool* pool = ObjectPool::GetNamedPool(NamedPool::ScriptObject);
    return pool != nullptr ? pool->Allocate(size, "ScriptObject") : nullptr;
}

void ScriptObject::operator delete(void* block) noexcept
{
    if (block != nullptr)
        ObjectPool::GetNamedPool(NamedPool::ScriptObject)->Free(block);
}

ScriptObject::ScriptObject(void* pObject, MetaClassDescription* pType)
{
    mFlags = eFlag_InStrongList;
    StrongList().list.AddTail(this);
    ++StrongList().count;
    LiveObjects().insert(this);
    Bind(pObject, pType);
}

ScriptObject::~ScriptObject()
{
    Unlink(this, mFlags);
    mFlags &= ~(eFlag_InStrongList | eFlag_InCollectableList);
    Bind(nullptr, nullptr);
    ForgetOwnerSet(this);
    ReleaseTable(true);
    if (mppUserdata != nullptr)
        *mppUserdata = nullptr;
    mppUserdata = nullptr;
    if (LastFoundLive() == this)
        LastFoundLive() = nullptr;
    LiveObjects().erase(this);
}

void ScriptObject::ForgetTable()
{
    mppUserdata = nullptr;
    mTableRef = -1;
    mpState = nullptr;
}

void ScriptObject::Bind(void* pObject, MetaClassDescription* pType)
{
    if (pObject != mpObject)
        ForgetOwnerSet(this);
    if (mpObject != nullptr)
    {
        if (mpType != nullptr)
            PerformMetaOperation(mpObject, mpType, nullptr, eMetaOpId_ScriptUnlock, nullptr, nullptr);
        auto it = ObjectMap().find(mpObject);
        if (it != ObjectMap().end() && it->second == this)
            ObjectMap().erase(it);
    }
    mpObject = pObject;
    mpType = pObject != nullptr ? pType : nullptr;
    if (pObject != nullptr)
    {
        if (pType != nullptr)
            PerformMetaOperation(pObject, pType, nullptr, eMetaOpId_ScriptLock, nullptr, nullptr);
        ObjectMap()[pObject] = this;
    }
}

bool ScriptObject::RefIsWeakIndex() const
{
    return IsWeaklyHeld() && mpState != nullptr && mpState == GetScriptManagerState().mainState;
}

void ScriptObject::PushTable(lua_State* L)
{
    if (mTableRef < 0 || mpState == nullptr)
        lua_pushnil(L);
    else if (RefIsWeakIndex())
    {
        if (HasWeakObjectTable(mpState))
            ScriptManager::WeakTablePush(L, mTableRef);
        else
            lua_pushnil(L); // shutting down: the weak object table is gone
    }
    else
        lua_rawgeti(L, LUA_REGISTRYINDEX, mTableRef);
}

void ScriptObject::CreateTable(lua_State* L)
{
    ReleaseTable(false);
    // The old userdata, if a script still holds its table, no longer names this object.
    if (mppUserdata != nullptr)
        *mppUserdata = nullptr;
    mppUserdata = nullptr;
    luaL_checkstack(L, 10, nullptr);
    lua_createtable(L, 0, 1);
    PushScriptObjectKey(L);
    auto** slot = static_cast<ScriptObject**>(lua_newuserdata(L, sizeof(ScriptObject*)));
    *slot = this;
    lua_rawset(L, -3);
    luaL_getmetatable(L, MetatableNameFor(mpType, mpObject));
    if (lua_istable(L, -1))
        lua_setmetatable(L, -2);
    else
        lua_pop(L, 1);
    mpState = MainThreadOf(L);
    mppUserdata = slot;
    // A collectable object that needs a new table holds it weakly from the start.
    if (IsWeaklyHeld() && HasWeakObjectTable(mpState))
    {
        GiveTableFinalizer(L);
        mTableRef = ScriptManager::WeakTableAdd(L);
    }
    else
        mTableRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

void ScriptObject::GiveTableFinalizer(lua_State* L)
{
    PushScriptObjectKey(L);
    lua_rawget(L, -2);
    luaL_getmetatable(L, "GarbageCollectedScriptObjectMetaTable");
    if (lua_type(L, -2) == LUA_TUSERDATA && lua_istable(L, -1))
        lua_setmetatable(L, -2);
    else
        lua_pop(L, 1);
    lua_pop(L, 1);
}

int ScriptObject::PushToLua(lua_State* L, bool keepStrong)
{
    if (mTableRef >= 0 && mpState != MainThreadOf(L))
        ForgetTable(); // a table of another state (closed or not) is not ours to touch
    if (mTableRef < 0)
        CreateTable(L);
    PushTable(L);
    if (lua_isnil(L, -1) && mTableRef >= 0)
    {
        // The collector took the table while this object lived on: a new one stands in.
        lua_pop(L, 1);
        CreateTable(L);
        PushTable(L);
    }
    if (!keepStrong && mpObject != nullptr && mpType != nullptr && (mpType->mFlags & kClassFlag_ScriptCollectable) != 0)
        MakeCollectable(L, true);
    return lua_gettop(L);
}

void ScriptObject::MakeCollectable(lua_State* L, bool tableOnTop)
{
    if ((mFlags & eFlag_Collectable) == 0)
    {
        const bool bootedState = mpState != nullptr && mpState == GetScriptManagerState().mainState;
        // Shutting down, the registry reference cannot become a weak entry any more.
        if (mTableRef >= 0 && bootedState && !HasWeakObjectTable(mpState))
            return;
        if (mTableRef >= 0 && bootedState)
        {
            luaL_checkstack(L, 4, nullptr);
            if (!tableOnTop)
                PushTable(L);
            if (lua_istable(L, -1))
            {
                GiveTableFinalizer(L);
                luaL_unref(L, LUA_REGISTRYINDEX, mTableRef);
                lua_pushvalue(L, -1);
                mTableRef = ScriptManager::WeakTableAdd(L);
            }
            if (!tableOnTop)
                lua_pop(L, 1);
        }
        mFlags |= eFlag_Collectable;
    }
    UpdateList();
}

void ScriptObject::UpdateList()
{
    const bool collectable = (mFlags & eFlag_Collectable) != 0;
    const uint32_t wanted = collectable ? eFlag_InCollectableList : eFlag_InStrongList;
    if ((mFlags & wanted) != 0)
        return;
    Unlink(this, mFlags);
    mFlags &= ~(eFlag_InStrongList | eFlag_InCollectableList);
    CountedList& to = collectable ? CollectableList() : StrongList();
    to.list.AddTail(this);
    ++to.count;
    mFlags |= wanted;
}

void ScriptObject::ReleaseTable(bool clearField)
{
    if (mTableRef < 0)
        return;
    lua_State* L = mpState;
    if (L == nullptr)
    {
        mTableRef = -1;
        return;
    }
    const bool weakIndex = RefIsWeakIndex();
    const bool weakTable = HasWeakObjectTable(L);
    if (clearField && (!weakIndex || weakTable))
    {
        luaL_checkstack(L, 4, nullptr);
        PushTable(L);
        if (lua_istable(L, -1))
        {
            PushScriptObjectKey(L);
            lua_pushnil(L);
            lua_rawset(L, -3);
        }
        lua_pop(L, 1);
    }
    if (!weakIndex)
        luaL_unref(L, LUA_REGISTRYINDEX, mTableRef); // a state the host did not boot holds every table strongly
    else if (weakTable)
        ScriptManager::WeakTableRemove(L, mTableRef);
    mTableRef = -1;
    mpState = nullptr;
}

void ScriptObject::ReleaseToScripts(lua_State* L)
{
    if (mTableRef < 0)
    {
        if ((mFlags & eFlag_Collectable) == 0)
            DeleteScriptObject(this);
        return;
    }
    PushToLua(L, true);
    MakeCollectable(L, true);
    lua_pop(L, 1);
}

bool ScriptObject::HasValidTable(lua_State* L)
{
    if (mTableRef < 0 || mpState != MainThreadOf(L))
        return false;
    PushTable(L);
    bool valid = false;
    if (lua_istable(L, -1))
    {
        PushScriptObjectKey(L);
        lua_rawget(L, -2);
        valid = lua_isuserdata(L, -1) != 0;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return valid;
}

String ScriptObject::GetTypeName() const
{
    if (mpType == nullptr)
        return String();
    if (mpType == GetMetaClassDescription<HandleObjectInfo>() && mpObject != nullptr)
    {
        const MetaClassDescription* recordType = static_cast<const HandleObjectInfo*>(mpObject)->GetType();
        return String("Handle<") + (recordType != nullptr ? recordType->GetName() : String()) + String(">");
    }
    return mpType->GetName();
}

void* ScriptObject::GetTypedObject(lua_State* L, MetaClassDescription* pWanted) const
{
    if (mpType == nullptr || mpObject == nullptr)
        return nullptr;
    if (mpType == GetMetaClassDescription<HandleObjectInfo>() && pWanted != mpType)
    {
        auto* record = static_cast<HandleObjectInfo*>(mpObject);
        if (record->GetType() != pWanted)
        {
            LogScriptError(L, "expected %s, got %s", pWanted->GetName().c_str(), GetTypeName().c_str());
            return nullptr;
        }
        return record->GetHandleObjectPointer();
    }
    if (mpType != pWanted)
    {
        LogScriptError(L, "expected %s, got %s", pWanted->GetName().c_str(), GetTypeName().c_str());
        return nullptr;
    }
    return mpObject;
}

ContainerInterface* ScriptObject::GetContainer(lua_State* L) const
{
    return static_cast<ContainerInterface*>(GetTypedObject(L, GetMetaClassDescription<ContainerInterface>()));
}

Agent* ScriptObject::GetAgent(lua_State* L) const
{
    if (mpType == nullptr || mpObject == nullptr)
        return nullptr;
    // Agents live above the script layer: their description comes through the host's slot.
    const ScriptSceneHooks& hooks = GetScriptHostHooks().scene;
    if (hooks.getAgentDescription && mpType == hooks.getAgentDescription())
        return static_cast<Agent*>(mpObject);
    LogScriptError(L, "expected an agent, got %s", GetTypeName().c_str());
    return nullptr;
}

Ptr<ScriptObject> FindScriptObject(void* pObject)
{
    if (pObject == nullptr)
        return nullptr;
    return FindScriptObjectInMap(pObject);
}

Ptr<ScriptObject> FindScriptObjectInMap(void* pObject)
{
    auto it = ObjectMap().find(pObject);
    if (it == ObjectMap().end())
        return nullptr;
    ScriptObject* found = it->second;
    if ((found->mFlags & ScriptObject::eFlag_Collectable) != 0 && found->mTableRef >= 0 && found->RefIsWeakIndex() &&
        HasWeakObjectTable(found->mpState))
    {
        lua_State* L = found->mpState;
        ScriptManager::WeakTablePush(L, found->mTableRef);
        const bool gone = lua_isnil(L, -1);
        lua_pop(L, 1);
        if (gone)
        {
            // The collector took the table; its finaliser has not run yet and will find nothing.
            DeleteScriptObject(found);
            return nullptr;
        }
    }
    return found;
}

Ptr<ScriptObject> CreateScriptObject(void* pObject, MetaClassDescription* pType)
{
    return new ScriptObject(pObject, pType);
}

Ptr<ScriptObject> GetOrCreateScriptObject(void* pObject, MetaClassDescription* pType)
{
    Ptr<ScriptObject> found = FindScriptObject(pObject);
    if (found || pObject == nullptr)
        return found;
    return CreateScriptObject(pObject, pType);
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

Ptr<ScriptObject> GetHandleScriptObject(HandleObjectInfo* pRecord)
{
    return GetOrCreateScriptObject(pRecord, GetMetaClassDescription<HandleObjectInfo>());
}

Ptr<ScriptObject> GetHandleScriptObject(const HandleBase& handle)
{
    return GetHandleScriptObject(handle.GetHandleObjectInfo());
}

void DeleteScriptObject(ScriptObject* pScriptObject)
{
    delete pScriptObject;
}

void ForgetScriptObjectTables(lua_State* L)
{
    lua_State* main = MainThreadOf(L);
    const std::unordered_set<ScriptObject*> objects = LiveObjects();
    for (ScriptObject* pObject : objects)
    {
        if (LiveObjects().count(pObject) == 0 || pObject->mpState != main)
            continue;
        const bool collectable = (pObject->GetFlags() & ScriptObject::eFlag_Collectable) != 0;
        pObject->ForgetTable();
        // Scripts owned it; with the state gone nothing can reach it.
        if (collectable)
            DeleteScriptObject(pObject);
    }
}

namespace
{
void DeleteAll(CountedList& list)
{
    while (ScriptObject* head = list.list.GetHead())
        DeleteScriptObject(head);
}
} // namespace

void DeleteStrongScriptObjects()
{
    DeleteAll(StrongList());
}

void DeleteCollectableScriptObjects()
{
    // The state is closed: the tables went with it.
    for (ScriptObject* pObject = CollectableList().list.GetHead(); pObject != nullptr;
         pObject = LinkedList<ScriptObject, 0>::Next(pObject))
        pObject->ForgetTable();
    DeleteAll(CollectableList());
}

int32_t GetStrongScriptObjectCount()
{
    return StrongList().count;
}

int32_t GetCollectableScriptObjectCount()
{
    return CollectableList().count;
}

int32_t GetObjectDisplayName(void*, MetaClassDescription*, MetaMemberDescription*, void* pOut)
{
    if (pOut != nullptr)
        *static_cast<String*>(pOut) = "QX Object";
    return eMetaOp_Succeed;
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
        GetObjectDisplayName(object->GetObject(), object->GetType(), nullptr, &name);
    lua_pushfstring(L, "\"%s\"", name.c_str());
    return 1;
}

const luaL_Reg* GetScriptObjectMetatableFields()
{
    static const luaL_Reg kFields[] = {{"__tostring", &ScriptObjectToString}, {nullptr, nullptr}};
    return kFields;
}

int ScriptObjectFinalizer(lua_State* L)
{
    auto** slot = static_cast<ScriptObject**>(lua_touserdata(L, 1));
    if (slot != nullptr && lua_rawlen(L, 1) == sizeof(ScriptObject*) && *slot != nullptr &&
        LiveObjects().count(*slot) != 0)
    {
        ScriptObject* object = *slot;
        object->mFlags = (object->mFlags & ~ScriptObject::eFlag_Collectable) | ScriptObject::eFlag_Collected;
        DeleteScriptObject(object);
    }
    lua_settop(L, 0);
    return 0;
}

bool IsScriptObjectTable(lua_State* L, int index)
{
    if (!lua_istable(L, index))
        return false;
    PushScriptObjectKey(L);
    lua_rawget(L, index < 0 && index > LUA_REGISTRYINDEX ? index - 1 : index);
    const bool result = lua_isuserdata(L, -1) != 0;
    lua_pop(L, 1);
    return result;
}

Ptr<ScriptObject> GetScriptObjectFromLua(lua_State* L, int index, bool quiet)
{
    return ScriptObjectOfLua(L, index, quiet);
}

ScriptObject* ScriptObjectOfLua(lua_State* L, int index, bool quiet)
{
    const int type = lua_type(L, index);
    if (type == LUA_TNIL)
        return nullptr;
    if (type != LUA_TTABLE)
    {
        LogScriptError(L, "expected a script object, got %s", type == LUA_TNONE ? "no value" : lua_typename(L, type));
        return nullptr;
    }
    return ScriptObjectOfTable(L, index, quiet);
}

ScriptObject* ScriptObjectOfTable(lua_State* L, int index, bool quiet)
{
    // An argument's index is absolute already.
    const int table = index > 0 ? index : lua_absindex(L, index);
    PushScriptObjectKey(L);
    lua_rawget(L, table);
    ScriptObject* found = nullptr;
    // Only a full userdata has a length (a light one answers 0), so the usual field, the one-slot
    // userdata, is recognised without asking its type.
    auto** slot = static_cast<ScriptObject**>(lua_touserdata(L, -1));
    if (slot != nullptr && lua_rawlen(L, -1) == sizeof(ScriptObject*))
    {
        if (IsLiveObject(*slot))
            found = *slot;
    }
    else
    {
        const int fieldType = lua_type(L, -1);
        if (fieldType != LUA_TUSERDATA && fieldType != LUA_TLIGHTUSERDATA && !(fieldType == LUA_TNIL && quiet))
            LogScriptError(L, "table is not a script object");
    }
    lua_pop(L, 1);
    return found;
}

Agent* GetAgentFromScriptObject(lua_State* L, int index)
{
    Ptr<ScriptObject> object = GetScriptObjectFromLua(L, index, false);
    return object ? object->GetAgent(L) : nullptr;
}

void TieScriptObjectToOwnerSet(ScriptObject* pObject, const Handle<PropertySet>& hSet)
{
    if (pObject == nullptr || hSet.GetHandleObjectInfo() == nullptr)
        return;
    HandleLock<PropertySet>& owner = OwnerSets()[pObject];
    if (owner.GetHandleObjectInfo() != hSet.GetHandleObjectInfo())
        owner = hSet;
}

PropertySet* GetScriptObjectOwnerSet(const ScriptObject* pObject)
{
    std::unordered_map<const ScriptObject*, HandleLock<PropertySet>>& owners = OwnerSets();
    if (owners.empty())
        return nullptr;
    auto it = owners.find(pObject);
    HandleObjectInfo* record = it != owners.end() ? it->second.GetHandleObjectInfo() : nullptr;
    return record != nullptr ? static_cast<PropertySet*>(record->GetHandleObjectPointer()) : nullptr;
}
