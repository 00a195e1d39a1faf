#include "render/materials/MaterialSwizzle.h"

namespace
{

constexpr int32_t kSwizzleLength = 4;

bool IsChannelComponent(int32_t component)
{
    return component >= eMaterialSwizzle_X && component <= eMaterialSwizzle_W;
}

int32_t CountSwizzleComponents(const MaterialSwizzle& swizzle)
{
    int32_t count = 0;
    while (count < kSwizzleLength && swizzle.mComponent[count] != eMaterialSwizzle_None)
        ++count;
    return count;
}

} // namespace

int32_t GetSwizzleValueType(const MaterialSwizzle& swizzle)
{
    return CountSwizzleComponents(swizzle) - 1;
}

int32_t GetSwizzleHighestComponent(const MaterialSwizzle& swizzle)
{
    int32_t highest = -1;
    const int32_t count = CountSwizzleComponents(swizzle);
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t component = swizzle.mComponent[i];
        if (IsChannelComponent(component) && component - eMaterialSwizzle_X > highest)
            highest = component - eMaterialSwizzle_X;
    }
    return highest;
}

int32_t GetSwizzleConstant(float out[4], const MaterialSwizzle& swizzle)
{
    const int32_t count = CountSwizzleComponents(swizzle);
    for (int32_t i = 0; i < count; ++i)
    {
        switch (swizzle.mComponent[i])
        {
        case eMaterialSwizzle_Zero: out[i] = 0.0f; break;
        case eMaterialSwizzle_One: out[i] = 1.0f; break;
        default: return -1;
        }
    }
    if (count == 0)
    {
        out[0] = 0.0f;
        return 0;
    }
    return count - 1;
}

MaterialSwizzle GetDefaultSwizzle(int32_t valueType)
{
    MaterialSwizzle swizzle{
        {eMaterialSwizzle_None, eMaterialSwizzle_None, eMaterialSwizzle_None, eMaterialSwizzle_None}};
    if (valueType < 0 || valueType >= kSwizzleLength)
        return swizzle;
    for (int32_t i = 0; i <= valueType; ++i)
        swizzle.mComponent[i] = static_cast<MaterialSwizzleComponent>(eMaterialSwizzle_X + i);
    return swizzle;
}

bool IsSwizzleComponentValid(int32_t component, int32_t valueType)
{
    if (component == eMaterialSwizzle_Zero || component == eMaterialSwizzle_One)
        return true;
    if (!IsChannelComponent(component))
        return false;
    // X needs one component, Y two, Z three and W four.
    return valueType >= component - eMaterialSwizzle_X && valueType <= 3;
}
