// The language resource reference: its description (a plain 32-bit value with the member-wise
// state checksum) and its text form through the hook of the layer that holds the language databases.

#include <cstddef>

#include "script/lua/LanguageResProxy.h"

#include "core/text/String.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"

namespace
{
LanguageResTextHook gLanguageResTextHook = nullptr;

// The member-wise checksum; a proxy always counts as folded.
int32_t LanguageResProxyStateCrc(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pContext,
                                 void* pUserData)
{
    MetaOperation_StateCrc_Default(pObj, pType, pContext, pUserData);
    return eMetaOp_Succeed;
}

int32_t LanguageResProxyToString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    *static_cast<String*>(pUserData) = GetLanguageResText(*static_cast<const LanguageResProxy*>(pObj));
    return eMetaOp_Succeed;
}

void DescribeLanguageResProxy(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    static MetaOperationDescription sOperations[2];
    BeginDescription<LanguageResProxy>(d, "LanguageResProxy");
    AddMemberRows(d, sMembers,
                  {
                      {"mID", offsetof(LanguageResProxy, mID), &GetMetaClassDescription<uint32_t>},
                  });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_StateCrc, &LanguageResProxyStateCrc, nullptr},
                         {eMetaOpId_ToString, &LanguageResProxyToString, nullptr},
                     });
}
} // namespace

void SetLanguageResTextHook(LanguageResTextHook hook)
{
    gLanguageResTextHook = hook;
}

String GetLanguageResText(const LanguageResProxy& proxy)
{
    String text;
    if (proxy.mID == 0 || gLanguageResTextHook == nullptr || !gLanguageResTextHook(proxy.mID, text))
        return String();
    return text;
}

META_DESCRIPTION_GETTER(LanguageResProxy, &DescribeLanguageResProxy)
