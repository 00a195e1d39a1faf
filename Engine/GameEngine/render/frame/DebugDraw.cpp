#include "render/frame/DebugDraw.h"

#include "core/math/Matrix4.h"
#include "core/math/Vector4.h"
#include "core/memory/LinearHeap.h"
#include "render/DynamicDrawData.h"
#include "render/Font.h"
#include "render/GFXPrimitiveCounts.h"
#include "render/QXTexture.h"
#include "render/RenderDefaultRecords.h"
#include "render/RenderFrameGraph.h"
#include "render/StaticRenderResources.h"
#include "render/config/RenderDevice.h"
#include "render/d3d11/TextureDescription.h"
#include "render/effects/DrawParameters.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/QXEffectCache.h"
#include "render/frame/RenderGraphRecords.h"
#include "render/frame/ViewUniformBlocks.h"
#include "render/states/BlendModes.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int32_t kCameraBlockType = 0;
constexpr int32_t kObjectBlockType = 3;
constexpr int32_t kSimpleBlockType = 12;
constexpr int32_t kDiffuseTextureType = 43;
constexpr int32_t kSmaaAreaTextureType = 80;
constexpr int32_t kSmaaSearchTextureType = 81;
constexpr uint32_t kSimpleBlockFloats = 28;
constexpr int32_t kPosition2TexCoord2Preset = 8;
constexpr float kNoAngle = 0.000001f;

RenderFrameUpdateList* UpdatesOf(const RenderView* view)
{
    if (view == nullptr || view->mpSceneRecord == nullptr || view->mpSceneRecord->mpGraph == nullptr)
        return nullptr;
    return view->mpSceneRecord->mpGraph->GetUpdateList();
}

QXEffectProgram* FindProgram(const RenderView* view, int32_t effectType, uint64_t staticFeatures, int32_t blendMode,
                             int32_t quality)
{
    uint32_t dynamicFeatures = 0;
    SetBlendModePassFlags(blendMode, dynamicFeatures);
    const int32_t frame = view != nullptr ? static_cast<int32_t>(view->mFrameNumber) : 0;
    return QXEffectCache::GetProgram(UpdatesOf(view), frame, effectType, staticFeatures, dynamicFeatures, quality);
}

bool SetStaticGeometry(DrawCall& draw, uint32_t slot, uint32_t frame, uint8_t kind, uint16_t primitives,
                       uint16_t maxVertex)
{
    StaticGeometry* geometry = GetStaticGeometry(slot, frame);
    if (geometry == nullptr || !geometry->mpVertexState)
        return false;
    draw.mpGeometry = geometry->mpVertexState.Get();
    draw.mpIndexBuffer = geometry->mpIndexBuffer.Get();
    draw.SetPrimitiveRange(kind, 0, primitives, 1);
    draw.SetVertexRange(0, maxVertex);
    return true;
}

// The values of the camera block of a screen-space draw: the projection over the pass's viewport.
CameraViewValues ScreenCamera(const RenderPass& pass, const Matrix4& projection)
{
    CameraViewValues camera;
    camera.mProjection = projection;
    camera.mViewport = pass.mViewport;
    camera.mNearClip = 0.0f;
    camera.mFarClip = 1.0f;
    camera.mTargetWidth = pass.mWidth;
    camera.mTargetHeight = pass.mHeight;
    return camera;
}

// The simple block: the colour (linear) and the 2D texture transform (m00, m01, m10, m11, m30, m31).
void FillSimpleBlock(float* block, const Color& color, const float (&transform)[6])
{
    std::memset(block, 0, kSimpleBlockFloats * sizeof(float));
    Color linear = color;
    if (RenderDevice::IsAboveLevel6())
        linear.GammaToLinear();
    block[0] = linear.r;
    block[1] = linear.g;
    block[2] = linear.b;
    block[3] = linear.a;
    for (int32_t i = 0; i < 6; ++i)
        block[8 + i] = transform[i];
}

// The params' offset and scale applied first, then the texture's own.
void TextureTransform(const DebugDrawParams& params, const QXTexture* texture, float (&out)[6])
{
    Vector2 scale = params.mUVScale;
    Vector2 offset = params.mUVOffset;
    if (texture != nullptr)
    {
        offset = Vector2(offset.x * texture->mUVScale.x + texture->mUVOffset.x,
                         offset.y * texture->mUVScale.y + texture->mUVOffset.y);
        scale = Vector2(scale.x * texture->mUVScale.x, scale.y * texture->mUVScale.y);
    }
    out[0] = scale.x;
    out[1] = 0.0f;
    out[2] = 0.0f;
    out[3] = scale.y;
    out[4] = offset.x;
    out[5] = offset.y;
}

