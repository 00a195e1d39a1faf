#include "sound/SoundChannelFlush.h"

#include "sound/AudioSnapshotMix.h"
#include "sound/SoundChannelMessages.h"
#include "sound/SoundChannelStart.h"
#include "sound/SoundChannelState.h"
#include "sound/SoundCommandPosting.h"

#include <bit>
#include <cstddef>
#include <iterator>
#include <vector>

using SoundSystemInternal::MainThread::ChannelState;

namespace
{

using SoundSystemInternal::AudioThread::SnapshotDefinition;

// How a dirty bit's message is made.
enum class ChangeMessage : uint8_t
{
    eParameter,
    ePause,
    eLooped,
    eBus,
    eSnapshot,
    eEffect,
    ePosition,
};

struct ChangeRow
{
    uint32_t bit;
    ChangeMessage message;
    // The parameter or effect number.
    int32_t code;
    float ChannelState::*value;
    bool ChannelState::*flag;
};

// Every message a changed channel can send, in the order they go. Of the panning rows only the
// surround ones or the plain pan go, and the snapshot intensity only with a snapshot (see
// SendableBits).
constexpr ChangeRow kChangeRows[] = {
    {ChannelState::eDirty_Paused, ChangeMessage::ePause, 0, nullptr, &ChannelState::mbPaused},
    {ChannelState::eDirty_Looped, ChangeMessage::eLooped, 0, nullptr, &ChannelState::mbLooped},
    {ChannelState::eDirty_Time, ChangeMessage::eParameter, eChannelParameter_Time, &ChannelState::mTime, nullptr},
    {ChannelState::eDirty_Volume, ChangeMessage::eParameter, eChannelParameter_Volume, &ChannelState::mVolume, nullptr},
    {ChannelState::eDirty_Tolerance, ChangeMessage::eParameter, eChannelParameter_Tolerance, &ChannelState::mTolerance,
     nullptr},
    {ChannelState::eDirty_Pitch, ChangeMessage::eParameter, eChannelParameter_Pitch, &ChannelState::mPitch, nullptr},
    {ChannelState::eDirty_ReverbWetLevel, ChangeMessage::eParameter, eChannelParameter_ReverbWetLevel,
     &ChannelState::mReverbWetLevel, nullptr},
    {ChannelState::eDirty_MinDistance, ChangeMessage::eParameter, eChannelParameter_MinDistance,
     &ChannelState::mMinDistance, nullptr},
    {ChannelState::eDirty_MaxDistance, ChangeMessage::eParameter, eChannelParameter_MaxDistance,
     &ChannelState::mMaxDistance, nullptr},
    {ChannelState::eDirty_LowPassCutoff, ChangeMessage::eParameter, eChannelParameter_LowPassCutoff,
     &ChannelState::mLowPassCutoff, nullptr},
    {ChannelState::eDirty_HighPassCutoff, ChangeMessage::eParameter, eChannelParameter_HighPassCutoff,
     &ChannelState::mHighPassCutoff, nullptr},
    {ChannelState::eDirty_SurroundDirection, ChangeMessage::eParameter, eChannelParameter_SurroundDirection,
     &ChannelState::mSurroundDirection, nullptr},
    {ChannelState::eDirty_SurroundExtent, ChangeMessage::eParameter, eChannelParameter_SurroundExtent,
     &ChannelState::mSurroundExtent, nullptr},
    {ChannelState::eDirty_LfeSend, ChangeMessage::eParameter, eChannelParameter_LfeSend, &ChannelState::mLfeSend,
     nullptr},
    {ChannelState::eDirty_Pan, ChangeMessage::eParameter, eChannelParameter_Pan, &ChannelState::mPan, nullptr},
    {ChannelState::eDirty_Bus, ChangeMessage::eBus, 0, nullptr, nullptr},
    {ChannelState::eDirty_Snapshot, ChangeMessage::eSnapshot, 0, nullptr, nullptr},
    {ChannelState::eDirty_SnapshotIntensity, ChangeMessage::eParameter, eChannelParameter_SnapshotIntensity,
     &ChannelState::mSnapshotIntensity, nullptr},
    {ChannelState::eDirty_SurroundPanning, ChangeMessage::eEffect, eChannelEffect_Pan, nullptr,
     &ChannelState::mbSurroundPanning},
    {ChannelState::eDirty_LowPassEnabled, ChangeMessage::eEffect, eChannelEffect_LowPass, nullptr,
     &ChannelState::mbLowPassEnabled},
    {ChannelState::eDirty_HighPassEnabled, ChangeMessage::eEffect, eChannelEffect_HighPass, nullptr,
     &ChannelState::mbHighPassEnabled},
    {ChannelState::eDirty_Position, ChangeMessage::ePosition, 0, nullptr, nullptr},
};

// The row of each dirty bit, so that a channel's changes are found from its set bits alone.
struct RowOfBit
{
    uint8_t row[32] = {};
};
constexpr RowOfBit MakeRowOfBit()
{
    RowOfBit table;
    for (size_t row = 0; row < std::size(kChangeRows); ++row)
        table.row[std::countr_zero(kChangeRows[row].bit)] = static_cast<uint8_t>(row);
    return table;
}
constexpr RowOfBit kRowOfBit = MakeRowOfBit();

constexpr uint32_t RowBits()
{
    uint32_t bits = 0;
    for (const ChangeRow& row : kChangeRows)
        bits |= row.bit;
    return bits;
}
// The rows whose message is a "ChangeChannelParameter", as a set of row numbers.
constexpr uint32_t ParameterRows()
{
    uint32_t rows = 0;
    for (size_t row = 0; row < std::size(kChangeRows); ++row)
        if (kChangeRows[row].message == ChangeMessage::eParameter)
            rows |= 1u << row;
    return rows;
}
constexpr uint32_t kParameterRows = ParameterRows();
static_assert(std::size(kChangeRows) <= 32);
// Every dirty bit but new and stop has its message.
static_assert(RowBits() == (0xFFFFFFu & ~static_cast<uint32_t>(ChannelState::eDirty_New | ChannelState::eDirty_Stop)));

constexpr uint32_t kSurroundBits =
    ChannelState::eDirty_SurroundDirection | ChannelState::eDirty_SurroundExtent | ChannelState::eDirty_LfeSend;

// The dirty bits of the channel whose messages go now.
uint32_t SendableBits(const ChannelState& channel)
{
    uint32_t bits = channel.mDirty & ~(ChannelState::eDirty_New | ChannelState::eDirty_Stop);
    bits &= channel.mbSurroundPanning ? ~static_cast<uint32_t>(ChannelState::eDirty_Pan) : ~kSurroundBits;
    if (channel.mSnapshot.GetCRC() == 0)
        bits &= ~static_cast<uint32_t>(ChannelState::eDirty_SnapshotIntensity);
    return bits;
}

bool SendSnapshot(SoundCommandPosting& posting, const ChannelState& channel)
{
    SnapshotDefinition* definition = CopySnapshotValues(channel.mSnapshot);
    if (PostChannelSnapshot(posting, channel.mId, definition, channel.mSnapshotIntensity))
        return true;
    if (definition != nullptr)
        PtrModifyRefCount(definition, -1);
    return false;
}

// The posting of the flush, with the message id most changes go under, hashed once.
struct ChangePosting
{
    SoundCommandPosting& posting;
    Symbol parameterMessage;
};

bool SendChange(ChangePosting& out, const ChannelState& channel, const ChangeRow& row)
{
    const int32_t id = channel.mId;
    switch (row.message)
    {
    case ChangeMessage::eParameter:
        return PostChannelParameter(out.posting, out.parameterMessage, id, row.code, channel.*row.value);
    case ChangeMessage::ePause: return PostPauseChannel(out.posting, id, channel.*row.flag);
    case ChangeMessage::eLooped: return PostSetChannelLooped(out.posting, id, channel.*row.flag);
    case ChangeMessage::eBus: return PostChannelBus(out.posting, id, channel.mBus);
    case ChangeMessage::eSnapshot: return SendSnapshot(out.posting, channel);
    case ChangeMessage::eEffect: return PostChannelEffectEnabled(out.posting, id, row.code, channel.*row.flag);
    case ChangeMessage::ePosition: return PostChannel3dPosition(out.posting, id, channel.mPosition);
    }
    return false;
}

// The messages of the dirty bits of a channel that neither starts nor stops, then those of its
// changed event parameters; false when one did not fit (what got out is then cleared from the
// channel).
bool SendChanges(ChangePosting& out, ChannelState& channel)
{
    // The set bits, as rows: sent in row order, visiting only the rows that have something to send.
    uint32_t rows = 0;
    for (uint32_t bits = SendableBits(channel); bits != 0; bits &= bits - 1)
        rows |= 1u << kRowOfBit.row[std::countr_zero(bits)];
    uint32_t sent = 0;
    // Only parameters (the usual change): room for all of them at once, each then written without
    // a check of its own. When they do not fit together they go one by one below.
    if (rows != 0 && (rows & ~kParameterRows) == 0)
    {
        const uint64_t bytes = static_cast<uint64_t>(std::popcount(rows)) * kChannelParameterMessageSize;
        if (uint8_t* at = out.posting.Extend(bytes))
        {
            for (; rows != 0; rows &= rows - 1)
            {
                const ChangeRow& row = kChangeRows[std::countr_zero(rows)];
                at = PutChannelParameter(at, out.parameterMessage, channel.mId, row.code, channel.*row.value);
                sent |= row.bit;
            }
        }
    }
    for (; rows != 0; rows &= rows - 1)
    {
        const ChangeRow& row = kChangeRows[std::countr_zero(rows)];
        if (!SendChange(out, channel, row))
        {
            channel.mDirty &= ~sent;
            return false;
        }
        sent |= row.bit;
    }
    std::vector<Symbol>& names = channel.mChangedEventParameters;
    for (size_t handled = 0; handled < names.size(); ++handled)
    {
        const auto value = channel.mEventParameters.find(names[handled]);
        if (value != channel.mEventParameters.end() &&
            !PostChannelEventParameter(out.posting, channel.mId, names[handled], value->second))
        {
            channel.mDirty &= ~sent;
            names.erase(names.begin(), names.begin() + static_cast<ptrdiff_t>(handled));
            return false;
        }
    }
    return true;
}

} // namespace

ChannelFlushResult FlushChannels(SoundCommandPosting& posting, const std::vector<ChannelState*>& channels,
                                 const DialogWaveMap* waves)
{
    ChannelFlushResult result;
    ChangePosting changes{posting, ChannelParameterMessage()};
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
        if (!SendChanges(changes, channel))
            break;
    }
    return result;
}
