#include "script/lua/LuaRef.h"

#include "containers/DCArray.h"
#include "script/host/ScriptManager.h"
#include "script/lua/LuaProtectedCall.h"
#include "script/lua/LuaValueConversion.h"

#include "lua.hpp"

namespace
{
struct RefTable
{
    DCArray<int32_t> counts; // empty until first made
    int tableRef = LUA_NOREF;
};

RefTable sRefs;

bool Made()
{
    return sRefs.counts.GetSize() > 0;
}

bool EnsureCounts()
{
    return Made() || sRefs.counts.Push(0) != nullptr;
}

bool ValidSlot(int32_t slot)
{
    return slot > 0 && slot < sRefs.counts.GetSize() && sRefs.counts[slot] > 0;
}

// A slot with count 1: the free head when there is one, else a new entry. 0 without memory.
int32_t NewSlot()
{
    if (!EnsureCounts())
        return 0;
    const int32_t head = sRefs.counts[0];
    if (head < 0)
    {
        const int32_t slot = -head;
        sRefs.counts[0] = sRefs.counts[slot];
        sRefs.counts[slot] = 1;
        return slot;
    }
    if (!sRefs.counts.Push(1))
        return 0;
    return sRefs.counts.GetSize() - 1;
}

void FreeSlot(int32_t slot)
{
    sRefs.counts[slot] = sRefs.counts[0];
    sRefs.counts[0] = -slot;
}

// Pushes the value table, or nothing and false when there is none.
bool PushTable(lua_State* L)
{
    if (sRefs.tableRef == LUA_NOREF || sRefs.tableRef == LUA_REFNIL)
        return false;
    lua_rawgeti(L, LUA_REGISTRYINDEX, sRefs.tableRef);
    if (lua_istable(L, -1))
        return true;
    lua_pop(L, 1);
    return false;
}

} // namespace

LuaRef::LuaRef(lua_State* L, int index)
{
    if (!L || lua_isnoneornil(L, index) || !lua_checkstack(L, 3))
        return;
    index = lua_absindex(L, index);
    if (!PushTable(L))
        return;
    mSlot = NewSlot();
    if (mSlot)
    {
        lua_pushvalue(L, index);
        lua_rawseti(L, -2, mSlot);
    }
    lua_pop(L, 1);
}

LuaRef::LuaRef(const LuaRef& other) : mSlot(other.mSlot)
{
    AddRef();
}

LuaRef& LuaRef::operator=(const LuaRef& other)
{
    if (mSlot != other.mSlot)
    {
        Release();
        mSlot = other.mSlot;
        AddRef();
    }
    return *this;
}

void LuaRef::AddRef()
{
    if (ValidSlot(mSlot))
        ++sRefs.counts[mSlot];
}

// Releasing also forgets the slot, so that a handle cannot give back a count twice.
void LuaRef::Release()
{
    const int32_t slot = mSlot;
    mSlot = 0;
    if (!ValidSlot(slot) || --sRefs.counts[slot] > 0)
        return;
    FreeSlot(slot);
    lua_State* L = GetLuaState();
    if (L && lua_checkstack(L, 2) && PushTable(L))
    {
        lua_pushnil(L);
        lua_rawseti(L, -2, slot);
        lua_pop(L, 1);
    }
}

void LuaRef::Push(lua_State* L) const
{
    if (!lua_checkstack(L, 2))
        return;
    if (mSlot == 0 || !PushTable(L))
    {
        lua_pushnil(L);
        return;
    }
    lua_rawgeti(L, -1, mSlot);
    lua_remove(L, -2);
}

bool LuaRef::IsNil(lua_State* L) const
{
    if (mSlot == 0)
        return true;
    Push(L);
    const bool nil = lua_isnil(L, -1);
    lua_pop(L, 1);
    return nil;
}

bool LuaRef::ClearIfNil(lua_State* L)
{
    if (!IsNil(L))
        return false;
    Release();
    return true;
}

LuaRef LuaRef::FromLuaFunction(lua_State* L, int index)
{
    if (lua_isfunction(L, index))
        return LuaRef(L, index);
    if (lua_type(L, index) != LUA_TSTRING)
        return LuaRef();
    lua_getglobal(L, lua_tostring(L, index));
    LuaRef ref = lua_isfunction(L, -1) ? LuaRef(L, -1) : LuaRef();
    lua_pop(L, 1);
    return ref;
}

bool LuaRef::CallWith(lua_State* L, int argumentCount, const void* const* pValues,
                      MetaClassDescription* const* pTypes) const
{
    if (!L || mSlot == 0)
        return false;
    bool called = false;
    RunLuaProtected(L, [&](lua_State* state) {
        Push(state);
        if (!lua_isfunction(state, -1))
            return;
        const int functionIndex = lua_gettop(state);
        for (int i = 0; i < argumentCount; ++i)
            ToLua(state, pValues[i], pTypes[i]);
        called = true;
        ScriptManager::CallFunction(state, functionIndex);
    });
    return called;
}

bool LuaRef::Call(lua_State* L) const
{
    return CallWith(L, 0, nullptr, nullptr);
}

bool LuaRef::CallWithValue(lua_State* L, const void* pValue, MetaClassDescription* pType) const
{
    return CallWith(L, 1, &pValue, &pType);
}

bool LuaRef::CallWithValues(lua_State* L, const void* pValue1, MetaClassDescription* pType1, const void* pValue2,
                            MetaClassDescription* pType2) const
{
    const void* values[] = {pValue1, pValue2};
    MetaClassDescription* types[] = {pType1, pType2};
    return CallWith(L, 2, values, types);
}

bool LuaRef::CreateTable(lua_State* L)
{
    if (!L || !EnsureCounts())
        return false;
    ReleaseTable(L);
    const int slots = sRefs.counts.GetSize();
    return RunLuaProtected(L, [slots](lua_State* state) {
        lua_createtable(state, slots, 0);
        sRefs.tableRef = luaL_ref(state, LUA_REGISTRYINDEX);
    });
}

void LuaRef::ReleaseTable(lua_State* L)
{
    if (L && sRefs.tableRef != LUA_NOREF)
        luaL_unref(L, LUA_REGISTRYINDEX, sRefs.tableRef);
    sRefs.tableRef = LUA_NOREF;
}

void LuaRef::ClearAll()
{
    sRefs.counts.Truncate(0);
    sRefs.tableRef = LUA_NOREF;
}

int32_t LuaRef::GetSlotCount(int32_t slot)
{
    return ValidSlot(slot) ? sRefs.counts[slot] : 0;
}
