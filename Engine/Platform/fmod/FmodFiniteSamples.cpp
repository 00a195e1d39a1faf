#include "fmod/FmodFiniteSamples.h"

#include <cmath>
#include <cstring>

namespace
{
// Four floats added in one instruction (GCC's vector extension; SSE2 on x86-64).
using FiniteSampleLanes = float __attribute__((vector_size(16)));
constexpr size_t kFiniteSampleLanes = 4;
// Four sums of four lanes each, so that each addition need not wait for the one before it.
constexpr size_t kFiniteSampleBlock = 4 * kFiniteSampleLanes;

FiniteSampleLanes LanesAt(const float* samples)
{
    FiniteSampleLanes lanes;
    std::memcpy(&lanes, samples, sizeof(lanes));
    return lanes;
}

// Whether the samples may hold a NaN or an infinity. A sum holding one is itself a NaN or an
// infinity (nothing finite cancels it), so samples whose sums all stay finite are all finite; a
// sum that overflows from finite samples only sends them to the exact pass, which keeps them.
bool MayHoldNonFinite(const float* samples, size_t count)
{
    FiniteSampleLanes first = {};
    FiniteSampleLanes second = {};
    FiniteSampleLanes third = {};
    FiniteSampleLanes fourth = {};
    size_t i = 0;
    for (; i + kFiniteSampleBlock <= count; i += kFiniteSampleBlock)
    {
        first += LanesAt(samples + i);
        second += LanesAt(samples + i + kFiniteSampleLanes);
        third += LanesAt(samples + i + 2 * kFiniteSampleLanes);
        fourth += LanesAt(samples + i + 3 * kFiniteSampleLanes);
    }
    // A finite sum times 0 is 0, a NaN or an infinity times 0 a NaN.
    const FiniteSampleLanes all = (first * 0.0f + second * 0.0f) + (third * 0.0f + fourth * 0.0f);
    float total = (all[0] + all[1]) + (all[2] + all[3]);
    for (; i < count; ++i)
        total += samples[i] * 0.0f;
    return !std::isfinite(total);
}
} // namespace

namespace fmodstandin
{

void SilenceNonFiniteSamples(float* samples, size_t count)
{
    if (!MayHoldNonFinite(samples, count))
        return;
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(samples[i]))
            samples[i] = 0.0f;
}

} // namespace fmodstandin
