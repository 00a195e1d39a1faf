#pragma once

// The platform record of one compiled shader: its stage, the vertex inputs it reads, and for every
// effect parameter type the registers it binds it to. A compute shader's entries serve as the
// compute entry of a parameter when it is bound.

#include "render/d3d11/GFXPlatformObject.h"

#include <cstdint>

struct ID3D11DeviceChild;

// Effect parameter types: 0 to 29 uniform buffers, 30 to 42 buffers bound by view, 43 to 121
// textures.
constexpr uint32_t kGFXParameterTypeCount = 122;
// A register slot a stage does not use.
constexpr uint8_t kGFXUnusedSlot = 255;

enum GFXShaderStage : uint32_t
{
    eGFXShaderStage_Vertex = 0,
    eGFXShaderStage_Pixel = 1,
    eGFXShaderStage_Geometry = 2,
    eGFXShaderStage_Compute = 3,
    eGFXShaderStage_None = 0xFFFFFFFFu,
};

struct GFXShaderParameterEntry
{
    uint16_t mSize = 0; // uniform block size in 32-bit words; 0 for parameters that are not uniforms
    uint8_t mSlot = kGFXUnusedSlot;
    uint8_t mSamplerSlot = kGFXUnusedSlot;
    uint8_t mUnorderedAccess = 0;
};

// The entry of a parameter the compute stage does not use (no compute shader bound).
inline constexpr GFXShaderParameterEntry kUnusedShaderParameterEntry{};

struct GFXPlatformShader
{
    GFXPlatformObject mObject{eGFXPlatformObject_Shader, {}};
    uint32_t mStage = eGFXShaderStage_None;
    uint64_t mVertexInputMask = 0; // vertex shaders: bit (semantic index x 8 + semantic kind)
    GFXShaderParameterEntry mParameters[kGFXParameterTypeCount];
    ID3D11DeviceChild* mpShader = nullptr;
    // The bytecode, kept for vertex shaders only (input layouts are made against it).
    uint8_t* mpBytecode = nullptr;
    uint32_t mBytecodeSize = 0;
};
