#pragma once

// What one GPU object counts in the memory statistics: its category and its size in bytes. Every
// platform object record and every texture holds one; a size of 0 counts nothing.

#include <cstdint>

// The memory categories (their texts: GetGPUMemoryCategoryName, render/GPUMemoryStats.h).
enum GPUMemoryCategory : uint32_t
{
    eGPUMemory_None = 0,
    eGPUMemory_RenderTarget = 1,
    eGPUMemory_ShadowMap = 2,
    eGPUMemory_DiffuseTexture = 3,
    eGPUMemory_NormalmapTexture = 4,
    eGPUMemory_LightmapTexture = 5,
    eGPUMemory_DetailTexture = 6,
    eGPUMemory_AOTexture = 7,
    eGPUMemory_FontTexture = 8,
    eGPUMemory_ParticleTexture = 9,
    eGPUMemory_MiscTexture = 10,
    eGPUMemory_StaticMesh = 11,
    eGPUMemory_TextMesh = 12,
    eGPUMemory_NPRLineMesh = 13,
    eGPUMemory_BokehMesh = 14,
    eGPUMemory_DynamicMesh = 15,
    eGPUMemory_GenericBuffer = 16,
    eGPUMemory_ParticleMesh = 17,
    eGPUMemory_EffectProgram = 18,
    eGPUMemory_EffectShader = 19,
    eGPUMemory_UniformBuffer = 20,
    eGPUMemory_StreamingUniform = 21,
};

// Counters exist for categories 0 to 22.
constexpr uint32_t kGPUMemoryCategoryCount = 23;

struct GPUMemoryRecord
{
    uint32_t mCategory = eGPUMemory_None;
    uint32_t mSize = 0;
};
