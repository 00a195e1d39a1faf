#pragma once

// An object's light-environment assignment under one group: the at most four environment lights
// of the group that touch the object's bounding sphere, chosen once per render, and the small GPU
// parameter buffer they are packed into. The light manager links every registered assignment of
// a group so that a changed light can invalidate exactly the assignments that may hold it.
//
// Owner of this header: the light-environment assignment work. Main thread only.

#include <cstdint>

#include "core/object/Ptr.h"
#include "render/QXEffectParameterBuffer.h"

class EnvironmentLight;

// The render object's light-environment assignment under one group. Copies are member-wise (the
// list links as they are, a new reference on the buffer); destruction releases the buffer.
struct QXLightEnvGroupInstance
{
    struct Slot
    {
        EnvironmentLight* mpLight = nullptr;
        int32_t mShadowChannel = -1;
    };
    static constexpr int32_t kSlotCount = 4;

    QXLightEnvGroupInstance* mpPrev = nullptr;
    QXLightEnvGroupInstance* mpNext = nullptr;
    Ptr<QXEffectParameterBuffer> mpBuffer;
    uint32_t mFlags = 0;
    int32_t mGroup = -2; // -2: not registered
    Slot mSlots[kSlotCount];
    uint32_t mCount = 0;
    uint32_t mState = 0;
};
