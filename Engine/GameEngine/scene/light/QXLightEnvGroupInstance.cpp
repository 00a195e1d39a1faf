// The light-environment assignment's registration with the light manager and its invalidation.

#include "scene/light/QXLightEnvGroupInstance.h"

#include "scene/light/EnvironmentLight.h"
#include "scene/light/LightManager.h"

namespace
{
void EmptySlots(QXLightEnvGroupInstance& assignment)
{
    const uint32_t count = assignment.mCount < uint32_t(QXLightEnvGroupInstance::kSlotCount)
                               ? assignment.mCount
                               : uint32_t(QXLightEnvGroupInstance::kSlotCount);
    for (uint32_t i = 0; i < count; ++i)
        assignment.mSlots[i] = QXLightEnvGroupInstance::Slot();
    assignment.mCount = 0;
}
} // namespace

QXLightEnvGroupInstance::QXLightEnvGroupInstance() = default;

void QXLightEnvGroupInstance::Register(LightManager& manager, int32_t group)
{
    mGroup = group;
    mState |= kStateDirty;
    manager.RegisterAssignment(this);
}

void QXLightEnvGroupInstance::Clear(LightManager& manager)
{
    EmptySlots(*this);
    if (mGroup != kGroupNone)
    {
        manager.UnregisterAssignment(this);
        mGroup = kGroupNone;
    }
}

void QXLightEnvGroupInstance::Reset()
{
    EmptySlots(*this);
    mState |= kStateDirty;
}

void QXLightEnvGroupInstance::OnLightChanged(const EnvironmentLight* pLight)
{
    if (pLight == nullptr)
        return;
    switch (pLight->mData.mType)
    {
    case eLightEnvType_DirectionalKey:
    case eLightEnvType_Ambient:
    case eLightEnvType_DirectionalAmbient: Reset(); return;
    case eLightEnvType_Point:
    case eLightEnvType_Spot:
        for (uint32_t i = 0; i < mCount && i < uint32_t(kSlotCount); ++i)
            if (mSlots[i].mpLight == pLight)
            {
                Reset();
                return;
            }
        return;
    default: return;
    }
}
