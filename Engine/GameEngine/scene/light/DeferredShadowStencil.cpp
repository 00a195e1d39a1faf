#include "scene/light/DeferredShadowStencil.h"

#include <cstdio>

#include "render/frame/DebugDraw.h"
#include "render/frame/RenderGraphRecords.h"
#include "render/states/RenderStateBlock.h"
#include "scene/light/SceneLightFrameData.h"

namespace
{
using RS = QXRenderStateBlock;

// The flag bits the scene writes below the id groups; a count outside 0..5 would shift ids past the
// five bits the groups own.
int32_t ClampFlagBits(int32_t flagBitCount)
{
    return flagBitCount < 0 ? 0 : flagBitCount > 5 ? 5 : flagBitCount;
}

bool AddStencilDraw(RenderPass& pass, const DrawCall& draw, int32_t order, uint32_t compare, uint32_t reference,
                    uint32_t readMask, bool first, const char* pEventName)
{
    DrawCall copy = draw;
    SetRenderEventName(copy, nullptr, "%s", pEventName);
    RS::SetField(copy.mRenderState, eRSField_ColorWriteMask, 0);
    SetStencilTest(copy.mRenderState, compare, reference, readMask, kDeferredShadowStencilBit, eRSStencil_Replace);
    if (first)
    {
        // What the light's first test rejects loses a top bit an earlier light may have left.
        RS::SetField(copy.mRenderState, eRSField_StencilFailOp, eRSStencil_Zero);
        RS::SetField(copy.mRenderState, eRSField_StencilDepthFailOp, eRSStencil_Zero);
    }
    copy.SetSortKey(0, 0, order);
    return pass.AddDraw(copy) != nullptr;
}
} // namespace

uint32_t StencilIdReadMask(int32_t flagBitCount)
{
    return static_cast<uint32_t>(-(1 << ClampFlagBits(flagBitCount))) & 31u;
}

uint32_t StencilIdReference(int32_t stencilId, int32_t flagBitCount)
{
    const int32_t bits = ClampFlagBits(flagBitCount);
    return ((static_cast<uint32_t>(stencilId - bits + 1) << bits) & 31u) | kDeferredShadowStencilBit;
}

uint32_t ShadowChannelWriteMask(int32_t channel)
{
    return channel >= 0 && channel < 4 ? 1u << channel : 0u;
}

void SetStencilTest(QXRenderStateBlock& state, uint32_t compare, uint32_t reference, uint32_t readMask,
                    uint32_t writeMask, uint32_t passOp)
{
    RS::SetField(state, eRSField_Stencil, 1);
    RS::SetField(state, eRSField_StencilFunc, compare);
    RS::SetField(state, eRSField_StencilRef, reference);
    RS::SetField(state, eRSField_StencilReadMask, readMask);
    RS::SetField(state, eRSField_StencilWriteMask, writeMask);
    RS::SetField(state, eRSField_StencilPassOp, passOp);
    RS::SetField(state, eRSField_StencilFailOp, eRSStencil_Keep);
    RS::SetField(state, eRSField_StencilDepthFailOp, eRSStencil_Keep);
}

int32_t AddStencilMaskDraws(const SceneLightFrameData& context, RenderPass& pass, const DrawCall& draw, int32_t order,
                            uint32_t groupBits, const char* pLightName)
{
    const char* light = pLightName != nullptr ? pLightName : "";
    char eventName[96];
    const int32_t flagBits = ClampFlagBits(context.mStencilBitCount);
    uint32_t mask = 0;
    int32_t ids[SceneLightFrameData::kGroupCount];
    int32_t idCount = 0;
    for (int32_t slot = 0; slot < SceneLightFrameData::kGroupCount; ++slot)
    {
        if ((groupBits & (1u << slot)) == 0)
            continue;
        // A group that is no shadow group has index -1 and value 0: it adds nothing.
        const LightEnvGroupRecord& group = context.mGroupRecords[slot];
        if (group.mStencilIndex < flagBits)
            mask |= group.mStencilValue;
        else
            ids[idCount++] = group.mStencilIndex;
    }
    bool first = true;
    int32_t next = order;
    if (mask != 0)
    {
        // Where any of the groups' bits is set: (128 & mask) is 0, so "not equal" passes on a set bit.
        std::snprintf(eventName, sizeof(eventName), "%s Stencil Mask", light);
        if (AddStencilDraw(pass, draw, next, eRSCompare_NotEqual, kDeferredShadowStencilBit, mask & 0x7Fu, true,
                           eventName))
            first = false;
        ++next;
    }
    for (int32_t i = 0; i < idCount; ++i)
    {
        std::snprintf(eventName, sizeof(eventName), "%s Stencil ID %d", light, ids[i]);
        if (AddStencilDraw(pass, draw, next, eRSCompare_Equal, StencilIdReference(ids[i], flagBits),
                           StencilIdReadMask(flagBits), first, eventName))
            first = false;
        ++next;
    }
    return next;
}
