#include "particles/ParticleDrawSubmit.h"

#include "core/geometry/Frustum.h"
#include "core/math/Vector3.h"
#include "core/memory/LinearHeap.h"
#include "particles/ParticleBucket.h"
#include "particles/ParticleDrawBlocks.h"
#include "particles/ParticleDrawRanges.h"
#include "particles/ParticleGeometryJobParams.h"
#include "particles/ParticleProperties.h"
#include "particles/ParticleRenderViews.h"
#include "particles/ParticleStripSegments.h"
#include "render/DynamicDrawData.h"
#include "render/ParticleSprite.h"
#include "render/RenderFrameUpdateList.h"
#include "render/effects/QXEffectCache.h"
#include "render/frame/PostEffectPassSupport.h"
#include "render/frame/RenderGraphRecords.h"
#include "render/states/BlendModes.h"
#include "render/states/RenderStateBlock.h"
#include "scene/render/RenderJobBatch.h"

#include <cmath>
#include <cstring>

namespace
{

constexpr int32_t kParticleAlphaBlendMode = 1;

bool IsFiniteBox(const BoundingBox& box)
{
    return IsFinite(box.mMin) && IsFinite(box.mMax);
}

uint32_t StripSegmentsOf(const ParticleBucket& bucket)
{
    const ParticleEmitterState* state = bucket.mKey.mpEmitterState;
    if (!bucket.mKey.IsStrip() || state == nullptr)
        return 0;
    return ComputeParticleStripSegments(state->miStripSubdivisions, state->GetLODDivisionScale(bucket.mKey.miLODLevel));
}

// The view's vertices, draw and records; null (an empty slot) when its vertices cannot be had.
ParticleGeometryJobParams* PlanView(ParticleBucket& bucket, const ParticleRenderViews& views,
                                    const ParticleRenderView& view, const Matrix4& particleToWorld,
                                    const Matrix4& viewMatrix, int64_t vertexCount, uint32_t segments,
                                    const ParticleSprite* sprite)
{
    LinearHeap& heap = *views.mpHeap;
    if (views.mpUpdates == nullptr || !DynamicDrawData::Exists() || vertexCount <= 0)
        return nullptr;
    FrameDynamicDraws* taken = heap.New<FrameDynamicDraws>(8);
    if (taken == nullptr)
        return nullptr;
    const ParticleVertexDeclaration& declaration = bucket.mVertexDeclaration;
    GFXPlatformVertexAttributeDesc descs[ParticleVertexDeclaration::kMaxAttributes];
    for (int32_t i = 0; i < declaration.mCount; ++i)
        descs[i] = GFXPlatformVertexAttributeDesc{static_cast<uint32_t>(declaration.mAttributes[i].mFormat),
                                                  static_cast<uint32_t>(declaration.mAttributes[i].mKind),
                                                  static_cast<uint32_t>(declaration.mAttributes[i].mIndex)};
    DynamicDrawRequest request;
    request.mpDescs = descs;
    request.mDescCount = static_cast<uint32_t>(declaration.mCount);
    request.mIndexKind = bucket.mKey.IsStrip() ? eDynamicDrawIndex_None : eDynamicDrawIndex_SharedQuads;
    request.mInstanced = bucket.mbPointFlag ? 1 : 0;
    request.mLayoutKey = static_cast<int32_t>(declaration.mHash);
    request.mVertexCount = static_cast<uint32_t>(vertexCount);
    DynamicDrawResult result;
    if (!DynamicDrawData::Allocate(taken->mList, *views.mpUpdates, request, result) || result.mpVertexData == nullptr ||
        result.mpVertexState == nullptr || result.mVertexStride != static_cast<uint32_t>(declaration.GetVertexSize()))
        return nullptr;
    // The whole reservation goes to the device, and the geometry job writes only what it draws: what
    // it leaves is cleared once its count is known (SetParticleDrawRanges), or here when no job or
    // callback will follow, so that no bytes left in the pooled memory by earlier frames travel with
    // it (and the buffer's contents repeat run after run).
    const uint32_t reserved = result.mVertexCapacity < static_cast<uint64_t>(vertexCount)
                                  ? result.mVertexCapacity
                                  : static_cast<uint32_t>(vertexCount);
    const auto clearAll = [&] {
        std::memset(result.mpVertexData, 0, static_cast<size_t>(reserved) * result.mVertexStride);
        return nullptr;
    };

    const int32_t effectType = FindEffectTypeNamed("Particle");
    uint32_t blendFeatures = 0;
    SetBlendModePassFlags(kParticleAlphaBlendMode, blendFeatures);
    DrawCall draw;
    draw.mpProgramSet = effectType >= 0
                            ? QXEffectCache::GetProgram(views.mpUpdates, static_cast<int32_t>(views.mFrameNumber),
                                                        effectType, 0, blendFeatures, views.mQualityLevel)
                            : nullptr;
    draw.mpGeometry = result.mpVertexState;
    draw.mpIndexBuffer = result.mpIndexBuffer;
    QXRenderStateBlock::SetBlendMode(draw.mRenderState, kParticleAlphaBlendMode, false);
    QXRenderStateBlock::SetField(draw.mRenderState, eRSField_CullMode, 0);
    draw.SetSortKey(bucket.mKey.miRenderLayer, 0, 0);
    // Nothing is drawn until the view's count has ranged the draw.
    draw.SetPrimitiveRange(bucket.mKey.IsStrip() ? 5 : 4, 0, 0, 1);
    // Without its blocks the draw shades untextured at the camera's origin: kept, it still draws
    // nothing until the count ranges it.
    BindParticleDrawParameters(draw, *views.mpUpdates, sprite, particleToWorld);
    DrawCall* added = view.mpView->AddDraw(kParticleDrawPassType, draw);
    auto* viewDraw = heap.New<ParticleViewDraw>(8);
    auto* params = heap.New<ParticleGeometryJobParams>(8);
    if (added == nullptr || viewDraw == nullptr || params == nullptr)
        return clearAll();
    viewDraw->mpDraw = added;
    viewDraw->mpKey = &bucket.mKey;
    viewDraw->mSegments = segments;
    viewDraw->mbPointFlag = bucket.mbPointFlag;
    viewDraw->mpVertices = result.mpVertexData;
    viewDraw->mReservedVertices = reserved;
    viewDraw->mVertexStride = result.mVertexStride;
    if (!views.mpJobBatch->AddCallback(&SetParticleDrawRanges, viewDraw))
        return clearAll();

    params->mViewMatrix = viewMatrix;
    params->mpProperties = bucket.mKey.mhProperties.GetObject();
    params->mpSprite = sprite;
    params->mpBucket = &bucket;
    params->mpVertices = result.mpVertexData;
    params->mVertexCapacity = static_cast<int64_t>(result.mVertexCapacity) < vertexCount
                                  ? static_cast<int64_t>(result.mVertexCapacity)
                                  : vertexCount;
    params->mpDrawCount = &viewDraw->mDrawCount;
    return params;
}

} // namespace

