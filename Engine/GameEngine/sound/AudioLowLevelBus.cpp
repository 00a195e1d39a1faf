#include "sound/AudioLowLevelBus.h"

#include "fmod/FmodLowLevel.h"
#include "sound/SoundBusDescription.h"

#include <cmath>
#include <deque>

namespace SoundSystemInternal
{
namespace AudioThread
{

namespace
{
constexpr float kReverbScaleFloor = 1e-6f;
constexpr float kHighPassOpenCutoff = 22000.0f;
} // namespace

LowLevelBus::~LowLevelBus()
{
    if (mpHighPass != nullptr)
        mpHighPass->release();
    if (mpLowPass != nullptr)
        mpLowPass->release();
    if (mpMainGroup != nullptr)
        mpMainGroup->release();
    if (mpUserGroup != nullptr)
        mpUserGroup->release();
    mChildren.clear();
}

void LowLevelBus::Update(uint64_t now, double secondsPerCycle)
{
    const uint64_t last = mLastUpdate;
    mLastUpdate = now;
    if (mSnapshotRate == 0.0f)
        return;
    const double elapsed = now > last ? static_cast<double>(now - last) * secondsPerCycle : 0.0;
    const float step = static_cast<float>(elapsed) * mSnapshotRate;
    if (std::fabs(mSnapshotTarget - mSnapshotLevel) <= step)
    {
        mSnapshotLevel = mSnapshotTarget;
        mSnapshotRate = 0.0f;
    }
    else
        mSnapshotLevel += mSnapshotTarget > mSnapshotLevel ? step : -step;
    ApplyMainVolume();
}

void LowLevelBus::FadeSnapshotLevel(float level, float seconds)
{
    mSnapshotTarget = level;
    if (seconds <= 0.0f || level == mSnapshotLevel)
    {
        mSnapshotLevel = level;
        mSnapshotRate = 0.0f;
        ApplyMainVolume();
        return;
    }
    mSnapshotRate = std::fabs(level - mSnapshotLevel) / seconds;
}

void LowLevelBus::ApplyMainVolume()
{
    if (mpMainGroup != nullptr)
        mpMainGroup->setVolume(mVolume * mLinearVolume * std::pow(10.0f, mSnapshotLevel / 20.0f));
}

float LowLevelBus::GetVolume()
{
    float volume = 0.0f;
    if (mpMainGroup == nullptr || mpMainGroup->getVolume(&volume) != FMOD_OK)
        return 0.0f;
    return volume / (mLinearVolume * std::pow(10.0f, mSnapshotLevel / 20.0f));
}

void LowLevelBus::SetVolume(float volume)
{
    mVolume = volume;
    ApplyMainVolume();
}

void LowLevelBus::SetUserVolume(float volume)
{
    if (mpUserGroup != nullptr)
        mpUserGroup->setVolume(volume);
}

void LowLevelBus::SetPaused(bool paused)
{
    if (mpMainGroup != nullptr)
        mpMainGroup->setPaused(paused);
}

bool LowLevelBus::HasLowPass()
{
    return mpDescription != nullptr && mpDescription->bEnableLowPass;
}

bool LowLevelBus::HasHighPass()
{
    return mpDescription != nullptr && mpDescription->bEnableHighPass;
}

float LowLevelBus::GetReverbLevel()
{
    return std::pow(10.0f, mAccumulatedReverbLevel / 20.0f) * mEffectiveReverbScale;
}

void LowLevelBus::ApplyMute()
{
    if (mpMainGroup != nullptr)
        mpMainGroup->setMute(mbSystemMute != 0 || mbUserMute != 0);
}

float LowLevelBus::GetReverbScaleChain()
{
    return mpParent != nullptr ? mReverbScale * mpParent->GetReverbScaleChain() : mReverbScale;
}

void LowLevelBus::SetReverbScale(float scale)
{
    const float old = mReverbScale;
    mReverbScale = scale;
    const float chain = GetReverbScaleChain();
    std::deque<LowLevelBus*> queue{this};
    while (!queue.empty())
    {
        LowLevelBus* bus = queue.front();
        queue.pop_front();
        if (scale <= kReverbScaleFloor)
            bus->mEffectiveReverbScale = 0.0f;
        else if (old <= kReverbScaleFloor)
            bus->mEffectiveReverbScale = chain;
        else
            bus->mEffectiveReverbScale = scale / old * bus->mEffectiveReverbScale;
        for (const Ptr<LowLevelBus>& child : bus->mChildren)
            queue.push_back(child.Get());
    }
}

void LowLevelBus::SetLowPassAmount(float amount)
{
    mLowPassAmount = amount;
    if (mpLowPass != nullptr)
        mpLowPass->setParameterFloat(0, amount * mLowPassCutoff);
}

float LowLevelBus::HighPassCutoffOf(float describedCutoff, float amount)
{
    return (kHighPassOpenCutoff - describedCutoff) * (1.0f - amount) + describedCutoff;
}

void LowLevelBus::SetHighPassAmount(float amount)
{
    mHighPassAmount = amount;
    if (mpHighPass != nullptr)
        mpHighPass->setParameterFloat(0, HighPassCutoffOf(mHighPassCutoff, amount));
}

} // namespace AudioThread
} // namespace SoundSystemInternal
