#pragma once

// The platform record of a program: the shaders of one pass (vertex, pixel, geometry, each may be
// missing) and their parameter registers merged into one entry per parameter type, so that binding
// a parameter is one look-up. A program does not own its shader records.

#include "render/d3d11/GFXPlatformObject.h"
#include "render/d3d11/GFXPlatformShader.h"

#include <cstdint>

struct ID3D11VertexShader;
struct ID3D11PixelShader;
struct ID3D11GeometryShader;

// One parameter's registers in every graphics stage; a stage that does not use it reads size 0,
// slots 255 and flag 0.
struct GFXProgramParameterEntry
{
    uint16_t mVertexSize = 0;
    uint16_t mPixelSize = 0;
    uint16_t mGeometrySize = 0;
    uint8_t mVertexSlot = kGFXUnusedSlot;
    uint8_t mVertexSamplerSlot = kGFXUnusedSlot;
    uint8_t mGeometrySlot = kGFXUnusedSlot;
    uint8_t mGeometrySamplerSlot = kGFXUnusedSlot;
    uint8_t mPixelSlot = kGFXUnusedSlot;
    uint8_t mPixelSamplerSlot = kGFXUnusedSlot;
    uint8_t mPixelUnorderedAccess = 0;
};

struct GFXPlatformProgram
{
    GFXPlatformObject mObject{eGFXPlatformObject_Program, {}};
    GFXPlatformShader* mpVertexShaderRecord = nullptr;
    ID3D11VertexShader* mpVertexShader = nullptr;
    ID3D11PixelShader* mpPixelShader = nullptr;
    ID3D11GeometryShader* mpGeometryShader = nullptr;
    GFXProgramParameterEntry mParameters[kGFXParameterTypeCount];
};

// The entry of a parameter no graphics stage uses (no program bound).
inline constexpr GFXProgramParameterEntry kUnusedProgramParameterEntry{};