bool ParticleBoundsInPlanes(const Vector4 (&planes)[6], const BoundingBox& bounds)
{
    return IsFiniteBox(bounds) && TestBoxAgainstFrustum(planes, bounds);
}

void ParticlePlanesToLocal(const Vector4 (&world)[6], const Matrix4& localToWorld, Vector4 (&out)[6])
{
    // A local point l has world image [l 1] M, so its plane value is [l 1] . (M (n, d)).
    const auto& m = localToWorld.m;
    for (int32_t i = 0; i < 6; ++i)
    {
        const float p[4] = {world[i].x, world[i].y, world[i].z, world[i].w};
        float r[4];
        for (int32_t row = 0; row < 4; ++row)
            r[row] = m[row][0] * p[0] + m[row][1] * p[1] + m[row][2] * p[2] + m[row][3] * p[3];
        out[i] = Vector4(r[0], r[1], r[2], r[3]);
    }
}

bool PlanParticleDraws(ParticleBucket& bucket, const ParticleRenderViews& views, int32_t particleCount,
                       ParticleDrawPlan& plan)
{
    plan = ParticleDrawPlan();
    if (views.mCount <= 0 || views.mpViews == nullptr || views.mpHeap == nullptr || views.mpJobBatch == nullptr)
        return true;
    const ParticleEmitterState* localState = bucket.mKey.mpLocalSpaceState;
    auto* slots = static_cast<ParticleGeometryJobParams**>(
        views.mpHeap->Alloc(static_cast<int32_t>(sizeof(ParticleGeometryJobParams*)) * views.mCount, 8));
    if (slots == nullptr)
        return true;

    const ParticleSprite* sprite = nullptr;
    bool spriteAsked = false;
    const int32_t planned = particleCount > bucket.mReserveCount ? particleCount : bucket.mReserveCount;
    const uint32_t segments = StripSegmentsOf(bucket);
    const int64_t vertexCount =
        ParticleViewVertexReservation(bucket.mKey.IsStrip(), segments, bucket.mbPointFlag, planned);
    int32_t count = 0;
    for (int32_t v = 0; v < views.mCount; ++v)
    {
        const ParticleRenderView& view = views.mpViews[v];
        if (view.mpView == nullptr)
            continue;
        Vector4 planes[6];
        Matrix4 viewMatrix = view.mViewMatrix;
        Matrix4 particleToWorld;
        if (localState != nullptr)
        {
            ParticlePlanesToLocal(view.mPlanes, localState->mWorldMatrix, planes);
            particleToWorld = localState->mWorldMatrix;
            viewMatrix = localState->mWorldMatrix * view.mViewMatrix;
        }
        else
        {
            for (int32_t i = 0; i < 6; ++i)
                planes[i] = view.mPlanes[i];
        }
        if (!ParticleBoundsInPlanes(planes, bucket.mBounds))
            continue;
        if (!spriteAsked)
        {
            spriteAsked = true;
            sprite = bucket.mKey.mhSprite.GetObject();
            if (sprite == nullptr)
                return false;
        }
        slots[count++] = PlanView(bucket, views, view, particleToWorld, viewMatrix, vertexCount, segments, sprite);
    }
    plan.mpJobs = slots;
    plan.mCount = count;
    return true;
}
