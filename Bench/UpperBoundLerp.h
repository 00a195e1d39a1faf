#pragma once

// The plain alternative to sampling a track of knot keys: the segment by std::upper_bound over the
// key times, then a lerp (the first and last keys hold outside the track).

#include <algorithm>
#include <vector>

template <class T>
T UpperBoundLerp(const std::vector<float>& keys, const std::vector<T>& values, float x)
{
    const size_t hi = static_cast<size_t>(std::upper_bound(keys.begin(), keys.end(), x) - keys.begin());
    if (hi == 0)
        return values.front();
    if (hi == keys.size())
        return values.back();
    const float u = (x - keys[hi - 1]) / (keys[hi] - keys[hi - 1]);
    return values[hi - 1] + (values[hi] - values[hi - 1]) * u;
}
