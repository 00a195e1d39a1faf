#pragma once

#include <cstdint>

// Size of mip level `level` of a width x height image: each dimension halved (integer division)
// once per level, a halved value below 2 becoming 1.
void GetMipSize(int32_t width, int32_t height, int32_t level, int32_t& outWidth, int32_t& outHeight);
