#include "animation/AnimationLuaConversion.h"

#include "animation/AnimOrChore.h"
#include "animation/Polar.h"
#include "meta/MetaClassDescription.h"
#include "resources/HandleObjectInfo.h"
#include "script/host/ScriptObject.h"
#include "script/lua/LuaRecords.h"
#include "script/lua/LuaResourceArguments.h"
#include "script/lua/LuaValueConversionHooks.h"

#include "lua.hpp"

#include <iterator>

namespace
{
const char* const kPolarFields[] = {"r", "yaw", "pitch"};

Ptr<ScriptObject> PolarToLua(lua_State* L, const void* pValue)
{
    PushPolar(L, *static_cast<const Polar*>(pValue));
    return nullptr;
}

bool PolarFromTable(lua_State* L, int index, void* pTarget)
{
    return GetPolarFromLua(L, index, *static_cast<Polar*>(pTarget));
}

// The chore's record when the chore is there, else the animation's record, else nil: scripts hand
// the same record back to set the clip.
Ptr<ScriptObject> AnimOrChoreToLua(lua_State* L, const void* pValue)
{
    const auto& clip = *static_cast<const AnimOrChore*>(pValue);
    if (!clip.mhChore.IsEmpty() && clip.mhChore.GetHandleObjectInfo()->GetObject() != nullptr)
        PushHandle(L, clip.mhChore);
    else if (!clip.mhAnim.IsEmpty())
        PushHandle(L, clip.mhAnim);
    else
        lua_pushnil(L);
    return nullptr;
}

// An animation record sets the animation, a chore record the chore, the empty record clears the
// clip; a record of any other type is refused and the clip stays as it was.
bool AnimOrChoreFromRecord(HandleObjectInfo* pRecord, void* pTarget)
{
    auto& clip = *static_cast<AnimOrChore*>(pTarget);
    if (pRecord == HandleObjectInfo::GetSharedEmptyRecord())
    {
        clip.Clear();
        return true;
    }
    MetaClassDescription* type = pRecord->GetType();
    if (type == GetMetaClassDescription<Animation>())
        clip.SetAnimation(Handle<Animation>(pRecord));
    else if (type == GetMetaClassDescription<Chore>())
        clip.SetChore(Handle<Chore>(pRecord));
    else
        return false;
    return true;
}

const LuaValueConversionRow kAnimationLuaConversions[] = {
    {&GetMetaClassDescription<Polar>, &PolarToLua, &PolarFromTable, nullptr},
    {&GetMetaClassDescription<AnimOrChore>, &AnimOrChoreToLua, nullptr, &AnimOrChoreFromRecord},
};
} // namespace

int PushPolar(lua_State* L, const Polar& polar)
{
    const float values[] = {polar.mR, polar.mTheta, polar.mPhi};
    return PushFloatFields(L, kPolarFields, values, 3);
}

bool GetPolarFromLua(lua_State* L, int index, Polar& out)
{
    float values[3];
    if (!ReadFloatFields(L, index, kPolarFields, values, 3, "Polar"))
        return false;
    out = Polar{values[0], values[1], values[2]};
    return true;
}

void InstallAnimationLuaConversions()
{
    SetLuaValueConversions(kAnimationLuaConversions, static_cast<int32_t>(std::size(kAnimationLuaConversions)));
}

void RemoveAnimationLuaConversions()
{
    SetLuaValueConversions(nullptr, 0);
}
