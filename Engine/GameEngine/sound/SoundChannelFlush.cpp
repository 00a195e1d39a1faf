#include "sound/SoundChannelFlush.h"

#include "sound/AudioSnapshotMix.h"
#include "sound/SoundChannelMessages.h"
#include "sound/SoundChannelStart.h"
#include "sound/SoundChannelState.h"
#include "sound/SoundCommandPosting.h"

#include <cstddef>

using SoundSystemInternal::MainThread::ChannelState;

namespace
{

using SoundSystemInternal::AudioThread::SnapshotDefinition;

struct FloatParameterRow
{
    uint32_t bit;
    int32_t parameter;
    float ChannelState::*value;
};

// The float parameters in the order they are sent, before the panning ones.
constexpr FloatParameterRow kLeadingParameters[] = {
    {ChannelState::eDirty_Time, eChannelParameter_Time, &ChannelState::mTime},
    {ChannelState::eDirty_Volume, eChannelParameter_Volume, &ChannelState::mVolume},
    {ChannelState::eDirty_Tolerance, eChannelParameter_Tolerance, &ChannelState::mTolerance},
    {ChannelState::eDirty_Pitch, eChannelParameter_Pitch, &ChannelState::mPitch},
    {ChannelState::eDirty_ReverbWetLevel, eChannelParameter_ReverbWetLevel, &ChannelState::mReverbWetLevel},
    {ChannelState::eDirty_MinDistance, eChannelParameter_MinDistance, &ChannelState::mMinDistance},
    {ChannelState::eDirty_MaxDistance, eChannelParameter_MaxDistance, &ChannelState::mMaxDistance},
    {ChannelState::eDirty_LowPassCutoff, eChannelParameter_LowPassCutoff, &ChannelState::mLowPassCutoff},
    {ChannelState::eDirty_HighPassCutoff, eChannelParameter_HighPassCutoff, &ChannelState::mHighPassCutoff},
};
constexpr FloatParameterRow kSurroundParameters[] = {
    {ChannelState::eDirty_SurroundDirection, eChannelParameter_SurroundDirection, &ChannelState::mSurroundDirection},
    {ChannelState::eDirty_SurroundExtent, eChannelParameter_SurroundExtent, &ChannelState::mSurroundExtent},
    {ChannelState::eDirty_LfeSend, eChannelParameter_LfeSend, &ChannelState::mLfeSend},
};
constexpr FloatParameterRow kPlainPan[] = {
    {ChannelState::eDirty_Pan, eChannelParameter_Pan, &ChannelState::mPan},
};

struct EffectRow
{
    uint32_t bit;
    int32_t effect;
    bool ChannelState::*enabled;
};
constexpr EffectRow kEffects[] = {
    {ChannelState::eDirty_SurroundPanning, eChannelEffect_Pan, &ChannelState::mbSurroundPanning},
    {ChannelState::eDirty_LowPassEnabled, eChannelEffect_LowPass, &ChannelState::mbLowPassEnabled},
    {ChannelState::eDirty_HighPassEnabled, eChannelEffect_HighPass, &ChannelState::mbHighPassEnabled},
};

// The messages of one changed channel; stops at the first that does not fit.
class ChannelSender
{
public:
    ChannelSender(SoundCommandPosting& posting, ChannelState& channel) : mPosting(posting), mChannel(channel) {}

    template <class Post>
    void Send(uint32_t bit, Post&& post)
    {
        if (mbRefused || (mChannel.mDirty & bit) == 0)
            return;
        if (post())
            mSent |= bit;
        else
            mbRefused = true;
    }
    template <size_t N>
    void SendParameters(const FloatParameterRow (&rows)[N])
    {
        for (const FloatParameterRow& row : rows)
            Send(row.bit,
                 [&] { return PostChannelParameter(mPosting, mChannel.mId, row.parameter, mChannel.*row.value); });
    }
    // The changed event parameters that have a value; answers how many names were handled.
    size_t SendEventParameters()
    {
        size_t handled = 0;
        for (; !mbRefused && handled < mChannel.mChangedEventParameters.size(); ++handled)
        {
            const Symbol name = mChannel.mChangedEventParameters[handled];
            auto value = mChannel.mEventParameters.find(name);
            if (value != mChannel.mEventParameters.end() &&
                !PostChannelEventParameter(mPosting, mChannel.mId, name, value->second))
            {
                mbRefused = true;
                break;
            }
        }
        return handled;
    }

