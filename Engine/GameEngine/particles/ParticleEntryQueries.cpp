#include "particles/ParticleEntryQueries.h"

#include <cmath>

#include "particles/ParticleEntry.h"

namespace
{

template <size_t EntrySize>
const ParticleEntryCommon& EntryAt(const ParticleEntryCommon* pFirst, int32_t index)
{
    return *reinterpret_cast<const ParticleEntryCommon*>(reinterpret_cast<const char*>(pFirst) +
                                                         static_cast<size_t>(index) * EntrySize);
}

// floor(x) as an entry index; callers keep t within [0, 1], and anything else (NaN included) is
// held to the entries rather than read past them.
int32_t EntryIndexOf(float x, int32_t count)
{
    const float lowered = std::floor(x);
    if (!(lowered >= 0.0f))
        return 0;
    if (lowered >= static_cast<float>(count))
        return count;
    return static_cast<int32_t>(lowered);
}

} // namespace

template <size_t EntrySize>
bool ParticleEntryQueries<EntrySize>::Nearest(const ParticleEntryCommon* pFirst, int32_t count, float t,
                                              Vector3& position, Vector3& direction)
{
    if (count <= 0)
        return false;
    int32_t index = EntryIndexOf(static_cast<float>(count - 1) * t + 0.5f, count);
    if (index >= count)
        index = count - 1;
    const ParticleEntryCommon& entry = EntryAt<EntrySize>(pFirst, index);
    direction = entry.mVelocity;
    direction.Normalize();
    position = entry.mPosition;
    return true;
}

template <size_t EntrySize>
bool ParticleEntryQueries<EntrySize>::Interpolated(const ParticleEntryCommon* pFirst, int32_t count, float t,
                                                   Vector3& position, Vector3& direction)
{
    if (count <= 0)
        return false;
    const float x = static_cast<float>(count - 1) * t;
    const int32_t index = EntryIndexOf(x, count);
    if (index + 1 >= count)
        return false;
    const float f = x - static_cast<float>(index);
    const ParticleEntryCommon& a = EntryAt<EntrySize>(pFirst, index);
    const ParticleEntryCommon& b = EntryAt<EntrySize>(pFirst, index + 1);
    position = a.mPosition + (b.mPosition - a.mPosition) * f;
    direction = a.mVelocity + (b.mVelocity - a.mVelocity) * f;
    direction.Normalize();
    return true;
}

template struct ParticleEntryQueries<104>;
template struct ParticleEntryQueries<160>;
template struct ParticleEntryQueries<176>;
