#pragma once

// CPU skinning of a mesh level of detail: kernels that blend the source vertices of one batch with
// the frame's bone matrices and write positions and re-encoded normal vectors, the check that the
// skinning data and the buffers it goes into fit each other, and the packing of bone matrices into
// the float4 rows of a shader-side skinning palette.
//
// Source vertex: position (3 floats), four 16-bit unsigned normalised weights (weight = value /
// 65535), then mNormalCount normal vectors of four unsigned bytes (byte x 1/255 x 2 - 1). Output
// vertex: position (3 floats), then each normal vector as four signed 16-bit normalised integers
// (component x 32767, truncated toward zero, saturated). Weights are used as they are stored: they
// are never renormalised.
//
// Kernels are pure functions of their arguments: a job may run them on any thread.

#include <cstdint>

#include "render/QXMeshData.h"

struct Matrix4;

// The only formats the kernels read and write.
inline constexpr int32_t kCPUSkinningPositionFormat = 3;      // three 32-bit floats
inline constexpr int32_t kCPUSkinningWeightFormat = 26;       // four unsigned 16-bit normalised
inline constexpr int32_t kCPUSkinningNormalFormat = 38;       // four unsigned bytes
inline constexpr int32_t kCPUSkinningOutputNormalFormat = 25; // four signed 16-bit normalised
inline constexpr uint32_t kCPUSkinningMaxNormals = 3;
inline constexpr uint32_t kCPUSkinningMaxBones = 4;

// Skins entry.mNumVerts vertices from `source` into `output` with the palette matrices the entry
// names (each kernel reads only the first mBoneCount of them).
using CPUSkinningKernel = void (*)(uint8_t* output, const uint8_t* source, const Matrix4* palette,
                                   const QXMeshCPUSkinningEntry& entry);

// The strides the kernels of `normalCount` normal vectors read and write.
constexpr uint32_t GetCPUSkinningSourceStride(uint32_t normalCount)
{
    return 20u + 4u * normalCount;
}
constexpr uint32_t GetCPUSkinningOutputStride(uint32_t normalCount)
{
    return 12u + 8u * normalCount;
}

// The five kernels (indexed by bone count, 0 to 4) for these source and output formats; null when
// no kernel set serves them (other formats, more than three normal vectors).
const CPUSkinningKernel* SelectCPUSkinningKernels(int32_t positionFormat, int32_t weightFormat, int32_t normalFormat,
                                                  uint32_t normalCount, int32_t outputPositionFormat,
                                                  int32_t outputNormalFormat);

// What a skinning job needs to stay inside its buffers: formats with a kernel set, the source
// stride the kernels read, entries of at most four bones whose bone indices lie inside a palette of
// `paletteSize` matrices, source data holding every entry's vertices, an output stride of what the
// kernels write and room for every vertex in `outputVertexCapacity`. Null when all hold, else the
// reason, for the caller's report.
const char* CheckCPUSkinningData(const QXMeshCPUSkinningData& data, uint32_t paletteSize, uint32_t outputStride,
                                 uint32_t outputVertexCapacity);

// Runs the kernel of each entry's bone count over the entries in order. Expects data that passed
// CheckCPUSkinningData for this palette and output.
void RunCPUSkinning(const QXMeshCPUSkinningData& data, const CPUSkinningKernel* kernels, const Matrix4* palette,
                    uint8_t* output, uint32_t outputStride);

// ---- bone palettes of shader skinning ----------------------------------------------------------
// The number of 32-bit words that `boneCount` packed bones take (three float4 rows each).
constexpr uint32_t GetBonePaletteWords(uint32_t boneCount)
{
    return 12u * boneCount;
}
// Writes the matrix's columns 0, 1 and 2 (each the elements of rows 0 to 3 in that column) as three
// float4 rows at byte 48 x slot of `destination`.
void PackBoneMatrix(void* destination, uint32_t slot, const Matrix4& matrix);
// The same for matrices[indices[k]] into slot k, for k = 0 to count - 1. An index that is negative
// or not below `matrixCount` (a joint the skeleton does not have) packs the identity.
void PackBoneMatrices(void* destination, const Matrix4* matrices, uint32_t matrixCount, const int32_t* indices,
                      uint32_t count);
