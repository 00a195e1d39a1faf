#pragma once

// The 122 effect parameter types: every value a draw or a dispatch hands to a shader is one of them,
// named everywhere by its id. Ids 0-29 are uniform buffers, 30-42 GPU buffers read or written through
// a view, 43-121 textures with a sampler. The description table is filled at render start by
// BuildEffectParameterTables and only read afterwards, from any thread, without locks.

#include "core/object/BitSetBase.h"

#include <cstdint>

constexpr int32_t kEffectParameterTypeCount = 122;
constexpr int32_t kEffectUniformBufferTypeCount = 30; // ids 0-29
constexpr int32_t kEffectFixedLayoutBufferCount = 26; // ids 0-25; the four material buffers have none
constexpr int32_t kEffectFirstBufferType = 30;        // buffer slot index = id - 30
constexpr int32_t kEffectFirstTextureType = 43;       // texture slot index = id - 43
constexpr int32_t kEffectTextureTypeCount = kEffectParameterTypeCount - kEffectFirstTextureType;

// A set of parameter types: type i is bit i mod 32 of word i / 32; bits 122-127 are never set.
using EffectParameterMask = BitSetBase<4>;

// What a texture type binds when nothing supplies one.
constexpr uint64_t kEffectFallbackNone = 0;
constexpr uint64_t kEffectFallbackBlack = 1; // the static black texture
constexpr uint64_t kEffectFallbackWhite = 2; // the static white texture

struct EffectParameterDesc
{
    const char* mName;      // the shader-side name
    uint32_t mNameLength;   // characters of mName
    uint32_t mValueType;    // 0 uniform buffer, 1 texture, 2 buffer (EffectValueType)
    int32_t mFilterQuality; // textures: 1 anisotropic, 0 trilinear when the sampler filters; others -1
    uint32_t mSize;         // uniform buffers: dwords, a multiple of 4; 0 for the rest and the material buffers
    union
    {
        const void* mDefaultBlock; // uniform buffers: mSize dwords a shader reads when nothing is bound
        uint64_t mFallbackTexture; // textures: kEffectFallbackNone, Black or White; buffers: 0
    };
};

// Fills the description table and the uniform member table. A second run writes the same values.
void BuildEffectParameterTables();
// The counterpart at effect shutdown: the tables stay as they are until the process ends.
void ReleaseEffectParameterTables();

// The description of a type; null for an id outside 0-121. Before the build every field is empty.
const EffectParameterDesc* GetEffectParameterDesc(int32_t type);
