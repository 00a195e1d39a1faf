#include "sound/SoundChannelState.h"

#include "core/diag/EngineClock.h"
#include "sound/AudioChannelParameters.h"
#include "sound/SoundChannelPlayback.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace SoundSystemInternal
{
namespace MainThread
{

ChannelState::ChannelState() : mLastSyncTime(static_cast<int64_t>(GetPerformanceCounter())) {}

static_assert(ChannelState::kParameterRecordSize == AudioThread::kChannelParametersSize);

void ChannelState::EncodeParameters(uint8_t (&record)[kParameterRecordSize]) const
{
    // The audio thread's own layout, so that both threads read one definition of the record.
    AudioThread::ChannelParameters parameters;
    parameters.id = mId;
    parameters.dirty = mDirty;
    parameters.lastSyncTime = static_cast<uint64_t>(mLastSyncTime);
    parameters.time = mTime;
    parameters.predictedTime = mPredictedTime;
    parameters.volume = mVolume;
    parameters.pitch = mPitch;
    parameters.tolerance = mTolerance;
    parameters.stopRequested = mbStopRequested ? 1 : 0;
    parameters.paused = mbPaused ? 1 : 0;
    parameters.looped = mbLooped ? 1 : 0;
    parameters.reportPlayed = mbMusic ? 1 : 0;
    parameters.keepAlive = mbKeepAlive ? 1 : 0;
    parameters.positional = mbPositional ? 1 : 0;
    parameters.SetPosition(mPosition);
    parameters.bus = mBus.GetCRC();
    parameters.snapshot = mSnapshot.GetCRC();
    parameters.panEffect = mbSurroundPanning ? 1 : 0;
    parameters.lowPassEnabled = mbLowPassEnabled ? 1 : 0;
    parameters.highPassEnabled = mbHighPassEnabled ? 1 : 0;
    parameters.snapshotIntensity = mSnapshotIntensity;
    parameters.pan = mPan;
    parameters.surroundDirection = mSurroundDirection;
    parameters.surroundExtent = mSurroundExtent;
    parameters.lfeSend = mLfeSend;
    parameters.reverbWet = mReverbWetLevel;
    parameters.minDistance = mMinDistance;
    parameters.maxDistance = mMaxDistance;
    parameters.lowPassCutoff = mLowPassCutoff;
    parameters.highPassCutoff = mHighPassCutoff;
    std::memcpy(record, static_cast<const void*>(&parameters), sizeof(record));
}

void ChannelState::SetPosition(const Vector3& position)
{
    const Vector3 move = position - mPosition;
    if (move.x * move.x + move.y * move.y + move.z * move.z <= kEpsilon)
        return;
    mPosition = position;
    mDirty |= eDirty_Position;
}

void ChannelState::SetEventParameter(Symbol name, float value)
{
    auto found = mEventParameters.try_emplace(name, 0.0f).first;
    if (found->second == value)
        return;
    found->second = value;
    if (std::find(mChangedEventParameters.begin(), mChangedEventParameters.end(), name) ==
        mChangedEventParameters.end())
        mChangedEventParameters.push_back(name);
}

void ChannelState::DetachPlayback()
{
    if (mpPlayback)
        mpPlayback->Detach();
    RequestStop();
    mpPlayback = nullptr;
}

} // namespace MainThread
} // namespace SoundSystemInternal
