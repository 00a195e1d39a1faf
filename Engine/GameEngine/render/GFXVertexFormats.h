#pragma once

// The vertex element formats and the vertex input semantics, as the graphics platform context holds
// them: what one element of each of the 42 formats is (bytes, scalar kind, scalar size, component
// count) and which Direct3D format it is read as, and the HLSL semantic of each attribute kind
// with how many semantic indices the engine supports for it. The context fills its tables from the
// rows here when it is made; the look-ups read the context's tables.

#include "render/materials/GFXPlatformFormat.h"

#include <cstdint>

constexpr int32_t kVertexSemanticCount = 7;

struct VertexSemanticInfo
{
    const char* mSemantic;
    uint32_t mIndexCount;
};

// Scalar kinds of the vertex element formats.
enum GFXPlatformScalarType : uint32_t
{
    eGFXScalar_None = 0,
    eGFXScalar_F32 = 1,
    eGFXScalar_F16 = 2,
    eGFXScalar_S32 = 3,
    eGFXScalar_U32 = 4,
    eGFXScalar_S16 = 5,
    eGFXScalar_SN16 = 6,
    eGFXScalar_U16 = 7,
    eGFXScalar_UN16 = 8,
    eGFXScalar_S8 = 9,
    eGFXScalar_SN8 = 10,
    eGFXScalar_U8 = 11,
    eGFXScalar_UN8 = 12,
    eGFXScalar_Packed = 13,
};

struct VertexFormatInfo
{
    uint32_t mSize; // bytes per element
    uint32_t mScalarType;
    uint32_t mScalarSizeLog2; // 3 for the packed formats
    uint32_t mComponentCount;

    // The record of a format in the platform context; null without a context or for a value
    // outside 0 to 41.
    static const VertexFormatInfo* Get(int32_t format);
};

// The semantic of attribute kind 0-6 (position, normal, tangent, blend weight, blend indices,
// colour, texture coordinate) in the platform context; null without a context or for another kind.
const VertexSemanticInfo* GetVertexSemanticInfo(int32_t attributeKind);

// Among the formats in order, the one of that scalar kind with the fewest components not below the
// minimum (the first on a tie); 0 when none matches or without a context.
int32_t FindVertexFormat(uint32_t scalarType, uint32_t minimumComponents);

// The DXGI_FORMAT value an element of the format is read as (DXGI_FORMAT_UNKNOWN, 0, for the packed
// formats and for values outside 0 to 41).
uint32_t GetVertexFormatDXGIFormat(int32_t format);

// Fills a context's tables (kVertexSemanticCount and eGFXPlatformFormat_Count entries).
void FillVertexFormatTables(VertexSemanticInfo* semantics, VertexFormatInfo* formats);
