#pragma once

// Packing of vertex elements: a vector of four floats (x, y, z, w) converted into one element of a
// vertex format, over strided vertex data, and the byte swap of elements stored for big-endian
// platforms. Every integer conversion clamps first and then truncates toward zero (no rounding); a
// NaN input is decided before any conversion (the lowest value for signed results, 0 for unsigned).
// Pure functions over the caller's memory; any thread.

#include <cstdint>

#include "render/materials/GFXPlatformFormat.h"

int16_t ClampToS16(float value);
int8_t ClampToS8(float value);
// Scaled by 32767 (127), so -1 gives -32767 (-127) and only values below -1 reach the lowest.
int16_t ToSN16(float value);
int8_t ToSN8(float value);
uint16_t ClampToU16(float value);
uint8_t ClampToU8(float value);
uint16_t ToUN16(float value);
uint8_t ToUN8(float value);

// x and y as 11-bit fields (bits 0-10, 11-21), z as a 10-bit field (bits 22-31), each clamped to
// -1..1 (NaN taken as -1, as the signed converters take it) and scaled by 1023 / 511 above zero
// and 1024 / 512 below.
uint32_t PackSN11SN11SN10(float x, float y, float z);
// x, y, z as 10-bit fields scaled by 511, w unscaled (-1, 0 or 1) in the top two bits; clamped
// and NaN taken as -1 as above.
uint32_t PackSN10x3S2(float x, float y, float z, float w);

// Writes one element of `format` from the four floats at `source`; formats without a conversion
// leave the destination unchanged.
void ConvertToVertexFormat(void* destination, const float* source, GFXPlatformFormat format);
// Converts source vector i (four floats each) into destination + offset + i * stride.
void ConvertToVertexFormatStrided(void* destination, const float* sources, uint32_t count, GFXPlatformFormat format,
                                  uint32_t strideBytes, uint32_t offsetBytes);

// How a platform stores vertex data: 0 little-endian, 1 big-endian, 2 big-endian with four-byte
// vectors of bytes stored as one 32-bit word.
int32_t GetPlatformEndianType(int32_t platform);
// Swaps one element in place. `scalarSizeLog2`: 0 bytes, 1 16-bit, 2 32-bit, 3 packed.
void SwapVertexElementEndian(void* element, uint32_t componentCount, uint32_t scalarSizeLog2, int32_t endianType);
