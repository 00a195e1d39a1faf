#include "render/ParticleSprite.h"

#include "meta/MetaClassDescription.h"

int32_t ParticleSprite::MetaOperation_SetObjectName(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                    void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    static_cast<ParticleSprite*>(pObj)->mName = *static_cast<const String*>(pUserData);
    return eMetaOp_Succeed;
}

int32_t ParticleSprite::FindAnimation(const Symbol& name) const
{
    for (int32_t i = 0; i < mAnimations.GetSize(); ++i)
    {
        if (mAnimations[i].mName == name)
            return i;
    }
    return -1;
}
