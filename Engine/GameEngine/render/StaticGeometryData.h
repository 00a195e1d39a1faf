#pragma once

// The contents of the renderer's static geometry: the slot layouts (stride, vertex and index
// counts) and writers that fill a slot's vertices and indices, the quad index buffer and the
// bevelled-rectangle index buffer. Pure data: the static render resources upload what these
// write.

#include <cstdint>

enum StaticGeometrySlot : uint32_t
{
    eStaticGeometry_ColorStream = 0,       // 65,535 colours 0xFF000000: the default colour stream
    eStaticGeometry_ColorStreamSecond = 1, // the same, as a second vertex stream
    eStaticGeometry_Unused = 2,            // never made
    eStaticGeometry_Corners = 3,           // uv2: the corner stream of the dynamic draw data
    eStaticGeometry_UnitQuad = 4,          // position2 + uv2: strip of 2 over [0, 1]
    eStaticGeometry_CenteredQuad = 5,      // position2 + uv2: strip of 2 over [-0.5, 0.5]
    eStaticGeometry_FullScreenQuad = 6,    // position3 + uv3: clip-space strip at depth 0.5
    eStaticGeometry_BoxCorners = 7,        // position3: the eight corners of [-1, 1]^3
    eStaticGeometry_WireBox = 8,           // slot 7's vertices, four line strips
    eStaticGeometry_SolidBox = 9,          // slot 7's vertices, twelve triangles
    eStaticGeometry_WireSphere = 10,       // line list of 400
    eStaticGeometry_SolidSphere = 11,      // triangle list of 432
    eStaticGeometry_ConeGrid = 12,         // triangle list of 792
    eStaticGeometry_Arrow = 13,            // line strip of 1, then triangle list of 4
    eStaticGeometry_AxisTripod = 14,       // position3 + colour: line list of 3
    eStaticGeometry_Circle = 15,           // line strip of 32
    eStaticGeometry_Disc = 16,             // centre first, then the circle's points
    kStaticGeometrySlotCount = 17,
};

struct StaticGeometryLayout
{
    uint32_t mStride = 0;                                // bytes per vertex; 0 for a slot without vertices of its own
    uint32_t mVertexCount = 0;                           // vertices the slot's buffer holds
    uint32_t mIndexCount = 0;                            // 16-bit indices; 0 without an index buffer
    uint32_t mSharesVertices = kStaticGeometrySlotCount; // the slot whose vertex buffer it draws with
};

StaticGeometryLayout GetStaticGeometryLayout(uint32_t slot);

// Fill a slot's vertices (mStride x mVertexCount bytes) and indices (mIndexCount 16-bit values).
// Vertices not described are zeroed. Nothing for a slot without them.
void WriteStaticGeometryVertices(uint32_t slot, void* pVertices);
void WriteStaticGeometryIndices(uint32_t slot, uint16_t* pIndices);

// 16,384 quads of six indices: quad q uses 4q, 4q+1, 4q+2, 4q+2, 4q+3, 4q.
inline constexpr uint32_t kStaticQuadCount = 16384;
inline constexpr uint32_t kStaticQuadIndexCount = kStaticQuadCount * 6;
void WriteQuadIndices(uint16_t* pIndices);

// The 42 indices of the 14 triangles of a framed rectangle over its twelve vertices.
inline constexpr uint32_t kBevelRectIndexCount = 42;
void WriteBevelRectIndices(uint16_t* pIndices);
