#pragma once

#include <cstdint>

struct Quaternion;

// 32-bit packing of a unit quaternion: bits 0-2 the signs of x, y, z, bits 3-13 an 11-bit code
// of w, bits 14-31 an 18-bit index of the direction of the vector part. q is normalised in
// place first (the caller keeps the normalised value).
uint32_t CompressQuaternion(Quaternion& q);
// A zero w code decodes to the identity. The result is not renormalised.
void DecompressQuaternion(Quaternion& q, uint32_t bits);

// 48-bit packing: signs of x, y, z, w in bits 0-3, a 12-bit w code in bits 4-15 and a
// direction index over 65534 rows in bits 16-47.
uint64_t CompressQuaternionWide(Quaternion& q);
void DecompressQuaternionWide(Quaternion& q, uint64_t bits);
