#pragma once

// LuaRef: a light counted handle to any Lua value held by engine objects (a scene's callback, a
// sleeping thread's handler, a platform request's reply function). The values live in one Lua
// table owned by the engine (made when scripting boots, CreateTable), at the handle's slot number;
// the counts live in engine memory, so handles survive a script restart: they keep their slot and
// count but refer to nil until set again. Slot 0 is no value.
//
// Counts: entry n of the count array is slot n's count; entry 0 is the head of the free slots
// (the negated slot number, 0 when none) and a free slot's entry holds the previous head. A freed
// slot is reused by the next new handle.
//
// Main thread only.

#include <cstdint>

struct lua_State;
class MetaClassDescription;

class LuaRef
{
public:
    LuaRef() = default;
    // A new slot holding the value at the index; nil (or no table) gives no reference.
    LuaRef(lua_State* L, int index);
    LuaRef(const LuaRef& other);
    LuaRef& operator=(const LuaRef& other);
    ~LuaRef() { Release(); }

    // Drops this handle's count (freeing the slot with the last one) and refers to nothing.
    void Release();
    void Reset() { Release(); }
    void AddRef();

    // Pushes the value (nil for no reference).
    void Push(lua_State* L) const;
    bool IsSet() const { return mSlot != 0; }
    bool IsNil(lua_State* L) const;
    // Releases the reference when its value is nil; true then (and for no reference).
    bool ClearIfNil(lua_State* L);

    // A function argument, or the name of a global that is a function; anything else: no reference.
    static LuaRef FromLuaFunction(lua_State* L, int index);

    // Starts the referenced function as a new script thread, with no, one or two arguments made
    // from described values. False, with nothing started, when the value is not a function.
    bool Call(lua_State* L) const;
    bool CallWithValue(lua_State* L, const void* pValue, MetaClassDescription* pType) const;
    bool CallWithValues(lua_State* L, const void* pValue1, MetaClassDescription* pType1, const void* pValue2,
                        MetaClassDescription* pType2) const;

    // Scripting boots: makes the value table, sized to the slots in use. Restart: ReleaseTable
    // drops it (handles then refer to nil). Engine shutdown: ClearAll forgets every slot.
    static bool CreateTable(lua_State* L);
    static void ReleaseTable(lua_State* L);
    static void ClearAll();

    int32_t GetSlot() const { return mSlot; }
    // The count of a slot (0 for a free or unknown one).
    static int32_t GetSlotCount(int32_t slot);

private:
    bool CallWith(lua_State* L, int argumentCount, const void* const* pValues,
                  MetaClassDescription* const* pTypes) const;

    int32_t mSlot = 0;
};