// Binds the camera, object and simple blocks (and the diffuse texture when there is one) to the
// draw. Without the frame's update list the group is made without storage for the values.
bool BindSimpleParameters(DrawCall& draw, const RenderPass& pass, const CameraViewValues& camera, const Matrix4& world,
                          const Color& color, const float (&transform)[6], QXTexture* texture)
{
    EffectParameterMask mask;
    mask.Set(kCameraBlockType);
    mask.Set(kObjectBlockType);
    mask.Set(kSimpleBlockType);
    if (texture != nullptr)
        mask.Set(kDiffuseTextureType);
    RenderFrameUpdateList* updates = UpdatesOf(pass.mpView);
    EffectParameterGroup* group = nullptr;
    if (updates != nullptr)
    {
        void* blocks[kEffectUniformBufferTypeCount] = {};
        group = AllocEffectParameterGroup(draw.mParameters, *updates, blocks, mask);
        if (group != nullptr)
        {
            if (blocks[kCameraBlockType] != nullptr)
                FillBufferCamera(static_cast<float*>(blocks[kCameraBlockType]), camera);
            if (blocks[kObjectBlockType] != nullptr)
                FillBufferObject(static_cast<float*>(blocks[kObjectBlockType]), world, ObjectRenderValues{});
            if (blocks[kSimpleBlockType] != nullptr)
                FillSimpleBlock(static_cast<float*>(blocks[kSimpleBlockType]), color, transform);
        }
    }
    else
        group = draw.mParameters.AddGroup(*pass.mpHeap, mask);
    if (group == nullptr)
        return false;
    if (texture != nullptr)
    {
        group->SetTexture(kDiffuseTextureType, texture, QXTextureViewParams{});
        texture->RequestResident();
    }
    return true;
}

// A draw of the pass with the params' key and state and the program, not yet added.
DrawCall MakeDraw(const DebugDrawParams& params, const QXEffectProgram* program)
{
    DrawCall draw;
    draw.mSortKey = params.mSortKey;
    draw.mpProgramSet = program;
    draw.mRenderState = params.mRenderState;
    return draw;
}

// Adds the draw and binds its blocks; null, with nothing added, without memory.
DrawCall* AddSimpleDraw(RenderPass& pass, const DrawCall& draw, const CameraViewValues& camera, const Matrix4& world,
                        const Color& color, const float (&transform)[6], QXTexture* texture)
{
    DrawCall* added = pass.AddDraw(draw);
    if (added == nullptr)
        return nullptr;
    if (!BindSimpleParameters(*added, pass, camera, world, color, transform, texture))
    {
        // Take it back off the pass: a draw without its blocks would draw with other values.
        pass.mRecords.mpDraws = added->mpNext;
        --pass.mRecords.mDrawCount;
        return nullptr;
    }
    return added;
}

Matrix4 TargetProjection(int32_t width, int32_t height)
{
    Matrix4 projection;
    projection.Orthographic(0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, 0.0f, 1.0f);
    return projection;
}

} // namespace

// ---- parameters ---------------------------------------------------------------------------------

DebugDrawParams::DebugDrawParams()
{
    QXRenderStateBlock::SetBlendMode(mRenderState, mBlendMode, false);
    QXRenderStateBlock::SetField(mRenderState, eRSField_CullMode, 0);
}

void DebugDrawParams::SetBlendMode(int32_t blendMode)
{
    if (blendMode == mBlendMode)
        return;
    mBlendMode = blendMode;
    QXRenderStateBlock::SetBlendMode(mRenderState, blendMode, false);
}

// ---- static geometry templates ------------------------------------------------------------------

bool SetDrawFullScreenQuad(DrawCall& draw, uint32_t frameNumber)
{
    return SetStaticGeometry(draw, eStaticGeometry_FullScreenQuad, frameNumber, ePrimitive_TriangleStrip, 2, 4);
}

bool SetDrawCentredQuad(DrawCall& draw, uint32_t frameNumber)
{
    return SetStaticGeometry(draw, eStaticGeometry_CenteredQuad, frameNumber, ePrimitive_TriangleStrip, 2, 4);
}

bool SetDrawSolidSphere(DrawCall& draw, uint32_t frameNumber)
{
    return SetStaticGeometry(draw, eStaticGeometry_SolidSphere, frameNumber, ePrimitive_TriangleList, 432, 0xFFFF);
}

