// libFuzzer target of the look-at's angle computation and fade: the input is a program that picks
// up to four angle windows (any floats: reversed, NaN, infinite, huge), a target direction, the rate
// limit and the last result, then switches "Look-at Active" and the fade time over frames of any
// time step. Both paths must answer finite angles and weights (the full path's weights within
// [-1, 1]) and every fade weight must lie within [0, 1].

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzSupport.h"
#include "skeleton/LookAtAngles.h"
#include "skeleton/LookAtFade.h"

namespace
{
float FuzzFloat(FuzzProgram& program)
{
    const uint32_t bits = program.Word();
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void CheckAngles(FuzzProgram& program)
{
    LookAtWindow windows[4];
    const int32_t count = program.Byte() % 5;
    for (int32_t i = 0; i < count; ++i)
        windows[i] = {FuzzFloat(program), FuzzFloat(program), FuzzFloat(program),
                      FuzzFloat(program), FuzzFloat(program), FuzzFloat(program)};
    const Vector3 direction(FuzzFloat(program), FuzzFloat(program), FuzzFloat(program));
    const LookAtRateLimit rate{FuzzFloat(program), FuzzFloat(program), std::fabs(FuzzFloat(program))};
    const LookAtAngles last{FuzzFloat(program), FuzzFloat(program), 0.0f, 0.0f};
    if (!std::isfinite(last.mLeftRight) || !std::isfinite(last.mUpDown))
        return; // a last result is always a finite one
    for (bool fullPath : {true, false})
    {
        const LookAtAngles got = ComputeLookAtAngles(direction, windows, count, last, rate, fullPath);
        if (!std::isfinite(got.mLeftRight) || !std::isfinite(got.mUpDown) || !std::isfinite(got.mLeftRightWeight) ||
            !std::isfinite(got.mUpDownWeight))
            std::abort();
        if (fullPath && (std::fabs(got.mLeftRightWeight) > 1.0f || std::fabs(got.mUpDownWeight) > 1.0f))
            std::abort();
    }
}

void CheckFade(FuzzProgram& program)
{
    LookAtFade fade;
    for (int32_t frame = 1; program.More() && frame < 4096; ++frame)
    {
        const uint8_t op = program.Byte();
        if (op & 1)
            fade.SetFadeTime(FuzzFloat(program));
        if (op & 2)
            fade.SetActive(!fade.IsActive());
        const std::optional<float> weight = fade.StepFrame(FuzzFloat(program), frame);
        if (weight && !(*weight >= 0.0f && *weight <= 1.0f))
            std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram program{data, size};
    CheckAngles(program);
    CheckFade(program);
    return 0;
}
