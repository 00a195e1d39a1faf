#include "skeleton/LookAtFade.h"

#include <cmath>

bool LookAtFade::Jumps() const
{
    return !(mFadeTime > 0.0f) || !std::isfinite(mFadeTime);
}

void LookAtFade::SetActive(bool active)
{
    if (active == mbActive)
        return;
    mbActive = active;
    mFadeTimer = Jumps() ? 0.0f : mFadeTime;
}

std::optional<float> LookAtFade::StepFrame(float timeStep, int32_t frame)
{
    if (mbLastStepped && frame == mLastFrame)
        return mLastWeight;
    mbLastStepped = true;
    mLastFrame = frame;
    if (Jumps() || !std::isfinite(mFadeTimer))
        mFadeTimer = 0.0f;
    if (!mbActive && !(mFadeTimer > 0.0f))
    {
        mLastWeight.reset();
        return mLastWeight;
    }
    float weight = 1.0f;
    if (mFadeTimer > 0.0f)
    {
        float f = (mbActive ? mFadeTime - mFadeTimer : mFadeTimer) / mFadeTime;
        if (f < 0.0f)
            f = 0.0f;
        if (f < 1.0f)
            weight = f;
        if (timeStep > 0.0f && std::isfinite(timeStep))
            mFadeTimer -= timeStep;
    }
    mLastWeight = weight;
    return mLastWeight;
}
