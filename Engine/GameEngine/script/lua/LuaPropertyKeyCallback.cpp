#include "script/lua/LuaPropertyKeyCallback.h"

#include "core/memory/ObjectPool.h"
#include "core/text/String.h"
#include "properties/PropertySet.h"
#include "script/host/ScriptManager.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaPropertyValues.h"
#include "script/lua/LuaProtectedCall.h"

#include "lua.hpp"

namespace
{
// The process-wide list of bound callbacks.
LUAPropertyKeyCallback* sFirstBound = nullptr;
int32_t sBoundCount = 0;
} // namespace

static_assert(ObjectFitsNamedPool<LUAPropertyKeyCallback>(NamedPool::LUAPropertyKeyCallback),
              "LUAPropertyKeyCallback outgrew the blocks of its pool");

void* LUAPropertyKeyCallback::operator new(size_t size) noexcept
{
    ObjectPool* pool = ObjectPool::GetNamedPool(NamedPool::LUAPropertyKeyCallback);
    return pool ? pool->Allocate(size, "LUAPropertyKeyCallback") : nullptr;
}

void LUAPropertyKeyCallback::operator delete(void* block, size_t) noexcept
{
    if (block)
        ObjectPool::GetNamedPool(NamedPool::LUAPropertyKeyCallback)->Free(block);
}

LUAPropertyKeyCallback::~LUAPropertyKeyCallback()
{
    Unlink();
}

void LUAPropertyKeyCallback::Unlink()
{
    if (mpSet == nullptr)
        return;
    (mpPrevBound ? mpPrevBound->mpNextBound : sFirstBound) = mpNextBound;
    if (mpNextBound)
        mpNextBound->mpPrevBound = mpPrevBound;
    mpPrevBound = mpNextBound = nullptr;
    mpSet = nullptr;
    --sBoundCount;
}

void LUAPropertyKeyCallback::SetFunctionFromArgument(lua_State* L, int index)
{
    String name;
    if (LuaIsString(L, index) && LuaReadText(L, index, name) && !name.empty())
        SetFromGlobalName(name);
    else
        SetFromLua(L, index);
}

void LUAPropertyKeyCallback::SetPropertySet(PropertySet* pSet)
{
    Unlink();
    if (pSet == nullptr)
        return;
    mpSet = pSet;
    mpNextBound = sFirstBound;
    if (sFirstBound)
        sFirstBound->mpPrevBound = this;
    sFirstBound = this;
    ++sBoundCount;
    pSet->mPropertyFlags.Set(PropertySet::ePropFlag_HasScriptCallbacks);
    mpArgType = pSet->GetKeyMetaClassDescription(mKey);
}

bool LUAPropertyKeyCallback::Equals(const FunctionBase* pOther) const
{
    const auto* other = dynamic_cast<const LUAPropertyKeyCallback*>(pOther);
    return other != nullptr && other->mKey == mKey && other->mpSet == mpSet && LUAFunction::Equals(other);
}

void LUAPropertyKeyCallback::Call(const void*, MetaClassDescription*)
{
    lua_State* L = GetLuaState();
    if (L == nullptr || GetRef() == kNoRef || mpSet == nullptr)
        return;
    const int ref = GetRef();
    const Symbol key = mKey;
    const Handle<PropertySet> hSet = mpSet->GetHandle();
    RunLuaProtected(L, [ref, key, &hSet](lua_State* state) {
        lua_rawgeti(state, LUA_REGISTRYINDEX, ref);
        const int functionIndex = lua_gettop(state);
        PushSymbol(state, key);
        PushPropertyValue(state, hSet, key, true);
        ScriptManager::CallFunction(state, functionIndex);
    });
}

void LUAPropertyKeyCallback::RemoveForPropertySet(PropertySet* pSet)
{
    for (LUAPropertyKeyCallback* callback = sFirstBound; callback != nullptr;)
    {
        LUAPropertyKeyCallback* next = callback->mpNextBound;
        if (callback->mpSet == pSet)
            callback->Unlink();
        callback = next;
    }
}

void LUAPropertyKeyCallback::RemoveAllFromKeys()
{
    while (LUAPropertyKeyCallback* callback = sFirstBound)
    {
        // The ring deletes the first callback equal to this one (bound to the same set, so on the
        // list): each turn takes one off the list. One in no ring (being built or compared) is
        // only unbound.
        if (!callback->mpSet->RemoveKeyCallback(callback->mKey, callback))
            callback->Unlink();
    }
}

int32_t LUAPropertyKeyCallback::GetBoundCount()
{
    return sBoundCount;
}
