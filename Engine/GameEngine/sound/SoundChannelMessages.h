#pragma once

// The payloads of the channel messages the main thread posts on the command queue, laid out as the
// audio thread reads them (little-endian, the channel id first). Each post answers false when the
// message did not fit; the buffer is then unchanged.

#include "core/math/Vector3.h"
#include "core/text/Symbol.h"
#include "sound/SoundCommandPosting.h"

#include <cstdint>
#include <cstring>

class SoundCommandPosting;
struct SoundStreamDescription;

namespace SoundSystemInternal
{
namespace AudioThread
{
struct AmbienceDefinitionCopy;
struct SnapshotDefinition;
} // namespace AudioThread
namespace MainThread
{
class ChannelState;
}
} // namespace SoundSystemInternal

// The parameter numbers of "ChangeChannelParameter".
enum ChannelParameter : int32_t
{
    eChannelParameter_Time = 1,
    eChannelParameter_Volume = 2,
    eChannelParameter_Pitch = 3,
    eChannelParameter_Tolerance = 4,
    eChannelParameter_Pan = 5,
    eChannelParameter_SurroundDirection = 6,
    eChannelParameter_SurroundExtent = 7,
    eChannelParameter_LfeSend = 8,
    eChannelParameter_ReverbWetLevel = 9,
    eChannelParameter_MinDistance = 10,
    eChannelParameter_MaxDistance = 11,
    eChannelParameter_LowPassCutoff = 12,
    eChannelParameter_HighPassCutoff = 13,
    eChannelParameter_SnapshotIntensity = 14,
};

// The effects of "ChangeChannelEffectEnabled".
enum ChannelEffect : int32_t
{
    eChannelEffect_Pan = 0,
    eChannelEffect_LowPass = 1,
    eChannelEffect_HighPass = 2,
};

// The kinds of "PlaySoundEventData".
enum ChannelEventKind : int32_t
{
    eChannelEvent_Event = 0,
    eChannelEvent_Snapshot = 1,
    eChannelEvent_Dialog = 2,
};

// What a dialog event plays: the dialog sound key, the wave map's owner and wave, and its length.
struct ChannelDialogWave
{
    Symbol mSoundName;
    Symbol mSoundLocation;
    Symbol mOwner;
    Symbol mWave;
    float mLength = 0.0f;
};

inline constexpr uint64_t kPlaySoundDataPayloadSize = 148;
inline constexpr uint64_t kPlaySoundEventDataPayloadSize = 180;

bool PostPlaySoundData(SoundCommandPosting& posting, const SoundSystemInternal::MainThread::ChannelState& channel,
                       Symbol sound, Symbol location, bool unloadWhenDone, bool stream);
bool PostPlaySoundEventData(SoundCommandPosting& posting, const SoundSystemInternal::MainThread::ChannelState& channel,
                            Symbol event, int32_t kind, const ChannelDialogWave& dialog);
// Ambience and stream channels. The ambience's copy goes with the message when it was posted (the
// audio thread takes its one count over); otherwise it stays with the caller. The stream's fields go
// as given (a 0 decode buffer size or length means the default).
inline constexpr uint64_t kPlayAmbiencePayloadSize = 144;
inline constexpr uint64_t kPlayStreamPayloadSize = 180;
bool PostPlayAmbience(SoundCommandPosting& posting, const SoundSystemInternal::MainThread::ChannelState& channel,
                      SoundSystemInternal::AudioThread::AmbienceDefinitionCopy* definition, Symbol key);
bool PostPlayStream(SoundCommandPosting& posting, const SoundSystemInternal::MainThread::ChannelState& channel,
                    const SoundStreamDescription& stream);
bool PostStopChannel(SoundCommandPosting& posting, int32_t id);
bool PostPauseChannel(SoundCommandPosting& posting, int32_t id, bool paused);
bool PostSetChannelLooped(SoundCommandPosting& posting, int32_t id, bool looped);
bool PostChannelEffectEnabled(SoundCommandPosting& posting, int32_t id, int32_t effect, bool enabled);
bool PostChannelParameter(SoundCommandPosting& posting, int32_t id, int32_t parameter, float value);
// The id of "ChangeChannelParameter", hashed once.
Symbol ChannelParameterMessage();
// "ChangeChannelParameter" under its id as ChannelParameterMessage gives it, posted, or written at `at`
// (room from SoundCommandPosting::Extend; answers where the next message goes). Inline, because the
// flush sends a few per changed channel.
inline constexpr uint64_t kChangeChannelParameterBytesSize = 12;
inline constexpr uint64_t kChannelParameterMessageSize = MessageBuffer::kHeaderSize + kChangeChannelParameterBytesSize;
struct ChangeChannelParameterBytes
{
    ChangeChannelParameterBytes(int32_t id, int32_t parameter, float value)
    {
        std::memcpy(bytes, &id, sizeof(id));
        std::memcpy(bytes + 4, &parameter, sizeof(parameter));
        std::memcpy(bytes + 8, &value, sizeof(value));
    }
    uint8_t bytes[kChangeChannelParameterBytesSize];
};
inline bool PostChannelParameter(SoundCommandPosting& posting, Symbol message, int32_t id, int32_t parameter,
                                 float value)
{
    const ChangeChannelParameterBytes payload(id, parameter, value);
    return posting.Post(message, payload.bytes, sizeof(payload.bytes));
}
inline uint8_t* PutChannelParameter(uint8_t* at, Symbol message, int32_t id, int32_t parameter, float value)
{
    const ChangeChannelParameterBytes payload(id, parameter, value);
    return MessageBuffer::PutMessage(at, message, payload.bytes, sizeof(payload.bytes));
}
bool PostChannelEventParameter(SoundCommandPosting& posting, int32_t id, Symbol name, float value);
bool PostChannel3dPosition(SoundCommandPosting& posting, int32_t id, const Vector3& position);
bool PostChannelBus(SoundCommandPosting& posting, int32_t id, Symbol bus);
// The definition's count goes with the message when it was posted (the audio thread releases it);
// otherwise it stays with the caller.
bool PostChannelSnapshot(SoundCommandPosting& posting, int32_t id,
                         SoundSystemInternal::AudioThread::SnapshotDefinition* definition, float intensity);
// A new copy of the named bus snapshot's values, counted once for the message that carries it;
// null when the name is empty or the snapshot does not load.
SoundSystemInternal::AudioThread::SnapshotDefinition* CopySnapshotValues(Symbol snapshot);
