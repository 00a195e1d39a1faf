#include "script/lua/LuaFunction.h"

#include "core/memory/ObjectPool.h"
#include "core/object/Callbacks.h"
#include "core/text/String.h"
#include "script/host/ScriptManager.h"
#include "script/lua/LuaPropertyKeyCallback.h"
#include "script/lua/LuaProtectedCall.h"
#include "script/lua/LuaValueConversion.h"

#include "lua.hpp"

namespace
{
// The process-wide list of LUAFunction objects.
struct FunctionList
{
    LUAFunction* pFirst = nullptr;
    LUAFunction* pLast = nullptr;
    int32_t count = 0;
};

FunctionList sFunctions;

FunctionBase* MakeByName(const String& name)
{
    return new LUAFunction(name);
}

FunctionBase* MakeFromStack(lua_State* L, int index)
{
    return new LUAFunction(L, index);
}
} // namespace

static_assert(ObjectFitsNamedPool<LUAFunction>(NamedPool::LUAFunction), "LUAFunction outgrew the blocks of its pool");

void* LUAFunction::operator new(size_t size) noexcept
{
    ObjectPool* pool = ObjectPool::GetNamedPool(NamedPool::LUAFunction);
    return pool ? pool->Allocate(size, "LUAFunction") : nullptr;
}

void LUAFunction::operator delete(void* block, size_t) noexcept
{
    if (block)
        ObjectPool::GetNamedPool(NamedPool::LUAFunction)->Free(block);
}

LUAFunction::LUAFunction()
{
    Link();
}

LUAFunction::LUAFunction(const String& globalName)
{
    Link();
    SetFromGlobalName(globalName);
}

LUAFunction::LUAFunction(int mainStateIndex)
{
    Link();
    if (lua_State* L = GetLuaState())
        SetFromLua(L, mainStateIndex);
}

LUAFunction::LUAFunction(lua_State* L, int index)
{
    Link();
    SetFromLua(L, index);
}

// The reference goes with the object: a ring that drops its script delegates (a setter that
// replaces the one callback it keeps) must not leave their values in the registry for good.
LUAFunction::~LUAFunction()
{
    ReleaseRef();
    (mpPrevFunction ? mpPrevFunction->mpNextFunction : sFunctions.pFirst) = mpNextFunction;
    (mpNextFunction ? mpNextFunction->mpPrevFunction : sFunctions.pLast) = mpPrevFunction;
    --sFunctions.count;
}

void LUAFunction::Link()
{
    mpPrevFunction = sFunctions.pLast;
    (sFunctions.pLast ? sFunctions.pLast->mpNextFunction : sFunctions.pFirst) = this;
    sFunctions.pLast = this;
    ++sFunctions.count;
}

bool LUAFunction::Equals(const FunctionBase* pOther) const
{
    const LUAFunction* other = dynamic_cast<const LUAFunction*>(pOther);
    if (!other)
        return false;
    if (other->mRef == mRef)
        return true;
    lua_State* L = GetLuaState();
    if (!L || mRef == kNoRef || other->mRef == kNoRef || !lua_checkstack(L, 2))
        return false;
    lua_rawgeti(L, LUA_REGISTRYINDEX, mRef);
    lua_rawgeti(L, LUA_REGISTRYINDEX, other->mRef);
    const bool same = lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    return same;
}

void LUAFunction::Call(const void* pArg, MetaClassDescription* pArgDescription)
{
    lua_State* L = GetLuaState();
    if (mRef == kNoRef || !L)
        return;
    const int ref = mRef;
    RunLuaProtected(L, [ref, pArg, pArgDescription](lua_State* state) {
        lua_rawgeti(state, LUA_REGISTRYINDEX, ref);
        const int functionIndex = lua_gettop(state);
        ToLua(state, pArg, pArgDescription);
        ScriptManager::CallFunction(state, functionIndex);
    });
}

void LUAFunction::SetFromLua(lua_State* L, int index)
{
    ReleaseRef();
    if (!L)
        return;
    lua_pushvalue(L, index);
    mRef = luaL_ref(L, LUA_REGISTRYINDEX); // nil gives no reference
}

void LUAFunction::SetFromGlobalName(const String& name)
{
    ReleaseRef();
    lua_State* L = GetLuaState();
    if (name.empty() || !L)
        return;
    lua_getglobal(L, name.c_str());
    mRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

void LUAFunction::ReleaseRef()
{
    if (mRef == kNoRef)
        return;
    if (lua_State* L = GetLuaState())
        luaL_unref(L, LUA_REGISTRYINDEX, mRef);
    mRef = kNoRef;
}

void LUAFunction::ReleaseAll()
{
    // Key callbacks leave their keys while their references still tell equal ones apart.
    LUAPropertyKeyCallback::RemoveAllFromKeys();
    for (LUAFunction* function = sFunctions.pFirst; function;)
    {
        LUAFunction* next = function->mpNextFunction;
        function->ReleaseRef();
        function = next;
    }
}

int32_t LUAFunction::GetCount()
{
    return sFunctions.count;
}

void LUAFunction::InstallCallbackMakers()
{
    Callbacks::SetLuaDelegateMakers(&MakeByName, &MakeFromStack);
}
