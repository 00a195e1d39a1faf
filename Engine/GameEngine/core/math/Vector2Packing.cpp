#include "core/math/Vector2Packing.h"

namespace
{
constexpr float kPackStep = 1.0f / 65535.0f;

uint32_t PackComponent(float value, float min, float max)
{
    const float range = max - min;
    if (!(range > 0.0f))
        return 0;
    float t = (value - min) / range;
    if (!(t > 0.0f))
        t = 0.0f;
    else if (t > 1.0f)
        t = 1.0f;
    return static_cast<uint32_t>(t * 65535.0f);
}
} // namespace

uint32_t PackInRange(const Vector2& value, const Vector2& min, const Vector2& max)
{
    return PackComponent(value.x, min.x, max.x) | (PackComponent(value.y, min.y, max.y) << 16);
}

Vector2 UnpackFromRange(uint32_t packed, const Vector2& min, const Vector2& max)
{
    const float fx = static_cast<float>(packed & 0xFFFFu) * kPackStep;
    const float fy = static_cast<float>(packed >> 16) * kPackStep;
    return Vector2(min.x + (max.x - min.x) * fx, min.y + (max.y - min.y) * fy);
}
