#include "render/BrushParameters.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kMinDivisor = 1e-6f;
// The filter kernel's share of the reference size.
const float kBrushFilterSize = kBrushReferenceSize * 0.00125f;
} // namespace

void FillBufferBrush(float block[kBufferBrushFloats], const BrushSettings& settings, const BrushView& view)
{
    const float far = view.mFarDistance;
    block[0] = settings.mNearDetail * 10.0f;
    block[1] = settings.mFarDetail * 10.0f;
    block[2] = settings.mFarPlane / std::max(far, kMinDivisor);
    block[3] = 1.0f / std::max(block[2], kMinDivisor);
    block[4] = settings.mOutlineThreshold * 0.1f;
    block[5] = settings.mOutlineColorThreshold;
    block[6] = settings.mOutlineFalloff;
    block[7] = settings.mNearOutlineScale;
    block[8] = settings.mNearScale;
    block[9] = settings.mFarScale;
    float ramp = far / std::max(settings.mFarPlaneFalloff, kMinDivisor);
    if ((settings.mFlags & BrushSettings::eFlag_ScaleFarRampByCamera) != 0)
        ramp /= std::max(settings.mCameraValue, 0.001f);
    block[10] = ramp;
    block[11] = settings.mFarPlaneMaxScale;
    // A zero far distance, field of view or view size would put infinities in the block: the
    // divisors are kept away from zero as the far plane's is.
    block[12] = kBrushFilterSize / std::max(2.0f * std::tan(view.mHorizontalFov * 0.5f) * far, kMinDivisor);
    block[13] = kBrushFilterSize / std::max(2.0f * std::tan(view.mVerticalFov * 0.5f) * far, kMinDivisor);
    block[14] = kBrushReferenceSize / std::max(view.mWidth, 1.0f);
    block[15] = kBrushReferenceSize / std::max(view.mHeight, 1.0f);
    block[16] = settings.mOutlineSize * 2.0f;
    block[17] = settings.mFarScaleBoost * 5.0f;
}
