// The legacy text object's drawing: once per view, in the view's alpha pass, through an orthographic
// projection onto a virtual screen whose height is the reference height, at the agent's projected
// position. The quads and the frame are uploaded into the object's own vertex states only after a
// build; every other frame draws from what the buffers hold, the reveal changing only the counts.

#include "text/LegacyText.h"
#include "text/LegacyTextGeometry.h"

#include "core/math/Matrix4.h"
#include "core/math/Quaternion.h"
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
#include "render/states/RenderStateBlock.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "scene/camera/Camera.h"
#include "scene/render/CameraViewFill.h"
#include "scene/render/RenderView.h"
#include "scene/select/Selectable.h"

#include <algorithm>
#include <cstring>
#include <string_view>

using namespace LegacyTextFlags;

namespace
{
constexpr int32_t kAlphaPassType = 6;
constexpr int32_t kCameraBlockType = 0;
constexpr int32_t kObjectBlockType = 3;
constexpr int32_t kColorBlockType = 12;
constexpr uint32_t kColorBlockFloats = 28;
constexpr int32_t kDiffuseTextureType = 43;
constexpr int32_t kGlyphVertexFormat = 9;
constexpr int32_t kFrameVertexFormat = 1;
constexpr int32_t kTextSortLayer = 2;
constexpr int32_t kTextBlendMode = 1;
constexpr int32_t kQuadIndexBufferQuads = 16384;
constexpr int32_t kFrameTriangles = 14;

RenderFrameUpdateList* UpdatesOf(const RenderView& view)
{
    if (view.mpSceneRecord == nullptr || view.mpSceneRecord->mpGraph == nullptr)
        return nullptr;
    return view.mpSceneRecord->mpGraph->GetUpdateList();
}

// The colour block: the colour, then the identity texture transform.
void FillColorBlock(float* block, const Color& color)
{
    std::memset(block, 0, kColorBlockFloats * sizeof(float));
    block[0] = color.r;
    block[1] = color.g;
    block[2] = color.b;
    block[3] = color.a;
    block[8] = 1.0f;
    block[11] = 1.0f;
}

// Writes `count` vertices of the preset into the state's buffer for this frame, making the state on
// first use; the index buffer is the shared one given.
bool UploadVertices(Ptr<QXGFXVertexState>& state, RenderFrameUpdateList& updates, int32_t preset, const void* data,
                    uint32_t count, uint32_t stride, QXGFXBuffer* indices)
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
    std::memcpy(out, data, static_cast<size_t>(count) * stride);
    return true;
}

// The world position as fractions of the view (x from the left, y from the bottom) and its depth
// after the camera's view and projection. Without the scene camera the values' matrices project.
void ProjectAnchor(const RenderView& view, const Vector3& p, float& sx, float& sy, float& depth)
{
    const CameraViewValues* values = view.mParams.mpCamera;
    Matrix4 viewProjection;
    if (values != nullptr)
        values->mView.Multiply(viewProjection, values->mProjection);
    const float clip[4] = {
        p.x * viewProjection.m[0][0] + p.y * viewProjection.m[1][0] + p.z * viewProjection.m[2][0] +
            viewProjection.m[3][0],
        p.x * viewProjection.m[0][1] + p.y * viewProjection.m[1][1] + p.z * viewProjection.m[2][1] +
            viewProjection.m[3][1],
        p.x * viewProjection.m[0][2] + p.y * viewProjection.m[1][2] + p.z * viewProjection.m[2][2] +
            viewProjection.m[3][2],
        p.x * viewProjection.m[0][3] + p.y * viewProjection.m[1][3] + p.z * viewProjection.m[2][3] +
            viewProjection.m[3][3],
    };
    const float w = clip[3] != 0.0f ? clip[3] : 0.000001f;
    depth = clip[2] / w;
    if (values != nullptr && values->mpSourceCamera != nullptr)
    {
        const Vector3 screen = values->mpSourceCamera->WorldPosToScreenPos(p);
        sx = screen.x;
        sy = 1.0f - screen.y;
        return;
    }
    sx = (clip[0] / w + 1.0f) * 0.5f;
    sy = (clip[1] / w + 1.0f) * 0.5f;
}

struct TextDrawContext
{
    RenderPass* mpPass = nullptr;
    RenderFrameUpdateList* mpUpdates = nullptr;
    CameraViewValues mCamera;
    QXRenderStateBlock mState;
    int32_t mPriority = 0;
    int32_t mOrder = 0;
};

