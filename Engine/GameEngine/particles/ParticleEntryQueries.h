#pragma once

// The two sampling queries of a bucket's entries, one body per entry size (104, 160, 176 bytes):
// they read only the common part of each entry, which every layout shares.

#include <cstddef>
#include <cstdint>

#include "core/math/Vector3.h"

struct ParticleEntryCommon;

template <size_t EntrySize>
struct ParticleEntryQueries
{
    // Entry i = floor((count - 1) t + 0.5): its position, and its velocity made unit length (used
    // as it is when its squared length is below 1e-20). False with no entries.
    static bool Nearest(const ParticleEntryCommon* pFirst, int32_t count, float t, Vector3& position,
                        Vector3& direction);
    // x = (count - 1) t, i = floor(x): the blend of entries i and i + 1 by x - i, the direction made
    // unit length. False with no entries or when i + 1 is not below count.
    static bool Interpolated(const ParticleEntryCommon* pFirst, int32_t count, float t, Vector3& position,
                             Vector3& direction);
};

extern template struct ParticleEntryQueries<104>;
extern template struct ParticleEntryQueries<160>;
extern template struct ParticleEntryQueries<176>;
