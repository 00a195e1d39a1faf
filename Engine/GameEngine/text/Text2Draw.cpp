// The markup text's draws: the bevelled background in one colour, then per chunk one draw per
// texture batch, each showing the first quads of its batch that the revealed characters hold. Every
// draw of one object shares one camera parameter group; each adds its own object, colour and
// texture blocks.

#include "text/Text2Draw.h"
#include "text/Text2Geometry.h"

#include "core/math/Matrix4.h"
#include "render/DynamicDrawData.h"
#include "render/Font.h"
#include "render/GFXPrimitiveCounts.h"
#include "render/RenderDefaultRecords.h"
#include "render/RenderFrameGraph.h"
#include "render/RenderFrameUpdateList.h"
#include "render/StaticRenderResources.h"
#include "render/config/RenderDevice.h"
#include "render/effects/DrawParameters.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/QXEffectCache.h"
#include "render/frame/DebugDraw.h"
#include "render/frame/RenderGraphRecords.h"
#include "render/frame/ViewUniformBlocks.h"
#include "render/states/BlendModes.h"
#include "scene/camera/Camera.h"
#include "scene/render/CameraViewFill.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace
{
constexpr int32_t kText2CameraBlockType = 0;
constexpr int32_t kText2ObjectBlockType = 3;
constexpr int32_t kText2SimpleBlockType = 12;
constexpr uint32_t kText2SimpleBlockFloats = 28;
constexpr uint32_t kText2SmoothnessFloat = 14;
constexpr int32_t kText2TextureType = 43;
constexpr int32_t kText2SortLayer = 2;
constexpr int32_t kText2BlendMode = 1;
constexpr int32_t kText2BackgroundVertexFormat = 1;
constexpr int32_t kText2GlyphVertexFormat = 11;
constexpr uint16_t kText2BackgroundTriangles = 14;

RenderFrameUpdateList* Text2UpdatesOf(const RenderView& view)
{
    if (view.mpSceneRecord == nullptr || view.mpSceneRecord->mpGraph == nullptr)
        return nullptr;
    return view.mpSceneRecord->mpGraph->GetUpdateList();
}

// The colour, then the identity texture transform and the distance-field smoothness.
void FillText2SimpleBlock(float* block, const Color& color, float smoothness)
{
    std::memset(block, 0, kText2SimpleBlockFloats * sizeof(float));
    block[0] = color.r;
    block[1] = color.g;
    block[2] = color.b;
    block[3] = color.a;
    block[8] = 1.0f;
    block[11] = 1.0f;
    block[kText2SmoothnessFloat] = smoothness;
}

// Writes the vertices into the state's buffer for this frame, making the state (with the shared
// index buffer) on first use; false when the frame could not take them.
bool UploadText2Vertices(Ptr<QXGFXVertexState>& state, RenderFrameUpdateList& updates, int32_t preset, const void* data,
                         uint32_t count, size_t stride, QXGFXBuffer* indices)
{
    if (!state)
    {
        state = new (std::nothrow) QXGFXVertexState();
        if (!state)
            return false;
        if (indices != nullptr)
        {
            state->mIndexBufferCount = 1;
            state->SetIndexBuffer(0, indices);
        }
    }
    void* out = GetDynamicVertexBuffer(*state, updates, preset, count);
    if (out == nullptr)
        return false;
    std::memcpy(out, data, count * stride);
    return true;
}

// Adds the draw with its object, colour and texture blocks over the shared camera parameters; a draw
// whose blocks cannot be had is taken back off the pass.
void AddText2Draw(RenderPass& pass, RenderFrameUpdateList& updates, DrawCall& draw, const TextDrawParams& params,
                  const DrawParameters& viewParameters, const Color& color, QXTexture* texture)
{
    draw.mRenderState = params.mRenderState;
    draw.mParameters = viewParameters;
    DrawCall* added = pass.AddDraw(draw);
    if (added == nullptr)
        return;
    EffectParameterMask mask;
    mask.Set(kText2ObjectBlockType);
    mask.Set(kText2SimpleBlockType);
    mask.Set(kText2TextureType);
    void* blocks[kEffectUniformBufferTypeCount] = {};
    EffectParameterGroup* group = AllocEffectParameterGroup(added->mParameters, updates, blocks, mask);
    if (group == nullptr || blocks[kText2ObjectBlockType] == nullptr || blocks[kText2SimpleBlockType] == nullptr)
    {
        pass.mRecords.mpDraws = added->mpNext;
        --pass.mRecords.mDrawCount;
        return;
    }
    Matrix4 world;
    world.FromScaleRotationTranslation(params.mScale, params.mRotation, params.mPosition);
    FillBufferObject(static_cast<float*>(blocks[kText2ObjectBlockType]), world, ObjectRenderValues{});
    FillText2SimpleBlock(static_cast<float*>(blocks[kText2SimpleBlockType]), color, params.mDistanceFieldSmoothness);
    group->SetTexture(kText2TextureType, texture != nullptr ? texture : GetFallbackTexture(), QXTextureViewParams{});
}

uint32_t Text2DynamicFeatures()
{
    uint32_t dynamicFeatures = 0;
    SetBlendModePassFlags(kText2BlendMode, dynamicFeatures);
    return dynamicFeatures;
}
} // namespace

