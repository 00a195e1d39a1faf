#pragma once

// Immediate drawing into a frame being built: screen-space billboards, text and pass-covering quads
// (RenderPass::DrawBillboard, DrawString, DrawPassQuad), full-screen draws with a given program
// (RenderPass::AddFullScreenDraw), the software cursors (RenderView::DrawCursors) and the draw
// templates over the shared static geometry. Every operation adds draw records to the frame's heap
// on the game thread; nothing is drawn until the graph executes.
//
// The cursors belong to the application, above the render layer: what DrawCursors needs of them
// comes through the cursor source below, which the input layer fills when its cursors start.

#include "core/math/Color.h"
#include "core/math/Vector2.h"
#include "render/states/RenderStateBlock.h"

#include <cstdint>

class Font;
class QXTexture;
struct DrawCall;
struct DynamicDrawResult;
struct RenderView;

// The effect types immediate drawing asks programs of.
inline constexpr int32_t kEffectType_SceneSimple = 3;
inline constexpr int32_t kEffectType_SceneSimpleTexture = 4;
inline constexpr int32_t kEffectType_MakeMipLevel = 106;
inline constexpr int32_t kEffectType_MakeMipLevelArray = 107;

// The pass type screen-space drawing goes to by default ("Main_Alpha").
inline constexpr int32_t kDebugDrawDefaultPassType = 6;

struct DebugDrawParams
{
    // The default render state: blend mode 1 ("Alpha", no alpha test) and no culling.
    DebugDrawParams();

    // Applies the mode to the render state (no alpha test) when it differs from the stored one.
    void SetBlendMode(int32_t blendMode);

    const char* mpName = "Object";
    uint64_t mSortKey = ~uint64_t{0};
    Font* mpFont = nullptr; // text only; null: the default font
    int32_t mPassType = kDebugDrawDefaultPassType;
    uint64_t mStaticFeatures = 0;
    Color mColor{1.0f, 1.0f, 1.0f, 1.0f};
    QXTexture* mpTexture = nullptr;
    Vector2 mUVOffset{0.0f, 0.0f};
    Vector2 mUVScale{1.0f, 1.0f};
    QXRenderStateBlock mRenderState;
    int32_t mTargetWidth = 0; // pixels of the target drawn to
    int32_t mTargetHeight = 0;
    int32_t mBlendMode = 1;
};

// Draw templates over the static geometry: the slot's vertex state, its primitive range and vertex
// range; each raises the slot's last-used frame. False, the draw unchanged, while the slot is not made.
bool SetDrawFullScreenQuad(DrawCall& draw, uint32_t frameNumber);
bool SetDrawCentredQuad(DrawCall& draw, uint32_t frameNumber);
bool SetDrawSolidSphere(DrawCall& draw, uint32_t frameNumber);
bool SetDrawConeGrid(DrawCall& draw, uint32_t frameNumber);

// Position2 + uv2 vertices drawn with the shared quad indices, taken from the dynamic draw pool for
// the frame the view is built in and handed back to the pool when the frame's heap is reset. False
// without the frame's update list, the pool or memory.
bool AllocateFrameQuadVertices(RenderView& view, uint32_t vertexCount, DynamicDrawResult& result);

// GPU debug event names are not kept: the call does nothing.
void SetRenderEventName(DrawCall& draw, void* context, const char* format, const char* name);

// ---- the cursors' source ------------------------------------------------------------------------

// One cursor as DrawCursors draws it.
struct RenderCursorState
{
    int32_t mX = 0; // device position, pixels
    int32_t mY = 0;
    float mHotSpotX = 0.0f;
    float mHotSpotY = 0.0f;
    float mSize = 0.0f;
    Color mColor{1.0f, 1.0f, 1.0f, 1.0f};
    QXTexture* mpTexture = nullptr;        // the cursor's own texture when loaded
    QXTexture* mpDefaultTexture = nullptr; // the default cursor's texture when loaded
};

// Filled by the input layer at the cursors' start and emptied at their shutdown; while empty there
// are no cursors to draw.
struct RenderCursorSource
{
    // The number of cursors.
    int32_t (*getCount)() = nullptr;
    // For a visible cursor: updates its hovered agent from what lies under it, fills the state and
    // answers true. False for a hidden cursor or an index out of range.
    bool (*prepare)(int32_t index, RenderCursorState& state) = nullptr;
};
RenderCursorSource& GetRenderCursorSource();
