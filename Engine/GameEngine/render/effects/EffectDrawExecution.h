#pragma once

// Executing a draw or a dispatch item with one pass of its program, on the render thread: the
// program goes to the device only when it differs from the current one (then the parameter slots
// are reset first and the program's sampler overrides set), the pass's parameters are bound, and
// the draw or dispatch is issued; render targets acquired for it are given back after it.

#include "render/d3d11/GFXDrawDesc.h"
#include "render/states/RenderStateBlock.h"

#include <cstdint>

class EffectInputLayoutTable;
class EffectParameterBindings;
class FrameTargetTable;
class GFXPlatformContext_DX11;
class QXGFXBuffer;
class QXGFXVertexState;
struct DrawParameters;
struct GFXPlatformInputLayout;
struct QXEffectPass;
struct QXEffectProgram;
struct Vector4;

struct EffectDrawItem
{
    const QXEffectProgram* mpProgram = nullptr;
    int32_t mPass = 0;
    QXGFXVertexState* mpVertexState = nullptr;
    uint32_t mIndexSlot = 0;
    const DrawParameters* mpParameters = nullptr;     // the item's own list
    const DrawParameters* mpPassParameters = nullptr; // its render pass's list
    QXRenderStateBlock mRenderState;
    GFXScissorRect mScissor;
    uint32_t mPrimitiveKind = 0;
    uint32_t mStartIndex = 0;
    uint32_t mPrimitiveCount = 0;
    uint32_t mInstanceCount = 1;
    QXGFXBuffer* mpArguments = nullptr; // indirect draws
    uint32_t mArgumentOffset = 0;
};

struct EffectDispatchItem
{
    const QXEffectProgram* mpProgram = nullptr;
    int32_t mPass = 0;
    const DrawParameters* mpParameters = nullptr;
    const DrawParameters* mpPassParameters = nullptr;
    uint32_t mDimensions[3] = {}; // threads; ignored for indirect dispatches
    QXGFXBuffer* mpArguments = nullptr;
    uint32_t mArgumentOffset = 0;
};

struct EffectDrawContext
{
    GFXPlatformContext_DX11* mpDevice = nullptr;
    EffectParameterBindings* mpBindings = nullptr;
    EffectInputLayoutTable* mpInputLayouts = nullptr;
    FrameTargetTable* mpTargets = nullptr;
    uint32_t mFence = 0; // the fence the frame's GPU work carries
    uint32_t mDrawCount = 0;
    uint32_t mDispatchCount = 0;
    uint32_t mProgramChanges = 0;
    // The user clip planes of the executing view, in clip space (x, y, z normalised), which its
    // draws carry where the device has no clip planes of its own; none outside such a view.
    const Vector4* mpClipPlanes = nullptr;
    uint32_t mClipPlaneCount = 0;
};

// What the checks of a draw item's program and pass and its input layout look-up answered for the
// last item of a walk: the items of one pass, issued in key order, mostly share program, pass,
// vertex state and index slot, and the next such item is not checked or looked up again. Holds for
// one walk of a pass's records with one context, in which programs, vertex states and input layouts
// stay as they are; a fresh run checks its first item.
struct EffectDrawRun
{
    const QXEffectProgram* mpProgram = nullptr;
    int32_t mPass = 0;
    const QXGFXVertexState* mpVertexState = nullptr; // null: nothing remembered
    uint32_t mIndexSlot = 0;
    uint32_t mFence = 0;
    const QXEffectPass* mpEffectPass = nullptr;       // null: the items are not drawable
    const GFXPlatformInputLayout* mpLayout = nullptr; // null: no input layout
};

// False, drawing and binding nothing, for an item without program or vertex state, a pass index
// out of range, a program not created yet (state below Released), a compute program, a pass without
// platform program, or no input layout.
bool ExecuteEffectDraw(const EffectDrawItem& item, EffectDrawContext& context);
// The same for one item of a walk that carries `run` from item to item.
bool ExecuteEffectDraw(const EffectDrawItem& item, EffectDrawContext& context, EffectDrawRun& run);
// False for an item without program, a pass index out of range, a program not created yet, a
// graphics program or a pass whose compute shader has no platform shader.
bool ExecuteEffectDispatch(const EffectDispatchItem& item, EffectDrawContext& context);