    bool IsRefused() const { return mbRefused; }
    uint32_t GetSent() const { return mSent; }

private:
    SoundCommandPosting& mPosting;
    ChannelState& mChannel;
    uint32_t mSent = 0;
    bool mbRefused = false;
};

// The messages of the dirty bits of a channel that neither starts nor stops; false when one did not
// fit (what got out is then cleared from the channel).
bool SendChanges(SoundCommandPosting& posting, ChannelState& channel)
{
    ChannelSender sender(posting, channel);
    const int32_t id = channel.mId;
    sender.Send(ChannelState::eDirty_Paused, [&] { return PostPauseChannel(posting, id, channel.mbPaused); });
    sender.Send(ChannelState::eDirty_Looped, [&] { return PostSetChannelLooped(posting, id, channel.mbLooped); });
    sender.SendParameters(kLeadingParameters);
    if (channel.mbSurroundPanning)
        sender.SendParameters(kSurroundParameters);
    else
        sender.SendParameters(kPlainPan);
    sender.Send(ChannelState::eDirty_Bus, [&] { return PostChannelBus(posting, id, channel.mBus); });
    sender.Send(ChannelState::eDirty_Snapshot, [&] {
        SnapshotDefinition* definition = CopySnapshotValues(channel.mSnapshot);
        if (PostChannelSnapshot(posting, id, definition, channel.mSnapshotIntensity))
            return true;
        if (definition != nullptr)
            PtrModifyRefCount(definition, -1);
        return false;
    });
    if (channel.mSnapshot.GetCRC() != 0)
        sender.Send(ChannelState::eDirty_SnapshotIntensity, [&] {
            return PostChannelParameter(posting, id, eChannelParameter_SnapshotIntensity, channel.mSnapshotIntensity);
        });
    for (const EffectRow& row : kEffects)
        sender.Send(row.bit, [&] { return PostChannelEffectEnabled(posting, id, row.effect, channel.*row.enabled); });
    sender.Send(ChannelState::eDirty_Position, [&] { return PostChannel3dPosition(posting, id, channel.mPosition); });
    const size_t handled = sender.SendEventParameters();
    if (!sender.IsRefused())
        return true;
    channel.mDirty &= ~sender.GetSent();
    channel.mChangedEventParameters.erase(channel.mChangedEventParameters.begin(),
                                          channel.mChangedEventParameters.begin() + static_cast<ptrdiff_t>(handled));
    return false;
}

} // namespace

ChannelFlushResult FlushChannels(SoundCommandPosting& posting, const std::vector<ChannelState*>& channels,
                                 const DialogWaveMap* waves)
{
    ChannelFlushResult result;
    for (; result.mFlushed < channels.size(); ++result.mFlushed)
    {
        ChannelState& channel = *channels[result.mFlushed];
        if ((channel.mDirty & ChannelState::eDirty_New) != 0)
        {
            const ChannelStart start = StartChannel(posting, channel, waves);
            if (start == ChannelStart::eRefused)
                break;
            if (start == ChannelStart::eFailed)
                result.mSetAside.push_back(channel.mId);
            continue;
        }
        if ((channel.mDirty & ChannelState::eDirty_Stop) != 0)
        {
            if (!PostStopChannel(posting, channel.mId))
                break;
            continue;
        }
        if (!SendChanges(posting, channel))
            break;
    }
    return result;
}
