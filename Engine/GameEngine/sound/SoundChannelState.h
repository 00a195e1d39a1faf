#pragma once

// The main thread's record of one playing channel: the values the audio thread has been told or is
// about to be told, a dirty bit per value that changed since the last flush, and the playback that
// drives it. The channel update recomputes the values every frame through the setters, which mark
// only real changes; the flush turns the marks into messages.

#include "core/diag/EngineClock.h"
#include "core/math/Vector3.h"
#include "core/object/Ptr.h"
#include "core/text/Symbol.h"

#include <cstdint>
#include <map>
#include <vector>

struct ChannelPlayback;
struct ChannelUpdateContext;
void PtrModifyRefCount(ChannelPlayback* playback, int delta);

namespace SoundSystemInternal
{
namespace MainThread
{

class ChannelState
{
public:
    enum DirtyBit : uint32_t
    {
        eDirty_New = 0x1,
        eDirty_Stop = 0x2,
        eDirty_Time = 0x4,
        eDirty_Volume = 0x8,
        eDirty_Pitch = 0x10,
        eDirty_Position = 0x20,
        eDirty_Pan = 0x40,
        eDirty_ReverbWetLevel = 0x80,
        eDirty_MinDistance = 0x100,
        eDirty_MaxDistance = 0x200,
        eDirty_Bus = 0x400,
        eDirty_Paused = 0x800,
        eDirty_Looped = 0x1000,
        eDirty_LowPassEnabled = 0x2000,
        eDirty_HighPassEnabled = 0x4000,
        eDirty_LowPassCutoff = 0x8000,
        eDirty_HighPassCutoff = 0x10000,
        eDirty_SurroundPanning = 0x20000,
        eDirty_SurroundDirection = 0x40000,
        eDirty_SurroundExtent = 0x80000,
        eDirty_LfeSend = 0x100000,
        eDirty_Snapshot = 0x200000,
        eDirty_SnapshotIntensity = 0x400000,
        eDirty_Tolerance = 0x800000,
    };

    // Moves of a float value by this much or less are not changes.
    static constexpr float kEpsilon = 0.000001f;
    // The size of the parameter record the play messages copy.
    static constexpr uint32_t kParameterRecordSize = 116;

    // The last sync time starts now.
    ChannelState();

    // The leading fields, id to high-pass cutoff, little-endian at their fixed offsets.
    void EncodeParameters(uint8_t (&record)[kParameterRecordSize]) const;

    void SetVolume(float volume) { SetFloat(mVolume, volume, eDirty_Volume); }
    void SetPitch(float pitch) { SetFloat(mPitch, pitch, eDirty_Pitch); }
    void SetPan(float pan) { SetFloat(mPan, pan, eDirty_Pan); }
    void SetSnapshotIntensity(float intensity) { SetFloat(mSnapshotIntensity, intensity, eDirty_SnapshotIntensity); }
    void SetLfeSend(float level) { SetFloat(mLfeSend, level, eDirty_LfeSend); }
    void SetReverbWetLevel(float level) { SetFloat(mReverbWetLevel, level, eDirty_ReverbWetLevel); }
    void SetLowPassCutoff(float hertz) { SetFloat(mLowPassCutoff, hertz, eDirty_LowPassCutoff); }
    void SetHighPassCutoff(float hertz) { SetFloat(mHighPassCutoff, hertz, eDirty_HighPassCutoff); }
    void SetSurround(float direction, float extent)
    {
        SetFloat(mSurroundDirection, direction, eDirty_SurroundDirection);
        SetFloat(mSurroundExtent, extent, eDirty_SurroundExtent);
    }
    void SetDistances(float minimum, float maximum)
    {
        SetFloat(mMinDistance, minimum, eDirty_MinDistance);
        SetFloat(mMaxDistance, maximum, eDirty_MaxDistance);
    }
    void SetPaused(bool paused) { SetBool(mbPaused, paused, eDirty_Paused); }
    void SetLooped(bool looped) { SetBool(mbLooped, looped, eDirty_Looped); }
    void SetLowPassEnabled(bool enabled) { SetBool(mbLowPassEnabled, enabled, eDirty_LowPassEnabled); }
    void SetHighPassEnabled(bool enabled) { SetBool(mbHighPassEnabled, enabled, eDirty_HighPassEnabled); }
    void SetBus(Symbol bus) { SetSymbol(mBus, bus, eDirty_Bus); }
    void SetSnapshot(Symbol snapshot) { SetSymbol(mSnapshot, snapshot, eDirty_Snapshot); }
    // Switching marks the pan, direction, extent and LFE send too: the newly relevant values go again.
    void SetSurroundPanning(bool on)
    {
        SetBool(mbSurroundPanning, on,
                eDirty_SurroundPanning | eDirty_Pan | eDirty_SurroundDirection | eDirty_SurroundExtent |
                    eDirty_LfeSend);
    }
    // Stored when the squared distance to the stored position exceeds the epsilon.
    void SetPosition(const Vector3& position);
    // Sets stop requested once; later calls do nothing.
    void RequestStop() { SetBool(mbStopRequested, true, eDirty_Stop); }
    // The tolerance only grows: stored when x is at least the stored one and moved by more than the
    // epsilon.
    void RaiseTolerance(float tolerance)
    {
        if (tolerance < mTolerance || tolerance - mTolerance <= kEpsilon)
            return;
        mTolerance = tolerance;
        mDirty |= eDirty_Tolerance;
    }
    // Compares the timeline position x with the time predicted by the wall clock since the last
    // sync; within the tolerance (and unless forced) the position is taken silently, beyond it the
    // audio thread is told to seek. Negative positions are ignored.
    void SyncTime(float time, bool force)
    {
        if (time < 0.0f)
            return;
        const uint64_t now = GetPerformanceCounter();
        const uint64_t last = static_cast<uint64_t>(mLastSyncTime);
        if (now > last)
            mPredictedTime += static_cast<float>(static_cast<double>(now - last) * GetSecondsPerCycle());
        if (!force && Distance(mPredictedTime, time) < mTolerance)
            mTime = time;
        else if (Distance(time, mTime) > kEpsilon)
        {
            mTime = time;
            mDirty |= eDirty_Time;
        }
        mPredictedTime = time;
        mLastSyncTime = static_cast<int64_t>(now);
    }
    // Stored (inserted at 0 first) when it differs at all; the name then joins the changed list once.
    void SetEventParameter(Symbol name, float value);

