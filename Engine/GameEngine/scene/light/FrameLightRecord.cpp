#include "scene/light/FrameLightRecord.h"

#include <algorithm>
#include <cmath>

#include "core/math/Quaternion.h"

SpotLightValues ComputeSpotLightValues(const EnvLightData& light)
{
    SpotLightValues values;
    values.mCosInner = std::cos(light.mSpotAngleInner * 0.5f);
    // Equal angles would divide by zero: the outer cosine stays a hair below the inner one.
    values.mCosOuter = std::min(values.mCosInner - 1e-6f, std::cos(light.mSpotAngleOuter * 0.5f));
    values.mScale = 1.0f / (values.mCosInner - values.mCosOuter);
    values.mDirection = SafeNormalize(RotateVector(Vector3(0.0f, 0.0f, 1.0f), light.mRotation));
    return values;
}

LightWrapValues ComputeLightWrapValues(float wrap)
{
    LightWrapValues values;
    values.mA = 1.0f / (wrap + 1.0f);
    values.mB = wrap / (wrap + 1.0f);
    return values;
}
