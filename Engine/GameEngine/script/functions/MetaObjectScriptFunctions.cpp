// Category 55: any described member of any engine object, read and written by its name through the
// object's type description. A resource's script object stands for the resource's object (loaded on
// demand). Only members the description itself lists are found, so a base class's members are not.
//
// Writing converts into a temporary of the member's type and copies it over the member only when
// the conversion succeeded, so a failed conversion never leaves the member half written. Members the
// copy cannot replace whole are refused: containers (their script objects may be held by scripts),
// base-class sub-objects, and types without the object functions of a copy.

#include "script/ScriptFunctionCategory.h"
#include "script/functions/ScriptFunctionUnits.h"
#include "script/host/ScriptObject.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaValueConversion.h"

#include "meta/MetaClassDescription.h"
#include "resources/HandleObjectInfo.h"

#include "lua.hpp"

#include <memory>

namespace
{
struct DescribedMember
{
    void* pValue = nullptr;
    MetaClassDescription* pType = nullptr;
    const MetaMemberDescription* pMember = nullptr;
};

// The member named by argument 2 of the object behind argument 1; all null when any is missing.
DescribedMember FindDescribedMember(lua_State* L)
{
    DescribedMember found;
    Ptr<ScriptObject> object = GetScriptObjectFromLua(L, 1, false);
    if (!object || object->GetObject() == nullptr || object->GetType() == nullptr)
        return found;
    void* pObject = object->GetObject();
    MetaClassDescription* pType = object->GetType();
    if (pType == GetMetaClassDescription<HandleObjectInfo>())
    {
        auto* record = static_cast<HandleObjectInfo*>(pObject);
        pType = record->GetType();
        pObject = record->GetHandleObjectPointer();
    }
    String name;
    if (pObject == nullptr || pType == nullptr || !LuaReadText(L, 2, name))
        return found;
    const MetaMemberDescription* pMember = pType->FindMember(name);
    if (pMember == nullptr || pMember->mpMemberDesc == nullptr)
        return found;
    found.pValue = static_cast<char*>(pObject) + pMember->mOffset;
    found.pType = pMember->mpMemberDesc;
    found.pMember = pMember;
    return found;
}

bool CanReplaceWhole(const DescribedMember& member)
{
    const MetaObjectFunctions* functions = member.pType->mpVTable;
    return (member.pType->mFlags & MetaClassDescription::eFlag_Container) == 0 &&
           (member.pMember->mFlags & MetaMemberDescription::eFlag_BaseClass) == 0 && functions != nullptr &&
           functions->mpNew != nullptr && functions->mpDelete != nullptr && functions->mpCopyConstruct != nullptr &&
           functions->mpDestroy != nullptr;
}

int luaMetaDescribedObjectGetMember(lua_State* L)
{
    const DescribedMember member = FindDescribedMember(L);
    lua_settop(L, 0);
    if (member.pValue == nullptr)
    {
        lua_pushnil(L);
        return 1;
    }
    ToLua(L, member.pValue, member.pType);
    return 1;
}

int luaMetaDescribedObjectSetMember(lua_State* L)
{
    const DescribedMember member = FindDescribedMember(L);
    if (member.pValue != nullptr && CanReplaceWhole(member))
    {
        MetaClassDescription* pType = member.pType;
        auto deleteValue = [pType](void* pValue) { pType->Delete(pValue); };
        std::unique_ptr<void, decltype(deleteValue)> temporary(pType->New(), deleteValue);
        if (temporary && FromLua(L, 3, temporary.get(), pType))
        {
            pType->Destroy(member.pValue);
            pType->CopyConstruct(member.pValue, temporary.get());
        }
    }
    lua_settop(L, 0);
    return 0;
}

// In the order of the interface's list of the meta-described objects category.
const ScriptFunctionEntry kMetaObjectEntries[] = {
    {"MetaDescribedObjectSetMember", &luaMetaDescribedObjectSetMember},
    {"MetaDescribedObjectGetMember", &luaMetaDescribedObjectGetMember},
};
} // namespace

extern const ScriptFunctionCategory kMetaObjectScriptFunctions = {
    55, nullptr, kMetaObjectEntries, static_cast<int32_t>(sizeof(kMetaObjectEntries) / sizeof(kMetaObjectEntries[0]))};