// Adds the draw with its camera, object and colour blocks and its texture; a draw that cannot have
// its blocks is taken back off the pass.
void AddTextDraw(TextDrawContext& c, DrawCall& draw, const Vector3& scale, const Vector3& position, const Color& color,
                 QXTexture* texture)
{
    draw.mRenderState = c.mState;
    draw.SetSortKey(kTextSortLayer, c.mPriority, c.mOrder++);
    DrawCall* added = c.mpPass->AddDraw(draw);
    if (added == nullptr)
        return;
    EffectParameterMask mask;
    mask.Set(kCameraBlockType);
    mask.Set(kObjectBlockType);
    mask.Set(kColorBlockType);
    mask.Set(kDiffuseTextureType);
    void* blocks[kEffectUniformBufferTypeCount] = {};
    EffectParameterGroup* group = AllocEffectParameterGroup(added->mParameters, *c.mpUpdates, blocks, mask);
    if (group == nullptr)
    {
        c.mpPass->mRecords.mpDraws = added->mpNext;
        --c.mpPass->mRecords.mDrawCount;
        return;
    }
    if (blocks[kCameraBlockType] != nullptr)
        FillBufferCamera(static_cast<float*>(blocks[kCameraBlockType]), c.mCamera);
    if (blocks[kObjectBlockType] != nullptr)
    {
        Matrix4 world;
        world.FromScaleTranslation(scale, position);
        FillBufferObject(static_cast<float*>(blocks[kObjectBlockType]), world, ObjectRenderValues{});
    }
    if (blocks[kColorBlockType] != nullptr)
        FillColorBlock(static_cast<float*>(blocks[kColorBlockType]), color);
    if (texture != nullptr)
        group->SetTexture(kDiffuseTextureType, texture, QXTextureViewParams{});
}
} // namespace

void RenderObject_Text::Render(const RenderViewChain& views, uint64_t*, const RenderContext&)
{
    const uint32_t flags = mLayout.mFlags;
    if (!mbDraw || GetFont() == nullptr)
        return;
    if (mTextAlphaScale * mColor.a < 0.000001f && (flags & kBackground) == 0)
        return;
    if (!GetRenderView().mbHasWindow)
        return;
    views.ForEach([this](RenderView& view) { DrawInView(view); });
    ClearRenderFlags();
}

