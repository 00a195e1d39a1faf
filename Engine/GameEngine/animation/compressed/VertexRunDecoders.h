#pragma once

// Runs of vertex positions and normals, as the packed vertex tracks store a frame. A run header
// gives the sizes of the per-block fields and a range [lo, hi]; each block then gives its range
// (quantised inside [lo, hi] or raw), the bit count of each component and its length, and its
// entries follow. The first frame accumulates deltas; later frames add offsets to the previous
// frame's values (the bases).
//
// Outputs are three floats at `outStride` bytes apart, bases three floats `baseStride` apart. A
// decoder writes at most `count` entries, stops at the end of the stored bits, and answers false
// when the run was cut short or malformed (the buffer's error is then set).

#include <cstdint>

class BitBuffer;

bool DecodeVector3Deltas(uint8_t* pOut, uint32_t count, uint32_t outStride, BitBuffer& bits);
bool DecodeVector3Offsets(uint8_t* pOut, const uint8_t* pBases, uint32_t count, uint32_t outStride, uint32_t baseStride,
                          BitBuffer& bits);
bool DecodeSphericalDeltas(uint8_t* pOut, uint32_t count, uint32_t outStride, BitBuffer& bits);
bool DecodeNormalOffsets(uint8_t* pOut, const uint8_t* pBases, uint32_t count, uint32_t outStride, uint32_t baseStride,
                         BitBuffer& bits);
