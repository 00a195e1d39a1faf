#pragma once

// The uniform buffers as data rows: each type's name and size, and the fixed layouts, one row per
// member in offset order, from which the member table is built and the default blocks are filled by
// member name.

#include "render/effects/EffectParameterTypes.h"
#include "render/effects/EffectValueType.h"

#include <cstdint>

struct UniformMemberRow
{
    uint32_t offset; // dwords
    const char* name;
    EffectValueType type;
    uint32_t arrayCount; // 0: not an array
};

struct UniformBufferLayout
{
    const UniformMemberRow* members;
    uint32_t count;
};

struct UniformBufferRow
{
    const char* name;
    uint32_t size; // dwords, a multiple of 4; 0 for the material buffers, whose size the material gives
};

// Index = uniform-buffer type id 0-29.
inline constexpr UniformBufferRow kUniformBufferRows[kEffectUniformBufferTypeCount] = {
    {"BufferCamera", 164},
    {"BufferScene", 104},
    {"BufferScene_Tool", 16},
    {"BufferObject", 48},
    {"BufferBatch", 28},
    {"BufferLights", 240},
    {"BufferLightEnv", 152},
    {"BufferLightCin", 68},
    {"BufferSkinning", 768},
    {"BufferSkinning_Low", 336},
    {"BufferShadow", 152},
    {"BufferParticle", 8},
    {"BufferSimple", 28},
    {"BufferPost", 184},
    {"BufferBrush", 20},
    {"BufferLightEnvData_High", 3072},
    {"BufferLightEnvData_Medium", 1408},
    {"BufferLightEnvData_Medium2", 120},
    {"BufferLightEnvForwardData", 108},
    {"BufferLightEnvForwardVertexData", 64},
    {"BufferLightEnvView", 4},
    {"BufferMesh", 20},
    {"BufferMeshBatch", 4},
    {"BufferMeshDynamicBatch", 4},
    {"BufferHBAO", 60},
    {"BufferMaterial_Tool", 4},
    {"BufferMaterialVertex", 0},
    {"BufferMaterialPixel", 0},
    {"BufferMaterialGeometry", 0},
    {"BufferMaterialCompute", 0},
};

// Index = uniform-buffer type id 0-25.
extern const UniformBufferLayout kUniformBufferLayouts[kEffectFixedLayoutBufferCount];

// The row of the named member of one buffer; null when the buffer has none of that name.
const UniformMemberRow* FindUniformMemberRow(int32_t bufferType, const char* name);

// Writes the member table from the layouts (BuildEffectParameterTables' second half).
void BuildEffectUniformMemberTable();