bool SetDrawConeGrid(DrawCall& draw, uint32_t frameNumber)
{
    return SetStaticGeometry(draw, eStaticGeometry_ConeGrid, frameNumber, ePrimitive_TriangleList, 792, 0xFFFF);
}

bool AllocateFrameQuadVertices(RenderView& view, uint32_t vertexCount, DynamicDrawResult& result)
{
    result = DynamicDrawResult();
    RenderFrameUpdateList* updates = UpdatesOf(&view);
    if (updates == nullptr || !DynamicDrawData::Exists() || view.mpHeap == nullptr)
        return false;
    FrameDynamicDraws* taken = view.mpHeap->New<FrameDynamicDraws>(8);
    if (taken == nullptr ||
        !DynamicDrawData::AllocateWithPreset(taken->mList, *updates, result, kPosition2TexCoord2Preset, vertexCount,
                                             eDynamicDrawIndex_SharedQuads))
    {
        result = DynamicDrawResult();
        return false;
    }
    return true;
}

void SetRenderEventName(DrawCall&, void*, const char*, const char*) {}

// ---- screen-space drawing -----------------------------------------------------------------------

DrawCall* RenderPass::DrawBillboard(const DebugDrawParams& params, const Vector2& position, const Vector2& size,
                                    float angle)
{
    const float width = static_cast<float>(params.mTargetWidth);
    const float height = static_cast<float>(params.mTargetHeight);
    const Vector3 pixel(width * position.x, height * position.y, 0.0f);
    const float extentScale = angle != 0.0f ? 2.0f : 1.0f;
    const Vector2 extent(size.x * extentScale, size.y * extentScale);
    // Written so that a NaN anywhere culls the billboard too.
    if (!(pixel.x >= -extent.x) || !(position.x < 1.0f) || !(pixel.y >= -extent.y) || !(position.y < 1.0f))
        return nullptr;

    QXTexture* texture = params.mpTexture;
    const QXEffectProgram* program =
        FindProgram(mpView, texture != nullptr ? kEffectType_SceneSimpleTexture : kEffectType_SceneSimple,
                    params.mStaticFeatures, params.mBlendMode, -1);
    if (program == nullptr)
        return nullptr;

    Matrix4 world;
    if (std::fabs(angle) <= kNoAngle)
        world.FromTranslationScale(pixel.x, pixel.y, 0.0f, size.x, size.y, 1.0f);
    else
    {
        Matrix4 scaled;
        scaled.FromTranslationScale(-0.5f * size.x, -0.5f * size.y, 0.0f, size.x, size.y, 1.0f);
        Matrix4 turned;
        turned.RotationZ(-angle); // about (0, 0, -1)
        Matrix4 placed;
        placed.FromTranslation(Vector3(pixel.x + 0.5f * size.x, pixel.y + 0.5f * size.y, 0.0f));
        world = scaled * turned * placed;
    }

    DrawCall draw = MakeDraw(params, program);
    const uint32_t frame = mpView != nullptr ? mpView->mFrameNumber : 0;
    if (!SetStaticGeometry(draw, eStaticGeometry_UnitQuad, frame, ePrimitive_TriangleStrip, 2, 4))
        return nullptr;
    float transform[6];
    TextureTransform(params, texture, transform);
    DrawCall* added =
        AddSimpleDraw(*this, draw, ScreenCamera(*this, TargetProjection(params.mTargetWidth, params.mTargetHeight)),
                      world, params.mColor, transform, texture);
    if (added != nullptr)
        SetRenderEventName(*added, nullptr, "DrawBillboad: %s", params.mpName);
    return added;
}

