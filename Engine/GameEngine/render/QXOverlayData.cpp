#include "render/QXOverlayData.h"

#include "meta/MetaClassDescription.h"

int32_t QXOverlayData::MetaOperation_SetObjectName(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                   void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    static_cast<QXOverlayData*>(pObj)->mName = *static_cast<const String*>(pUserData);
    return eMetaOp_Succeed;
}
