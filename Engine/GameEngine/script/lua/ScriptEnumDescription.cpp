// The description of ScriptEnum: its text as the one member, and the comparison and text forms
// through that text.

#include <cstddef>

#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "script/lua/ScriptEnum.h"

namespace
{

void DescribeScriptEnum(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    static MetaOperationDescription sOperations[3];
    BeginDescription<ScriptEnum>(d, "ScriptEnum", MetaClassDescription::eFlag_ScriptEnum);
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Equivalence, &ScriptEnumEquivalence, nullptr},
                         {eMetaOpId_ToString, &ScriptEnumToString, nullptr},
                         {eMetaOpId_FromString, &ScriptEnumFromString, nullptr},
                     });
    AddMemberRows(d, sMembers,
                  {
                      {"mCurValue", offsetof(ScriptEnum, mCurValue), &GetMetaClassDescription<String>},
                  });
}

} // namespace

META_DESCRIPTION_GETTER(ScriptEnum, &DescribeScriptEnum)

// A ScriptEnum is its text and nothing else, so both kinds of object are read as that text.
static_assert(offsetof(ScriptEnum, mCurValue) == 0 && sizeof(ScriptEnum) == sizeof(String));

int32_t ScriptEnumEquivalence(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* request = static_cast<MetaOperationEquivalence*>(pUserData);
    if (pObj == nullptr || request == nullptr || request->mpOther == nullptr)
        return eMetaOp_Fail;
    request->mbEqual = *static_cast<const String*>(pObj) == *static_cast<const String*>(request->mpOther);
    return eMetaOp_Succeed;
}

int32_t ScriptEnumToString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    *static_cast<String*>(pUserData) = *static_cast<const String*>(pObj);
    return eMetaOp_Succeed;
}

int32_t ScriptEnumFromString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    *static_cast<String*>(pObj) = *static_cast<const String*>(pUserData);
    return eMetaOp_Succeed;
}