    // The channel update: recomputes every value from the playback (first: the channel is being made).
    void UpdateFromPlayback(const ChannelUpdateContext& context, bool first);
    // The playback's controller stopped: the playback lets go of its controllers and tracks, the
    // channel asks to stop and lets go of the playback.
    void DetachPlayback();

    bool HasChanges() const { return mDirty != 0 || !mChangedEventParameters.empty(); }

    // The fields are grouped by use, not in the order of the parameter record (EncodeParameters
    // writes that): first what the channel update reads and writes every frame, which with the id
    // of the channel store's entry fills two cache lines, then what only some channels use.

    // Null: the channel is to be stopped.
    Ptr<ChannelPlayback> mpPlayback;
    int64_t mLastSyncTime = 0;
    int32_t mId = -1;
    uint32_t mDirty = 0;
    float mTime = 0.0f;
    float mPredictedTime = 0.0f;
    float mVolume = 1.0f;
    float mPitch = 1.0f;
    float mTolerance = 0.5f;
    // The last blended value of the pitch track.
    float mPitchTrackValue = 1.0f;
    float mSnapshotIntensity = 0.0f;
    float mPan = 0.0f;
    float mReverbWetLevel = 1.0f;
    float mLowPassCutoff = -1.0f;
    float mHighPassCutoff = -1.0f;
    Symbol mBus;
    Symbol mSnapshot;
    bool mbStopRequested = false;
    bool mbPaused = false;
    bool mbLooped = false;
    // The audio thread reads it as its report-played flag.
    bool mbMusic = false;
    // Not stopped for lack of a loaded sound (streams).
    bool mbKeepAlive = false;
    bool mbPositional = false;
    bool mbSurroundPanning = false;
    bool mbLowPassEnabled = false;
    bool mbHighPassEnabled = false;
    // Names whose value changed since the last flush, in order of change.
    std::vector<Symbol> mChangedEventParameters;

    // Positional and surround-panned channels.
    Vector3 mPosition;
    float mSurroundDirection = 0.0f;
    float mSurroundExtent = 0.0f;
    float mLfeSend = 0.0f;
    float mMinDistance = -1.0f;
    float mMaxDistance = -1.0f;
    // Event channels.
    std::map<Symbol, float> mEventParameters;

private:
    static float Distance(float a, float b) { return a > b ? a - b : b - a; }
    void SetFloat(float& field, float value, uint32_t bit)
    {
        if (field >= value - kEpsilon && field <= value + kEpsilon)
            return;
        field = value;
        mDirty |= bit;
    }
    void SetBool(bool& field, bool value, uint32_t bit)
    {
        if (field == value)
            return;
        field = value;
        mDirty |= bit;
    }
    void SetSymbol(Symbol& field, Symbol value, uint32_t bit)
    {
        if (field == value)
            return;
        field = value;
        mDirty |= bit;
    }
};

} // namespace MainThread
} // namespace SoundSystemInternal