void TextGeometryGroup::Draw(RenderView& view, Camera& camera, const TextDrawParams& params)
{
    RenderPass* pass = view.GetPass(params.mPass);
    RenderFrameUpdateList* updates = Text2UpdatesOf(view);
    if (pass == nullptr || pass->mpHeap == nullptr || updates == nullptr)
        return;
    const int32_t frame = static_cast<int32_t>(view.mFrameNumber);
    const QXEffectProgram* program =
        QXEffectCache::GetProgram(updates, frame, kEffectType_SceneSimple, 0, Text2DynamicFeatures(), -1);
    if (program == nullptr)
        return;
    Color background = params.mBackgroundColor;
    if (RenderDevice::IsAboveLevel6())
        background.GammaToLinear();
    background.a *= params.mBackgroundAlphaMultiply;

    // One camera group for every draw of the object: the camera's view and projection at the pass's
    // viewport and size.
    CameraViewValues values;
    FillViewTransforms(values, camera, false);
    values.mViewport = pass->mViewport;
    values.mTargetWidth = pass->mWidth;
    values.mTargetHeight = pass->mHeight;
    DrawParameters viewParameters;
    EffectParameterMask cameraMask;
    cameraMask.Set(kText2CameraBlockType);
    void* cameraBlocks[kEffectUniformBufferTypeCount] = {};
    if (AllocEffectParameterGroup(viewParameters, *updates, cameraBlocks, cameraMask) == nullptr ||
        cameraBlocks[kText2CameraBlockType] == nullptr)
        return;
    FillBufferCamera(static_cast<float*>(cameraBlocks[kText2CameraBlockType]), values);

    int32_t order = 0;
    if ((mFlags & Text2GeometryFlags::kBackground) != 0 && mbHasBackground)
    {
        if (mbBackgroundUploadPending &&
            UploadText2Vertices(mpBackgroundVertexState, *updates, kText2BackgroundVertexFormat, mBackground, 12,
                                sizeof(TextBackgroundVertex), GetStaticBevelRectIndexBuffer()))
            mbBackgroundUploadPending = false;
        if (mpBackgroundVertexState && !mbBackgroundUploadPending)
        {
            mpBackgroundVertexState->SetLastUsedFrame(view.mFrameNumber);
            DrawCall draw;
            draw.mpProgramSet = program;
            draw.mpGeometry = mpBackgroundVertexState.Get();
            draw.mpIndexBuffer = GetStaticBevelRectIndexBuffer();
            draw.SetSortKey(kText2SortLayer, params.mRenderLayer, 0);
            draw.SetVertexRange(0, 11);
            draw.SetPrimitiveRange(ePrimitive_TriangleList, 0, kText2BackgroundTriangles, 1);
            AddText2Draw(*pass, *updates, draw, params, viewParameters, background, GetFallbackTexture());
            order = 1;
        }
    }

    int64_t remaining = static_cast<int64_t>(params.mLastChar) - params.mFirstChar;
    for (const std::unique_ptr<TextGeometry>& geometry : mGeometries)
    {
        TextDrawParams chunk = params;
        chunk.mFirstChar = 0;
        chunk.mLastChar = static_cast<int32_t>(std::clamp<int64_t>(remaining, 0, geometry->mCharCount));
        geometry->Draw(view, chunk, viewParameters, order);
        remaining -= geometry->mCharCount;
    }
}

void TextGeometry::Draw(RenderView& view, const TextDrawParams& params, const DrawParameters& viewParameters,
                        int32_t& order)
{
    RenderPass* pass = view.GetPass(params.mPass);
    RenderFrameUpdateList* updates = Text2UpdatesOf(view);
    if (pass == nullptr || pass->mpHeap == nullptr || updates == nullptr)
        return;
    const int32_t frame = static_cast<int32_t>(view.mFrameNumber);
    const uint32_t dynamicFeatures = Text2DynamicFeatures();
    const QXEffectProgram* coverage = QXEffectCache::GetProgram(updates, frame, kEffectType_SceneSimpleTexture,
                                                                kText2GlyphStaticFeatures, dynamicFeatures, -1);
    const QXEffectProgram* shadow = QXEffectCache::GetProgram(updates, frame, kEffectType_SceneSimpleTextureAlphaOnly,
                                                              kText2GlyphStaticFeatures, dynamicFeatures, -1);
    const QXEffectProgram* field = QXEffectCache::GetProgram(updates, frame, kEffectType_SceneText,
                                                             kText2GlyphStaticFeatures, dynamicFeatures, -1);
    if (coverage == nullptr || shadow == nullptr || field == nullptr)
        return;
    if (mbUploadPending && mVerticesWritten > 0 &&
        UploadText2Vertices(mpVertexState, *updates, kText2GlyphVertexFormat, mVertices.data(),
                            static_cast<uint32_t>(mVertices.size()), sizeof(TextVertex), GetStaticQuadIndexBuffer()))
        mbUploadPending = false;
    if (!mpVertexState || mbUploadPending)
        return;
    mpVertexState->SetLastUsedFrame(view.mFrameNumber);
    if (mVerticesWritten <= 0)
        return;
    for (const Handle<Font>& handle : mFonts)
        if (const Font* font = handle.GetObject())
            font->RequestResident(updates);

    const Color color(1.0f, 1.0f, 1.0f, params.mAlphaMultiply);
    for (const TextGeometryDraw& planned : PlanTextGeometryDraws(*this, params.mLastChar - params.mFirstChar))
    {
        DrawCall draw;
        draw.mpProgramSet = planned.mbDistanceField ? field : planned.mbShadow ? shadow : coverage;
        draw.mpGeometry = mpVertexState.Get();
        draw.mpIndexBuffer = GetStaticQuadIndexBuffer();
        draw.SetSortKey(kText2SortLayer, params.mRenderLayer, order++);
        draw.SetVertexRange(0, static_cast<uint16_t>(mVertexCount - 1));
        draw.SetPrimitiveRange(ePrimitive_TriangleList, planned.mFirstIndex,
                               static_cast<uint16_t>(2 * planned.mQuadCount), 1);
        AddText2Draw(*pass, *updates, draw, params, viewParameters, color, planned.mpTexture);
    }
}
