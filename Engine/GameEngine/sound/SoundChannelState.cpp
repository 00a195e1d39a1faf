#include "sound/SoundChannelState.h"

#include "core/diag/EngineClock.h"
#include "sound/SoundChannelPlayback.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace SoundSystemInternal
{
namespace MainThread
{

namespace
{
template <class T>
void PutField(uint8_t* record, uint32_t offset, const T& value)
{
    std::memcpy(record + offset, &value, sizeof(value));
}
void PutFlag(uint8_t* record, uint32_t offset, bool value)
{
    record[offset] = value ? 1 : 0;
}
} // namespace

ChannelState::ChannelState() : mLastSyncTime(static_cast<int64_t>(GetPerformanceCounter())) {}

void ChannelState::EncodeParameters(uint8_t (&record)[kParameterRecordSize]) const
{
    std::memset(record, 0, sizeof(record));
    PutField(record, 0, mId);
    PutField(record, 4, mDirty);
    PutField(record, 8, mLastSyncTime);
    PutField(record, 16, mTime);
    PutField(record, 20, mPredictedTime);
    PutField(record, 24, mVolume);
    PutField(record, 28, mPitch);
    PutField(record, 32, mTolerance);
    PutFlag(record, 36, mbStopRequested);
    PutFlag(record, 37, mbPaused);
    PutFlag(record, 38, mbLooped);
    PutFlag(record, 39, mbMusic);
    PutFlag(record, 40, mbKeepAlive);
    PutFlag(record, 41, mbPositional);
    PutField(record, 44, mPosition.x);
    PutField(record, 48, mPosition.y);
    PutField(record, 52, mPosition.z);
    PutField(record, 56, mBus.GetCRC());
    PutField(record, 64, mSnapshot.GetCRC());
    PutFlag(record, 72, mbSurroundPanning);
    PutFlag(record, 73, mbLowPassEnabled);
    PutFlag(record, 74, mbHighPassEnabled);
    PutField(record, 76, mSnapshotIntensity);
    PutField(record, 80, mPan);
    PutField(record, 84, mSurroundDirection);
    PutField(record, 88, mSurroundExtent);
    PutField(record, 92, mLfeSend);
    PutField(record, 96, mReverbWetLevel);
    PutField(record, 100, mMinDistance);
    PutField(record, 104, mMaxDistance);
    PutField(record, 108, mLowPassCutoff);
    PutField(record, 112, mHighPassCutoff);
}

void ChannelState::SetBus(Symbol bus)
{
    if (mBus == bus)
        return;
    mBus = bus;
    mDirty |= eDirty_Bus;
}

void ChannelState::SetSnapshot(Symbol snapshot)
{
    if (mSnapshot == snapshot)
        return;
    mSnapshot = snapshot;
    mDirty |= eDirty_Snapshot;
}

void ChannelState::SetSurroundPanning(bool on)
{
    if (mbSurroundPanning == on)
        return;
    mbSurroundPanning = on;
    mDirty |= eDirty_SurroundPanning | eDirty_Pan | eDirty_SurroundDirection | eDirty_SurroundExtent | eDirty_LfeSend;
}

void ChannelState::SetPosition(const Vector3& position)
{
    const Vector3 move = position - mPosition;
    if (move.x * move.x + move.y * move.y + move.z * move.z <= kEpsilon)
        return;
    mPosition = position;
    mDirty |= eDirty_Position;
}

void ChannelState::RequestStop()
{
    if (mbStopRequested)
        return;
    mbStopRequested = true;
    mDirty |= eDirty_Stop;
}

void ChannelState::RaiseTolerance(float tolerance)
{
    if (tolerance < mTolerance || tolerance - mTolerance <= kEpsilon)
        return;
    mTolerance = tolerance;
    mDirty |= eDirty_Tolerance;
}

void ChannelState::SyncTime(float time, bool force)
{
    if (time < 0.0f)
        return;
    const uint64_t now = GetPerformanceCounter();
    const uint64_t last = static_cast<uint64_t>(mLastSyncTime);
    if (now > last)
        mPredictedTime += static_cast<float>(static_cast<double>(now - last) * GetSecondsPerCycle());
    if (!force && std::fabs(mPredictedTime - time) < mTolerance)
        mTime = time;
    else if (std::fabs(time - mTime) > kEpsilon)
    {
        mTime = time;
        mDirty |= eDirty_Time;
    }
    mPredictedTime = time;
    mLastSyncTime = static_cast<int64_t>(now);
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
