#include "particles/ParticleProperties.h"

#include <cmath>

namespace
{

constexpr float kIdentityPropertySample[12] = {0, 0, 0, 0, 1, 0, 0, 1, 1, 1, 1, 1};

} // namespace

void ParticlePropertySamples::Sample(float (&out)[12], float t) const
{
    const int32_t count = GetSampleCount();
    if (count == 0)
    {
        for (int i = 0; i < 12; ++i)
            out[i] = kIdentityPropertySample[i];
        return;
    }
    // Range-checked before any conversion: NaN and negatives read sample 0, the end the last one.
    int32_t first = 0;
    float blend = 0.0f;
    if (t >= static_cast<float>(count - 1))
    {
        first = count - 1;
    }
    else if (t > 0.0f)
    {
        const float lowered = std::floor(t);
        first = static_cast<int32_t>(lowered);
        blend = t - lowered;
    }
    const int32_t second = first + 1 < count ? first + 1 : first;
    const float* a = mSamples[first].mValues;
    const float* b = mSamples[second].mValues;
    for (int i = 0; i < 12; ++i)
        out[i] = a[i] + (b[i] - a[i]) * blend;
}
