#pragma once

// The shader input semantic of each vertex attribute kind, which input layouts are built from: the
// HLSL semantic name and how many semantic indices the engine supports for it. The graphics
// platform context will own this table; until it exists the table is fixed data, answered here.

#include <cstdint>

constexpr int32_t kVertexSemanticCount = 7;

struct VertexSemanticInfo
{
    const char* mSemantic;
    uint32_t mIndexCount;
};

// The semantic of attribute kind 0-6 (position, normal, tangent, blend weight, blend indices,
// colour, texture coordinate); null for any other kind.
const VertexSemanticInfo* GetVertexSemanticInfo(int32_t attributeKind);
