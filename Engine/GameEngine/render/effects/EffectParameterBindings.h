#pragma once

// The render thread's record of what is bound on the device for every effect parameter type while
// one frame is drawn. For each draw or dispatch it binds every type the program pass reads: first
// from the item's own list, then from its render pass's list, then from the defaults. Every bind
// compares with its slot first, so bindings that did not change since the previous item reach the
// device no more. Used by the render thread alone.
//
// Draws of one pass mostly share its list: what that list and the defaults bound for one draw is
// remembered, and the next draw with the same list skips walking it again when every type it still
// needs was bound from there then and no slot of those types changed since. A list's nodes and
// groups do not change while a frame's draws are issued, nor do the defaults; BeginFrame and Reset
// forget the list.
//
// The platform context empties every view slot of the device when a pass binds new render targets
// (and at a compute program change or a frame's end): the texture and buffer slots then no longer
// say what the device holds. Bind, BindList, Reset, BindBuffer and BindTexture first compare the
// context's count of those emptyings with the one they last saw and, on a difference, forget every
// texture and buffer slot (and the pass list), so that the next draw binds its views again. Uniform
// ranges stay bound through it.

#include "render/effects/EffectParameterTypes.h"

#include <cstdint>

class EffectParameterGroup;
class FrameTargetTable;
class GFXPlatformContext_DX11;
class QXEffectParameterBuffer;
class QXGFXBuffer;
class QXTexture;
struct DrawParameters;
struct GFXPlatformBuffer;
struct GFXPlatformProgram;
struct GFXPlatformShader;
struct QXTextureViewParams;

class EffectParameterBindings
{
public:
    struct UniformSlot
    {
        const void* mpBound = nullptr; // the buffer or the memory block
        uint32_t mValue = 0;           // the offset or the size, in dwords
    };
    // A set of types as two 64-bit words (types 0-63, then 64-127): what a walk still needs is held
    // in registers as one, and the pass list memo keeps its sets so.
    struct TypeSet
    {
        uint64_t mLow = 0;
        uint64_t mHigh = 0;
    };
    struct TextureSlot
    {
        QXTexture* mpTexture = nullptr;
        uint64_t mView = 0;          // the completed view parameters
        uint32_t mOverrideValue = 0; // sampler bits the current program forces
        uint32_t mOverrideMask = 0;
    };

    // Every slot empty, every acquired id -1. Binds through `context` (none: nothing reaches a
    // device, the slots still follow); its view slots count as empty from here on.
    explicit EffectParameterBindings(GFXPlatformContext_DX11* context);

    // The start of a frame's drawing: the frame number, the render thread's frame counter, and the
    // defaults of the static render resources (the default uniform buffer; the fallback textures are
    // fetched, counting them as used in the frame, when a draw first needs one) and of the device
    // (emulated uniform buffers).
    void BeginFrame(int32_t frameNumber, int32_t useFrame);

    // Binds every type of the pass's mask: from the draw item's list, the render pass's list, then
    // the defaults. The pass's list is not walked again when the previous Bind walked the same list
    // (same head) without render targets in it, bound from it and the defaults every type still
    // needed here, and none of those slots changed since.
    void Bind(const DrawParameters& drawList, const DrawParameters& passList, const EffectParameterMask& passMask,
              FrameTargetTable* targets);
    // One list's part of Bind: the types bound leave `needed`.
    void BindList(EffectParameterMask& needed, const DrawParameters& list, FrameTargetTable* targets);

    // Each answers whether the device was called: nothing happens when the slot already holds it.
    bool BindUniformBuffer(int32_t type, QXEffectParameterBuffer* buffer, uint32_t offset);
    bool BindUniformBuffer(int32_t type, QXGFXBuffer* buffer, uint32_t offset);
    bool BindUniformMemory(int32_t type, const void* memory, uint32_t size);
    bool BindBuffer(int32_t type, QXGFXBuffer* buffer);
    bool BindTexture(int32_t type, QXTexture* texture, const QXTextureViewParams& view);

    // At a program change, before the new program is set: the uniform slots are forgotten, every
    // bound texture and buffer is unbound (through the old program's registers) and its slot cleared.
    void Reset();
    // The sampler bits a program forces on a texture type (0 and 0: none).
    void SetSamplerOverride(int32_t type, uint32_t value, uint32_t mask);
    // Gives back every render target acquired for the draw; called after every draw and dispatch.
    void ReleaseAcquiredTargets(FrameTargetTable* targets);

    // ---- fields, in order ---------------------------------------------------------------------
    int32_t mFrameNumber = 0;
    int32_t mUseFrame = 0;
    const GFXPlatformProgram* mpCurrentProgram = nullptr;
    const GFXPlatformShader* mpCurrentComputeShader = nullptr;
    UniformSlot mUniforms[kEffectUniformBufferTypeCount];
    QXGFXBuffer* mpBuffers[kEffectFirstTextureType - kEffectFirstBufferType] = {};
    TextureSlot mTextures[kEffectTextureTypeCount];
    int32_t mAcquiredTargets[kEffectTextureTypeCount];
    int32_t mAcquiredCount = 0;

    // What the defaults bind, taken at the frame's start.
    GFXPlatformContext_DX11* mpContext = nullptr;
    QXTexture* mpBlackTexture = nullptr;
    QXTexture* mpWhiteTexture = nullptr;
    QXGFXBuffer* mpDefaultUniformBuffer = nullptr;
    bool mbEmulatedUniformBuffers = false;
    bool mbFallbacksFetched = true; // false from BeginFrame until a draw needs a fallback texture

private:
    // The pass list the last Bind walked, as its head was then, and the types it and the defaults bound
    // that still hold what they bound: a slot that changes since leaves the set (null list: nothing
    // remembered).
    struct PassListMemo
    {
        const DrawParameters* mpList = nullptr;
        const EffectParameterGroup* mpGroup = nullptr;
        const DrawParameters* mpNext = nullptr;
        TypeSet mListMask;
        TypeSet mTypes;
    };

    void ForgetPassType(uint32_t type)
    {
        const uint64_t bit = uint64_t{1} << (type & 63);
        if ((type & 64) == 0)
            mPassMemo.mTypes.mLow &= ~bit;
        else
            mPassMemo.mTypes.mHigh &= ~bit;
    }
    // Forgets the texture and buffer slots when the context emptied its view slots since the last
    // look.
    void FollowViewSlotClears();
    void ForgetViews();

    PassListMemo mPassMemo;
    uint32_t mViewSlotClears = 0; // the context's count of view slot emptyings the slots follow
    bool mbWalkedTarget = false;  // a render target binding was met by the current walk

    // Bind when its answer is not the pass list memo's alone: the walk of the draw's list, then of
    // the pass's list unless the memo answers for it, then the defaults.
    void BindWalking(const DrawParameters& drawList, const DrawParameters& passList,
                     const EffectParameterMask& passMask, FrameTargetTable* targets);
    // BindList's walk, which Bind runs for every draw's own list and for most draws' pass list.
    void WalkList(TypeSet& needed, const DrawParameters& list, FrameTargetTable* targets);
    // Sends a uniform range whose slot holds another, and records it in the slot.
    void SendUniformRange(int32_t type, const void* identity, uint32_t bufferWords, const GFXPlatformBuffer* device,
                          const void* cpuCopy, uint32_t offset);
    void BindDefaults(const EffectParameterMask& needed);
    // Binds the texture with its completed view key into texture slot `index`, which differs.
    void SendTexture(uint32_t index, QXTexture* texture, uint64_t key);
};
