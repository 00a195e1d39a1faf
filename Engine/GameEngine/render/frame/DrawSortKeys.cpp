#include "render/frame/DrawSortKeys.h"

namespace
{
constexpr float kMaxDistance = 200.0f;
constexpr float kDistanceScale = 0.005f;
constexpr uint64_t kProgramIdBits = (uint64_t{1} << 34) - 1;

// Negative and NaN distances count as 0, far ones as 200.
float ClampDistance(float distance)
{
    if (!(distance >= 0.0f))
        return 0.0f;
    return distance > kMaxDistance ? kMaxDistance : distance;
}

uint64_t BiasedPriority(int32_t priority)
{
    if (priority < -32768)
        priority = -32768;
    else if (priority > 32767)
        priority = 32767;
    return static_cast<uint64_t>(priority + 0x8000);
}

uint64_t ClampOrder(int32_t order)
{
    if (order < 1)
        return 0;
    return order > 1023 ? 1023 : static_cast<uint64_t>(order);
}

// The layer sign-extended: only its low two bits survive the final shifts.
uint64_t LayerBits(int32_t layer)
{
    return static_cast<uint64_t>(static_cast<int64_t>(layer));
}

uint64_t Depth12(float distance)
{
    const float scaled = ClampDistance(distance) * kDistanceScale * 4095.0f;
    return static_cast<uint32_t>(scaled);
}
} // namespace

uint64_t MakeDrawSortKey(int32_t layer, int32_t priority, int32_t order, float distance)
{
    const float inverted = (1.0f - ClampDistance(distance) * kDistanceScale) * 1023.0f;
    uint64_t key = (LayerBits(layer) << 16) | BiasedPriority(priority);
    key = (key << 10) | static_cast<uint32_t>(inverted);
    key = (key << 10) | ClampOrder(order);
    return key << 26;
}

uint64_t MakeDrawSortKeyNoDepth(int32_t layer, int32_t priority, int32_t order)
{
    return ((ClampOrder(order) | 0xFFC00u) | (((LayerBits(layer) << 16) | BiasedPriority(priority)) << 20)) << 26;
}

uint64_t MakeDepthSortKey(float distance)
{
    const float scaled = ClampDistance(distance) * kDistanceScale * 1023.0f;
    return static_cast<uint64_t>(static_cast<uint32_t>(scaled)) << 36;
}

uint64_t MakeProgramSortKey(int32_t layer, int32_t priority, float distance, uint64_t programId, uint64_t geometryId)
{
    uint64_t key = (LayerBits(layer) << 16) | BiasedPriority(priority);
    key = (key << 12) | (Depth12(distance) & ~uint64_t{3});
    key = (key << 16) | ((programId >> 8) & 0x3FFFF);
    return (key << 18) | ((geometryId >> 8) & 0x3FFFF);
}

uint64_t MakeProgramSortKeyFlags(bool first, int32_t priority, bool normal, float distance, uint64_t programId)
{
    uint64_t key = ((BiasedPriority(priority) << 12) | (Depth12(distance) & ~uint64_t{3})) << 34;
    key |= programId & kProgramIdBits;
    if (first)
        key |= uint64_t{1} << 63;
    if (!normal)
        key |= uint64_t{1} << 62;
    return key;
}

int32_t GetSortKeyPriority(uint64_t key)
{
    return static_cast<int32_t>((key >> 46) & 0xFFFF) - 0x8000;
}
