#pragma once

// How many primitives n indices (or vertices) make, and how many indices p primitives need, by
// primitive kind. Unsigned 32-bit arithmetic, divisions truncate; an unknown kind gives 0.

#include <cstdint>

enum PrimitiveKind : uint32_t
{
    ePrimitive_None = 0,
    ePrimitive_PointList = 1,
    ePrimitive_LineList = 2,
    ePrimitive_LineStrip = 3,
    ePrimitive_TriangleList = 4,
    ePrimitive_TriangleStrip = 5,
    ePrimitive_TriangleFan = 6,
    ePrimitive_QuadList = 7,
    ePrimitive_TriangleListAdjacency = 8,
};

uint32_t GetPrimitiveCount(uint32_t kind, uint32_t indexCount);
uint32_t GetIndexCount(uint32_t kind, uint32_t primitiveCount);
