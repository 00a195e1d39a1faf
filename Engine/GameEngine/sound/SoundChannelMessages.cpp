#include "sound/SoundChannelMessages.h"

#include "address/ResourceAddress.h"
#include "resources/Handle.h"
#include "sound/AudioSnapshotMix.h"
#include "sound/SoundBusSnapshot.h"
#include "sound/SoundChannelState.h"
#include "sound/SoundCommandPosting.h"
#include "sound/SoundStreamDescription.h"

#include <cstring>
#include <new>

using SoundSystemInternal::MainThread::ChannelState;

namespace
{
// A payload of up to N bytes, zeroed, written field by field at fixed offsets.
template <uint64_t N>
struct Payload
{
    uint8_t bytes[N] = {};
    template <class T>
    Payload& Put(uint32_t offset, const T& value)
    {
        static_assert(sizeof(T) <= N);
        std::memcpy(bytes + offset, &value, sizeof(value));
        return *this;
    }
    Payload& PutSymbol(uint32_t offset, Symbol value) { return Put(offset, value.GetCRC()); }
    Payload& PutFlag(uint32_t offset, bool value) { return Put(offset, static_cast<uint8_t>(value ? 1 : 0)); }
    bool PostTo(SoundCommandPosting& posting, const Symbol& id) { return posting.Post(id, bytes, N); }
};

// The message ids, made once.
const Symbol& IdChangeChannel3dPostion()
{
    static const Symbol id("ChangeChannel3dPostion");
    return id;
}
const Symbol& IdChangeChannelBus()
{
    static const Symbol id("ChangeChannelBus");
    return id;
}
const Symbol& IdChangeChannelEffectEnabled()
{
    static const Symbol id("ChangeChannelEffectEnabled");
    return id;
}
const Symbol& IdChangeChannelEventParameter()
{
    static const Symbol id("ChangeChannelEventParameter");
    return id;
}
const Symbol& IdChangeChannelParameter()
{
    static const Symbol id("ChangeChannelParameter");
    return id;
}
const Symbol& IdChangeChannelSnapshot()
{
    static const Symbol id("ChangeChannelSnapshot");
    return id;
}
const Symbol& IdPlayAmbience()
{
    static const Symbol id("PlayAmbience");
    return id;
}
const Symbol& IdPlayStream()
{
    static const Symbol id("PlayStream");
    return id;
}
const Symbol& IdPauseChannel()
{
    static const Symbol id("PauseChannel");
    return id;
}
const Symbol& IdPlaySoundData()
{
    static const Symbol id("PlaySoundData");
    return id;
}
const Symbol& IdPlaySoundEventData()
{
    static const Symbol id("PlaySoundEventData");
    return id;
}
const Symbol& IdSetChannelLooped()
{
    static const Symbol id("SetChannelLooped");
    return id;
}
const Symbol& IdStopChannel()
{
    static const Symbol id("StopChannel");
    return id;
}

void PutParameters(uint8_t* at, const ChannelState& channel)
{
    uint8_t record[ChannelState::kParameterRecordSize];
    channel.EncodeParameters(record);
    std::memcpy(at, record, sizeof(record));
}
} // namespace

bool PostPlaySoundData(SoundCommandPosting& posting, const ChannelState& channel, Symbol sound, Symbol location,
                       bool unloadWhenDone, bool stream)
{
    Payload<kPlaySoundDataPayloadSize> payload;
    payload.Put(0, channel.mId)
        .PutSymbol(8, sound)
        .PutSymbol(16, location)
        .PutFlag(24, unloadWhenDone)
        .PutFlag(25, stream);
    PutParameters(payload.bytes + 32, channel);
    return payload.PostTo(posting, IdPlaySoundData());
}

bool PostPlaySoundEventData(SoundCommandPosting& posting, const ChannelState& channel, Symbol event, int32_t kind,
                            const ChannelDialogWave& dialog)
{
    Payload<kPlaySoundEventDataPayloadSize> payload;
    payload.Put(0, channel.mId).PutSymbol(8, event).Put(136, kind);
    PutParameters(payload.bytes + 16, channel);
    if (kind == eChannelEvent_Dialog)
    {
        payload.PutSymbol(144, dialog.mSoundName).PutSymbol(152, dialog.mSoundLocation);
        payload.PutSymbol(160, dialog.mOwner).PutSymbol(168, dialog.mWave).Put(176, dialog.mLength);
    }
    return payload.PostTo(posting, IdPlaySoundEventData());
}

