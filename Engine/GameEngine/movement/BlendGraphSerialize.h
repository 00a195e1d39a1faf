#pragma once

// The stored form of a blend graph ("bgh"): its described members (the version written as 4), then
// a bool saying whether a lookup geometry follows and the geometry itself through its type's
// serialiser, chosen by the geometry dimension (keys, a triangle set, a tetrahedral mesh). Graphs
// stored before version 4 take their geometry dimension from their parameter count. The dampening
// constants are padded to the dimensions used (6 for the first, 2 for the others).

#include <cstdint>

#include "meta/MetaFwd.h"

class DelaunayTriangleSet;

// Operation 74 of BlendGraph.
int32_t SerializeBlendGraph(void* pObj, MetaClassDescription* pObjDescription, MetaMemberDescription* pContext,
                            void* pUserData);

// The format version a graph is written with.
inline constexpr int32_t kBlendGraphStoredVersion = 4;
// Default spring constants of the first and of the later parameter axes.
inline constexpr float kBlendFirstAxisDampening = 6.0f;
inline constexpr float kBlendOtherAxisDampening = 2.0f;

// A blend graph's triangle set: its two counts, then its cells, vertices and hull vectors as raw bytes.
constexpr const char* MetaTypeNameOf(MetaTypeTag<DelaunayTriangleSet>)
{
    return "DelaunayTriangleSet";
}
template <>
MetaClassDescription* GetMetaClassDescription<DelaunayTriangleSet>();