DrawCall* RenderPass::DrawString(const DebugDrawParams& params, const Vector2& position, const char* text,
                                 int32_t count)
{
    const Font* font = params.mpFont != nullptr ? params.mpFont : GetDefaultFont();
    if (font == nullptr || text == nullptr || count <= 0)
        return nullptr;
    // The count never reaches past the text's end, nor past what one draw's 16-bit vertex range
    // can index.
    constexpr int32_t kMostCharacters = 0xFFFF / 4;
    const size_t length = strnlen(text, static_cast<size_t>(count < kMostCharacters ? count : kMostCharacters));
    count = static_cast<int32_t>(length);
    if (count <= 0)
        return nullptr;
    const QXEffectProgram* program =
        FindProgram(mpView, kEffectType_SceneSimpleTexture, params.mStaticFeatures, params.mBlendMode, -1);
    if (program == nullptr)
        return nullptr;

    DrawCall draw = MakeDraw(params, program);
    DynamicDrawResult vertices;
    if (mpView != nullptr)
        AllocateFrameQuadVertices(*mpView, 4u * static_cast<uint32_t>(count), vertices);

    // Pen positions relative to the start point; quads only for drawn glyphs.
    auto* out = static_cast<float*>(vertices.mpVertexData);
    uint32_t quads = 0;
    int32_t page = 0;
    float x = 0.0f;
    float y = 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        const auto code = static_cast<uint32_t>(static_cast<unsigned char>(text[i]));
        if (code == '\n' || code == '\r')
        {
            x = 0.0f;
            y += font->mHeight;
            continue;
        }
        const Font::GlyphInfo& glyph = font->GetGlyph(code);
        if (glyph.mWidth > 0.0f && code != ' ')
        {
            const float left = x + glyph.mXOffset;
            const float top = y + glyph.mYOffset;
            const float right = left + glyph.mWidth;
            const float bottom = top + glyph.mHeight;
            if (quads == 0)
                page = glyph.mTexturePage;
            if (out != nullptr)
            {
                const float corners[16] = {left,  top,    glyph.mGlyph.left,  glyph.mGlyph.top,
                                           left,  bottom, glyph.mGlyph.left,  glyph.mGlyph.bottom,
                                           right, bottom, glyph.mGlyph.right, glyph.mGlyph.bottom,
                                           right, top,    glyph.mGlyph.right, glyph.mGlyph.top};
                std::memcpy(out + 16 * quads, corners, sizeof(corners));
            }
            ++quads;
        }
        x += glyph.mXAdvance;
    }

    // A text of only spaces and line breaks keeps its draw without geometry: nothing is drawn.
    if (quads != 0 && vertices.mpVertexState != nullptr)
    {
        draw.mpGeometry = vertices.mpVertexState;
        draw.mpIndexBuffer = vertices.mpIndexBuffer;
        draw.SetPrimitiveRange(ePrimitive_TriangleList, 0, static_cast<uint16_t>(2 * quads), 1);
        draw.SetVertexRange(0, static_cast<uint16_t>(4 * quads - 1));
    }
    else
        draw.SetPrimitiveRange(ePrimitive_TriangleList, 0, 0, 1);

    Matrix4 world;
    world.FromTranslation(Vector3(static_cast<float>(params.mTargetWidth) * position.x,
                                  static_cast<float>(params.mTargetHeight) * position.y, 0.0f));
    QXTexture* pageTexture = font->GetTexturePage(page);
    font->RequestResident();
    const float identity[6] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    DrawCall* added =
        AddSimpleDraw(*this, draw, ScreenCamera(*this, TargetProjection(params.mTargetWidth, params.mTargetHeight)),
                      world, params.mColor, identity, pageTexture);
    if (added != nullptr)
        SetRenderEventName(*added, nullptr, "DrawString[%s]", params.mpName);
    return added;
}

DrawCall* RenderPass::DrawPassQuad(const DebugDrawParams& params, bool keepAspect, bool flipVertically)
{
    QXTexture* texture = params.mpTexture;
    const QXEffectProgram* program =
        FindProgram(mpView, texture != nullptr ? kEffectType_SceneSimpleTexture : kEffectType_SceneSimple,
                    params.mStaticFeatures, params.mBlendMode, -1);
    if (program == nullptr)
        return nullptr;
    const float extent = keepAspect ? RenderDevice::GetRenderViewAspect() / (16.0f / 9.0f) : 1.0f;
    Matrix4 projection;
    const float top = flipVertically ? 1.0f : 0.0f;
    const float bottom = flipVertically ? 0.0f : 1.0f;
    projection.Orthographic(0.5f * (1.0f - extent), 0.5f * (1.0f + extent), bottom, top, 0.0f, 1.0f);

    DrawCall draw = MakeDraw(params, program);
    QXRenderStateBlock::SetField(draw.mRenderState, eRSField_CullMode, 0);
    QXRenderStateBlock::SetField(draw.mRenderState, eRSField_DepthTest, 0);
    QXRenderStateBlock::SetField(draw.mRenderState, eRSField_DepthWrite, 0);
    QXRenderStateBlock::SetField(draw.mRenderState, eRSField_DepthFunc, 3);
    const uint32_t frame = mpView != nullptr ? mpView->mFrameNumber : 0;
    if (!SetStaticGeometry(draw, eStaticGeometry_UnitQuad, frame, ePrimitive_TriangleStrip, 2, 4))
        return nullptr;
    float transform[6];
    TextureTransform(params, texture, transform);
    return AddSimpleDraw(*this, draw, ScreenCamera(*this, projection), Matrix4(), params.mColor, transform, texture);
}

