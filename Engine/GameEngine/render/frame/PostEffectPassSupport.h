#pragma once

// What the post-effect pass builders share: finding a program with what it uses, the full-screen
// draw record, and the texture binding table a post-effect record is bound from.

#include "render/effects/DefaultTextureBinding.h"
#include "render/effects/EffectParameterTypes.h"

#include <cstdint>

class LinearHeap;
struct DrawCall;
struct DrawParameters;
struct QXEffectProgram;
struct RenderView;

struct PostEffectProgramInfo
{
    QXEffectProgram* mpProgram = nullptr;
    EffectParameterMask mUsed; // the parameters of every pass
    int32_t mPassCount = 0;
    bool mbCompute = false;
    uint32_t mGroupSize[3] = {1, 1, 1}; // of the first pass, compute programs only
};

// The effect quality the view's scene record was built for (the current one without a record).
int32_t GetViewEffectQuality(const RenderView& view);
// The program of the effect type for the view's frame, ready, with its parameters and passes; false
// when it is missing.
bool GetPostEffectProgram(const RenderView& view, int32_t effectType, uint64_t staticKey, uint32_t dynamicKey,
                          PostEffectProgramInfo& out);
// The effect type of exactly that name; -1 when none.
int32_t FindEffectTypeNamed(const char* name);

// The shared full-screen quad of the frame: a strip of two triangles over four vertices.
void SetPostEffectQuadDraw(DrawCall& draw, uint32_t frameNumber);

// A binding table of every texture type, all empty.
struct PostEffectBindingTable
{
    DefaultTextureBinding mEntries[kDefaultTextureTableSize];

    // A frame render target (kind 5) or a writable one (kind 6) on the texture type, with its
    // mip/slice word.
    void BindTarget(int32_t type, int32_t targetId, uint32_t mipSlice, bool writable = false);
    bool IsBound(int32_t type) const;
};

// A group holding every bound entry, added to the list and filled from the table; false without
// memory. Nothing is added for an empty table.
bool AddPostEffectBindings(DrawParameters& parameters, LinearHeap& heap, const PostEffectBindingTable& table);