bool PostPlayAmbience(SoundCommandPosting& posting, const ChannelState& channel,
                      SoundSystemInternal::AudioThread::AmbienceDefinitionCopy* definition, Symbol key)
{
    Payload<kPlayAmbiencePayloadSize> payload;
    payload.Put(0, channel.mId).Put(128, definition).PutSymbol(136, key);
    PutParameters(payload.bytes + 8, channel);
    return payload.PostTo(posting, IdPlayAmbience());
}

bool PostPlayStream(SoundCommandPosting& posting, const ChannelState& channel, const SoundStreamDescription& stream)
{
    Payload<kPlayStreamPayloadSize> payload;
    payload.Put(0, channel.mId)
        .Put(128, stream.fill)
        .Put(136, stream.release)
        .Put(144, stream.fillContext)
        .Put(152, stream.releaseContext)
        .Put(160, stream.channelCount)
        .Put(164, stream.frequency)
        .Put(168, stream.decodeBufferSize)
        .Put(172, stream.length)
        .Put(176, stream.format);
    PutParameters(payload.bytes + 8, channel);
    return payload.PostTo(posting, IdPlayStream());
}

bool PostStopChannel(SoundCommandPosting& posting, int32_t id)
{
    return Payload<4>().Put(0, id).PostTo(posting, IdStopChannel());
}

bool PostPauseChannel(SoundCommandPosting& posting, int32_t id, bool paused)
{
    return Payload<8>().Put(0, id).PutFlag(4, paused).PostTo(posting, IdPauseChannel());
}

bool PostSetChannelLooped(SoundCommandPosting& posting, int32_t id, bool looped)
{
    return Payload<8>().Put(0, id).PutFlag(4, looped).PostTo(posting, IdSetChannelLooped());
}

bool PostChannelEffectEnabled(SoundCommandPosting& posting, int32_t id, int32_t effect, bool enabled)
{
    return Payload<12>().Put(0, id).Put(4, effect).PutFlag(8, enabled).PostTo(posting, IdChangeChannelEffectEnabled());
}

bool PostChannelParameter(SoundCommandPosting& posting, int32_t id, int32_t parameter, float value)
{
    return PostChannelParameter(posting, IdChangeChannelParameter(), id, parameter, value);
}

Symbol ChannelParameterMessage()
{
    return IdChangeChannelParameter();
}

bool PostChannelEventParameter(SoundCommandPosting& posting, int32_t id, Symbol name, float value)
{
    return Payload<24>().Put(0, id).PutSymbol(8, name).Put(16, value).PostTo(posting, IdChangeChannelEventParameter());
}

bool PostChannel3dPosition(SoundCommandPosting& posting, int32_t id, const Vector3& position)
{
    return Payload<16>()
        .Put(0, id)
        .Put(4, position.x)
        .Put(8, position.y)
        .Put(12, position.z)
        .PostTo(posting, IdChangeChannel3dPostion());
}

bool PostChannelBus(SoundCommandPosting& posting, int32_t id, Symbol bus)
{
    return Payload<16>().Put(0, id).PutSymbol(8, bus).PostTo(posting, IdChangeChannelBus());
}

bool PostChannelSnapshot(SoundCommandPosting& posting, int32_t id,
                         SoundSystemInternal::AudioThread::SnapshotDefinition* definition, float intensity)
{
    return Payload<24>().Put(0, id).Put(8, definition).Put(16, intensity).PostTo(posting, IdChangeChannelSnapshot());
}

SoundSystemInternal::AudioThread::SnapshotDefinition* CopySnapshotValues(Symbol snapshot)
{
    if (snapshot.GetCRC() == 0)
        return nullptr;
    const Handle<SoundBusSnapshot::Snapshot> handle{ResourceAddress(snapshot)};
    const SoundBusSnapshot::Snapshot* values = handle.GetObject();
    if (values == nullptr)
        return nullptr;
    auto* definition = new (std::nothrow) SoundSystemInternal::AudioThread::SnapshotDefinition;
    if (definition == nullptr)
        return nullptr;
    for (const auto& [bus, volume] : values->mBusVolumes)
        definition->mLevels[bus] = volume;
    definition->mFadeTime = values->mfFadeTime;
    PtrModifyRefCount(definition, 1);
    return definition;
}