DrawCall* RenderPass::AddFullScreenDraw(const QXEffectProgram* program, const DrawParameters& parameters,
                                        const QXRenderStateBlock& state, uint64_t sortKey)
{
    DrawCall draw;
    draw.mSortKey = sortKey;
    draw.mpProgramSet = program;
    draw.mRenderState = state;
    QXRenderStateBlock::SetField(draw.mRenderState, eRSField_CullMode, 0);
    const uint32_t frame = mpView != nullptr ? mpView->mFrameNumber : 0;
    if (!SetDrawFullScreenQuad(draw, frame))
        return nullptr;
    DrawCall* added = AddDraw(draw);
    if (added == nullptr)
        return nullptr;
    added->mParameters.Merge(*mpHeap, parameters);

    // Every texture input empty but the two SMAA lookups.
    DefaultTextureBinding defaults[kDefaultTextureTableSize];
    const int32_t lookups[2] = {kSmaaAreaTextureType, kSmaaSearchTextureType};
    QXTexture* lookupTextures[2] = {GetSmaaAreaLookupTexture(), GetSmaaSearchLookupTexture()};
    for (int32_t i = 0; i < 2; ++i)
        if (lookupTextures[i] != nullptr)
        {
            DefaultTextureBinding& entry = defaults[lookups[i] - kEffectFirstTextureType];
            entry.mBinding = eEffectBinding_Texture;
            entry.mViewParams = QXTextureViewParams{}.GetKey();
            entry.mValue = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(lookupTextures[i]));
        }
    EffectParameterMask textures;
    for (int32_t type = kEffectFirstTextureType; type < kEffectParameterTypeCount; ++type)
        textures.Set(type);
    if (EffectParameterGroup* group = added->mParameters.AddGroup(*mpHeap, textures))
        group->SetDefaultTextures(defaults);

    // The pass's viewport and size as the view's values.
    EffectParameterMask camera;
    camera.Set(kCameraBlockType);
    RenderFrameUpdateList* updates = UpdatesOf(mpView);
    if (updates != nullptr)
    {
        void* blocks[kEffectUniformBufferTypeCount] = {};
        if (AllocEffectParameterGroup(added->mParameters, *updates, blocks, camera) != nullptr &&
            blocks[kCameraBlockType] != nullptr)
            FillBufferCamera(static_cast<float*>(blocks[kCameraBlockType]), ScreenCamera(*this, Matrix4()));
    }
    return added;
}

// ---- cursors ------------------------------------------------------------------------------------

RenderCursorSource& GetRenderCursorSource()
{
    static RenderCursorSource sSource;
    return sSource;
}

void RenderView::DrawCursors()
{
    const RenderCursorSource& source = GetRenderCursorSource();
    if (source.getCount == nullptr || source.prepare == nullptr)
        return;
    DebugDrawParams params;
    params.mpName = "DrawCursors";
    RenderDevice::GetBackBufferSize(params.mTargetWidth, params.mTargetHeight);
    QXRenderStateBlock::SetField(params.mRenderState, eRSField_DepthTest, 0);
    QXRenderStateBlock::SetField(params.mRenderState, eRSField_DepthWrite, 0);
    QXRenderStateBlock::SetField(params.mRenderState, eRSField_DepthFunc, 3);
    RenderPass* pass = GetPass(params.mPassType);

    const int32_t count = source.getCount();
    for (int32_t i = 0; i < count; ++i)
    {
        RenderCursorState cursor;
        // The hovered agent follows the cursor whether or not it can be drawn.
        if (!source.prepare(i, cursor))
            continue;
        params.mpTexture = cursor.mpTexture != nullptr ? cursor.mpTexture : cursor.mpDefaultTexture;
        if (params.mpTexture == nullptr || pass == nullptr || params.mTargetWidth <= 0 || params.mTargetHeight <= 0)
            continue;
        const int32_t x = cursor.mX < 1 ? 0 : (cursor.mX > params.mTargetWidth ? params.mTargetWidth : cursor.mX);
        const int32_t y = cursor.mY < 1 ? 0 : (cursor.mY > params.mTargetHeight ? params.mTargetHeight : cursor.mY);
        params.mColor = cursor.mColor;
        const Vector2 position((static_cast<float>(x) + cursor.mHotSpotX) / static_cast<float>(params.mTargetWidth),
                               (static_cast<float>(y) - cursor.mHotSpotY) / static_cast<float>(params.mTargetHeight));
        pass->DrawBillboard(params, position, Vector2(cursor.mSize, cursor.mSize), 0.0f);
    }
}