void RenderObject_Text::DrawInView(RenderView& view)
{
    RenderPass* pass = view.GetPass(kAlphaPassType);
    RenderFrameUpdateList* updates = UpdatesOf(view);
    if (pass == nullptr || pass->mpHeap == nullptr || updates == nullptr || !GetRenderView().mbHasWindow)
        return;
    const Font* font = GetFont();
    if (font == nullptr)
        return;
    const String& string = ResolveText();
    const std::string_view text(string.c_str(), string.size());
    const uint32_t flags = mLayout.mFlags;
    if (NeedsBuild(string))
        BuildGeometry(static_cast<int32_t>(view.mFrameNumber), string);
    if (text.empty() && ((flags & kBackground) == 0 || (mMinWidth < 0.000001f && mMinHeight < 0.000001f)))
        return;

    // The anchor: the agent's place plus the offset, moved to an edge of its selection box by the
    // alignment.
    Vector3 offset = mOffset;
    Vector3 anchor = offset;
    // (Without an agent the offset alone is the anchor.)
    Agent* agent = mpAgent.Get();
    if (agent != nullptr && agent->GetNode() != nullptr)
    {
        const Selectable* selectable = agent->GetNode()->GetObjData<Selectable>(Symbol());
        if (selectable != nullptr)
        {
            const Vector3& mn = selectable->mBoundingBox.mMin;
            const Vector3& mx = selectable->mBoundingBox.mMax;
            if ((flags & kVertical) != 0)
            {
                offset.y += (mx.y + mn.y) / 2.0f;
                if ((flags & kTop) != 0)
                    offset.y += (mx.y - mn.y) / 2.0f;
                else if ((flags & kBottom) != 0)
                    offset.y -= (mx.y - mn.y) / 2.0f;
            }
            if ((flags & kConfine) != 0)
            {
                offset.x += (mx.x + mn.x) / 2.0f;
                offset.z += (mx.z + mn.z) / 2.0f;
                if ((flags & kLeft) != 0)
                    offset.x -= (mx.x - mn.x) / 2.0f;
                else if ((flags & kRight) != 0)
                    offset.x += (mx.x - mn.x) / 2.0f;
            }
        }
        const Transform& world = agent->GetWorldTransform();
        anchor = world.mTrans + RotateVector(offset, world.mRot);
    }

    float sx = 0.0f;
    float sy = 0.0f;
    float depth = 0.0f;
    ProjectAnchor(view, anchor, sx, sy, depth);
    if ((flags & kConfine) != 0)
    {
        // The current page's first line is the one measured.
        const size_t page = static_cast<size_t>(mLayout.mCurPage);
        const size_t start = page < mLayout.mPageStarts.size() ? static_cast<size_t>(mLayout.mPageStarts[page]) : 0;
        ConfineLegacyText(flags, mLayout.MeasureLineWidth(*font, text, start), mLayout.MeasureBlockOffset(*font, text),
                          sx, sy);
    }

    int32_t viewWidth = 0;
    int32_t viewHeight = 0;
    RenderDevice::GetRenderViewSize(viewWidth, viewHeight);
    if (viewWidth <= 0 || viewHeight <= 0)
        return;
    const Vector2 screen =
        GetLegacyTextVirtualScreen(static_cast<float>(viewWidth), static_cast<float>(viewHeight), mReferenceScreenSize);
    const CameraViewValues* camera = view.mParams.mpCamera;
    Matrix4 projection;
    if (mbWorldSpaceZ && camera != nullptr)
    {
        projection.Orthographic(0.0f, screen.x, 0.0f, screen.y, camera->mNearClip, camera->mFarClip);
        projection.m[2][2] = 1.0f;
        projection.m[3][2] = 0.0f;
    }
    else
        projection.Orthographic(0.0f, screen.x, 0.0f, screen.y, 0.0f, 100.0f);
    if (!mbWorldSpaceZ)
        depth = 0.0f;

    const float k = font->mFontScale * mScale;
    Vector3 scale(k * mScaleNonProportional.x, k * mScaleNonProportional.y, k * mScaleNonProportional.z);
    if (mbWorldSpaceZ)
        scale.z = 1.0f;
    const Vector3 origin(screen.x * sx, screen.y * sy, depth);

    // Nothing of the text on the virtual screen: no draw.
    float right = scale.x * mBounds[2];
    const float left = scale.x * mBounds[0];
    const float top = scale.y * mBounds[3];
    float bottom = scale.y * mBounds[1];
    if ((flags & kShadow) != 0)
    {
        right += mShadowHeight;
        bottom -= mShadowHeight;
    }
    if (right + origin.x < 0.0f || left + origin.x >= screen.x || top + origin.y < 0.0f ||
        bottom + origin.y >= screen.y)
        return;

    TextDrawContext c;
    c.mpPass = pass;
    c.mpUpdates = updates;
    c.mPriority = mRenderLayer;
    QXRenderStateBlock::SetBlendMode(c.mState, kTextBlendMode, false);
    QXRenderStateBlock::SetField(c.mState, eRSField_DepthFunc, 3);
    QXRenderStateBlock::SetField(c.mState, eRSField_CullMode, 0);
    QXRenderStateBlock::SetField(c.mState, eRSField_DepthWrite, 0);
    QXRenderStateBlock::SetField(c.mState, eRSField_ColorWriteMask, 7);
    QXRenderStateBlock::SetField(c.mState, eRSField_DepthTest, 1);
    uint32_t dynamicFeatures = 0;
    SetBlendModePassFlags(kTextBlendMode, dynamicFeatures);
    const int32_t frame = static_cast<int32_t>(view.mFrameNumber);
    const QXEffectProgram* glyphProgram =
        QXEffectCache::GetProgram(updates, frame, kEffectType_SceneSimpleTexture, 0, dynamicFeatures, -1);
    const QXEffectProgram* frameProgram =
        QXEffectCache::GetProgram(updates, frame, kEffectType_SceneSimple, 0, dynamicFeatures, -1);
    if (glyphProgram == nullptr || frameProgram == nullptr)
        return;

    // The last build's vertices go up once; later frames draw from the buffers as they are.
    if (mbVerticesPending)
    {
        bool uploaded = true;
        if (mGlyphVertexCount > 0 && !mGlyphVertices.empty())
            uploaded = UploadVertices(mpGlyphVertexState, *updates, kGlyphVertexFormat, mGlyphVertices.data(),
                                      static_cast<uint32_t>(mGlyphVertices.size()), sizeof(GlyphVertex),
                                      GetStaticQuadIndexBuffer());
        if (mbHasFrame)
            uploaded = UploadVertices(mpFrameVertexState, *updates, kFrameVertexFormat, mFrameVertices, 12,
                                      sizeof(FrameVertex), GetStaticBevelRectIndexBuffer()) &&
                       uploaded;
        mbVerticesPending = !uploaded;
        if (!uploaded)
            return;
    }
    if (mpGlyphVertexState)
        mpGlyphVertexState->SetLastUsedFrame(static_cast<uint32_t>(frame));
    if (mpFrameVertexState)
        mpFrameVertexState->SetLastUsedFrame(static_cast<uint32_t>(frame));
    font->RequestResident(updates);

    Color textColor = mColor;
    Color shadowColor = mShadowColor;
    Color backgroundColor = mBackgroundColor;
    if (RenderDevice::IsAboveLevel6())
    {
        textColor.GammaToLinear();
        shadowColor.GammaToLinear();
        backgroundColor.GammaToLinear();
    }

    // Every draw: the pass's camera with no view transform and the virtual screen's projection.
    if (camera != nullptr)
    {
        if (camera->mpSourceCamera != nullptr)
            FillViewTransforms(c.mCamera, *camera->mpSourceCamera, false);
        else
            c.mCamera = *camera;
    }
    c.mCamera.mView = Matrix4();
    c.mCamera.mPrevView = Matrix4();
    c.mCamera.mProjection = projection;
    c.mCamera.mViewport = pass->mViewport;
    c.mCamera.mTargetWidth = pass->mWidth;
    c.mCamera.mTargetHeight = pass->mHeight;

    if ((flags & kBackground) != 0 && mbHasFrame && mpFrameVertexState)
    {
        DrawCall draw;
        draw.mpProgramSet = frameProgram;
        draw.mpGeometry = mpFrameVertexState.Get();
        draw.mpIndexBuffer = GetStaticBevelRectIndexBuffer();
        draw.SetVertexRange(0, 11);
        draw.SetPrimitiveRange(ePrimitive_TriangleList, 0, kFrameTriangles, 1);
        const Color color(backgroundColor.r, backgroundColor.g, backgroundColor.b,
                          backgroundColor.a * mBackgroundAlphaScale);
        AddTextDraw(c, draw, scale, origin, color, GetFallbackTexture());
    }

    if (text.empty() || !mpGlyphVertexState || mGlyphVertexCount <= 0)
        return;
    int32_t visible[kMaxTexturePages] = {};
    for (int32_t page = 0; page < kMaxTexturePages; ++page)
        visible[page] = mLayout.GetVisibleGlyphCount(*font, text, page);
    const std::vector<LegacyGlyphDraw> draws = PlanLegacyGlyphDraws(mPageIndexEnds, visible);
    // Past the shared index buffer's quads, each slice starts its own vertices at index 0.
    const bool sliced = mGlyphVertexCount > 4 * kQuadIndexBufferQuads;
    const int32_t passes = (flags & kShadow) != 0 ? 2 : 1;
    for (int32_t shadowPass = passes - 1; shadowPass >= 0; --shadowPass)
    {
        const bool shadow = shadowPass == 1;
        const Vector3 position =
            shadow ? Vector3(origin.x + mShadowHeight, origin.y - mShadowHeight, origin.z) : origin;
        const Color color =
            shadow ? Color(shadowColor.r, shadowColor.g, shadowColor.b, shadowColor.a * mColor.a * mTextAlphaScale)
                   : Color(textColor.r, textColor.g, textColor.b, textColor.a * mTextAlphaScale);
        for (const LegacyGlyphDraw& glyphs : draws)
        {
            DrawCall draw;
            draw.mpProgramSet = glyphProgram;
            draw.mpGeometry = mpGlyphVertexState.Get();
            draw.mpIndexBuffer = GetStaticQuadIndexBuffer();
            if (sliced)
            {
                draw.mBaseVertex = 4 * glyphs.mFirstQuad;
                draw.SetVertexRange(0, static_cast<uint16_t>(4 * glyphs.mQuadCount - 1));
                draw.SetPrimitiveRange(ePrimitive_TriangleList, 0, static_cast<uint16_t>(2 * glyphs.mQuadCount), 1);
            }
            else
            {
                draw.SetVertexRange(0, static_cast<uint16_t>(mGlyphVertexCount - 1));
                draw.SetPrimitiveRange(ePrimitive_TriangleList, static_cast<uint32_t>(6 * glyphs.mFirstQuad),
                                       static_cast<uint16_t>(2 * glyphs.mQuadCount), 1);
            }
            AddTextDraw(c, draw, scale, position, color, font->GetTexturePage(glyphs.mTexturePage));
        }
    }
}
