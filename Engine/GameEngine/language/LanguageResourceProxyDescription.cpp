// The description of a line proxy of the older database: the id is its one stored member; after
// loading, the proxy copies its line from the database current at that time.

#include <cstddef>

#include "language/LanguageResourceProxy.h"

#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
int32_t LanguageResourceProxySerializeComplete(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                               void* pUserData)
{
    if (pObj == nullptr)
        return eMetaOp_Fail;
    const int32_t result = MetaOperation_SerializeCompleteDefault(pObj, pType, pMember, pUserData);
    if (result != eMetaOp_Succeed)
        return result;
    static_cast<LanguageResourceProxy*>(pObj)->RefreshAfterLoad();
    return eMetaOp_Succeed;
}

void DescribeLanguageResourceProxy(MetaClassDescription* d)
{
    using T = LanguageResourceProxy;
    static MetaMemberDescription sMembers[1];
    static MetaOperationDescription sOperations[2];
    BeginDescription<T>(d, "LanguageResourceProxy");
    AddMemberRows(d, sMembers, {{"mLangID", offsetof(T, mLangID), &GetMetaClassDescription<int32_t>}});
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &MetaOperation_SerializeDefault, nullptr},
                         {eMetaOpId_SerializeComplete, &LanguageResourceProxySerializeComplete, nullptr},
                     });
}
} // namespace

META_DESCRIPTION_GETTER(LanguageResourceProxy, &DescribeLanguageResourceProxy)
