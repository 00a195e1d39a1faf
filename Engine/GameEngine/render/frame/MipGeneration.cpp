// Mip levels of a frame target filled on the GPU: one pass per level, each drawing the level from
// the one above it with the "MakeMipLevel" effect. The passes read the target they write, so each
// runs after the pass that wrote its source level.

#include "core/math/Vector4.h"
#include "core/memory/LinearHeap.h"
#include "render/DynamicDrawData.h"
#include "render/GFXPrimitiveCounts.h"
#include "render/RenderFrameGraph.h"
#include "render/RenderFrameTargets.h"
#include "render/RenderTargetDesc.h"
#include "render/d3d11/TextureDescription.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/QXEffectCache.h"
#include "render/frame/DebugDraw.h"
#include "render/frame/RenderGraphRecords.h"

#include <cstring>

namespace
{
constexpr int32_t kSourceTextureType = 110;

RenderFrameUpdateList* MipUpdatesOf(const RenderView& view)
{
    if (view.mpSceneRecord == nullptr || view.mpSceneRecord->mpGraph == nullptr)
        return nullptr;
    return view.mpSceneRecord->mpGraph->GetUpdateList();
}

// One pass per level below the first, each with a copy of the template whose source is the level
// above (and, for an array, the slice).
void AddMipPasses(RenderView& view, RenderFrameTargets& targets, int32_t targetId, int32_t mipCount, int32_t slice,
                  bool array, const DrawCall& draw)
{
    for (int32_t mip = 1; mip < mipCount; ++mip)
    {
        RenderPassParams params(kRenderPassTypeNone);
        params.mStateMode = 2;
        params.mTargets = RenderTargetIDSet(targetId, mip, array ? slice : 0);
        RenderPass* pass = view.AddPass(params, targets);
        if (pass == nullptr)
            return;
        if (array)
            pass->SetName("Generate Array %d Mip %d", slice, mip);
        else
            pass->SetName("Generate Mip %d", mip);
        pass->AddTargetDependency(targets, targetId);
        DrawCall* added = pass->AddDraw(draw);
        if (added == nullptr)
            return;
        QXTextureViewParams source;
        source.mFirstMip = static_cast<uint8_t>(mip - 1);
        source.mMipCount = 1;
        if (array)
        {
            source.mFirstSlice = static_cast<uint16_t>(slice);
            source.mSliceCount = 1;
        }
        if (EffectParameterGroup* group = added->mParameters.AddGroupForType(*pass->mpHeap, kSourceTextureType))
            group->SetRenderTargetTexture(kSourceTextureType, targetId, false, source);
    }
}
} // namespace

bool RenderView::GenerateMips(RenderFrameTargets& targets, int32_t targetId, int32_t quality)
{
    RenderTargetDesc desc;
    if (!targets.GetTargetDesc(targetId, desc))
        return false;
    if (desc.mMipCount <= 1)
        return true;
    DrawCall draw;
    draw.mpProgramSet = QXEffectCache::GetProgram(MipUpdatesOf(*this), static_cast<int32_t>(mFrameNumber),
                                                  kEffectType_MakeMipLevel, 0, 0, quality);
    draw.mRenderState = QXRenderStateBlock();
    SetDrawFullScreenQuad(draw, mFrameNumber);
    AddMipPasses(*this, targets, targetId, desc.mMipCount, 0, false, draw);
    return true;
}

bool RenderView::GenerateArrayMips(RenderFrameTargets& targets, int32_t targetId, int32_t slice,
                                   const Vector4* rectangles, uint32_t rectangleCount, int32_t quality)
{
    RenderTargetDesc desc;
    if (!targets.GetTargetDesc(targetId, desc))
        return false;
    if (desc.mMipCount <= 1)
        return true;
    DrawCall draw;
    draw.mpProgramSet = QXEffectCache::GetProgram(MipUpdatesOf(*this), static_cast<int32_t>(mFrameNumber),
                                                  kEffectType_MakeMipLevelArray, 0, 0, quality);
    draw.mRenderState = QXRenderStateBlock();

    // Quads in clip space over each rectangle; corners go (top left, bottom left, bottom right, top
    // right), as the full-screen quad winds, for the quad index pattern 0 1 2, 2 3 0. A count past
    // what one draw can hold is cut to it.
    constexpr uint32_t kMostQuads = 0xFFFF / 4;
    const uint32_t count = rectangles != nullptr ? (rectangleCount < kMostQuads ? rectangleCount : kMostQuads) : 0;
    DynamicDrawResult vertices;
    if (count != 0 && AllocateFrameQuadVertices(*this, 4 * count, vertices))
    {
        if (vertices.mpVertexData != nullptr)
        {
            auto* out = static_cast<float*>(vertices.mpVertexData);
            for (uint32_t i = 0; i < count; ++i)
            {
                const Vector4& r = rectangles[i];
                const float left = 2.0f * r.x - 1.0f;
                const float top = 1.0f - 2.0f * r.y;
                const float right = 2.0f * (r.x + r.z) - 1.0f;
                const float bottom = 1.0f - 2.0f * (r.y + r.w);
                const float quad[16] = {left,  top,    r.x,       r.y,       left,  bottom, r.x,       r.y + r.w,
                                        right, bottom, r.x + r.z, r.y + r.w, right, top,    r.x + r.z, r.y};
                std::memcpy(out + 16 * i, quad, sizeof(quad));
            }
            draw.mpGeometry = vertices.mpVertexState;
            draw.mpIndexBuffer = vertices.mpIndexBuffer;
            draw.SetPrimitiveRange(ePrimitive_TriangleList, 0, static_cast<uint16_t>(2 * count), 1);
            draw.SetVertexRange(0, static_cast<uint16_t>(4 * count - 1));
        }
    }
    AddMipPasses(*this, targets, targetId, desc.mMipCount, slice, true, draw);
    return true;
}
