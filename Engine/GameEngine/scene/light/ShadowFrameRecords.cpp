#include "scene/light/ShadowFrameRecords.h"

const RigShadowRecord* FindDrawnRigShadow(const RigShadowRecord* pRecords, int32_t count, const CinematicLightRig* pRig)
{
    if (pRecords == nullptr || pRig == nullptr)
        return nullptr;
    for (int32_t i = 0; i < count; ++i)
        if (pRecords[i].mpRig == pRig)
            return pRecords[i].mShadowTarget != -1 ? &pRecords[i] : nullptr;
    return nullptr;
}
