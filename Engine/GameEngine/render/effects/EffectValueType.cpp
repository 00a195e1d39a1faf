#include "render/effects/EffectValueType.h"

namespace
{

// One row per code, in code order.
constexpr EffectValueTypeInfo kValueTypes[kEffectValueTypeCount] = {
    {0, 4, 2},  // uniform-buffer binding slot
    {1, 4, 2},  // texture binding slot
    {2, 2, 2},  // buffer binding slot
    {3, 1, 1},  // float
    {3, 2, 1},  // float2
    {3, 3, 1},  // float3
    {3, 4, 1},  // float4
    {3, 16, 1}, // float4x4
    {8, 1, 1},  // int
    {8, 2, 1},  // int2
    {8, 3, 1},  // int3
    {8, 4, 1},  // int4
    {12, 1, 1}, // uint
    {12, 2, 1}, // uint2
    {12, 3, 1}, // uint3
    {12, 4, 1}, // uint4
};

} // namespace

const EffectValueTypeInfo* GetEffectValueTypeInfo(uint32_t code)
{
    return code < kEffectValueTypeCount ? &kValueTypes[code] : nullptr;
}
