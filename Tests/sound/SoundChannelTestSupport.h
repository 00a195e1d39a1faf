#pragma once

// Fixtures of the channel tests: a playing controller, a playback of a loaded sound, and the
// messages of a command buffer decoded in order.

#include "sound/MessageBuffer.h"
#include "sound/SoundChannelPlayback.h"
#include "sound/SoundChannelState.h"
#include "sound/SoundData.h"

#include "playback/PlaybackController.h"
#include "resources/Handle.h"
#include "resources/HandleObjectInfo.h"

#include <cstring>
#include <string>
#include <vector>

namespace channeltest
{

struct DecodedMessage
{
    Symbol id;
    std::vector<uint8_t> payload;

    template <class T>
    T At(size_t offset) const
    {
        T value{};
        std::memcpy(&value, payload.data() + offset, sizeof(value));
        return value;
    }
};

inline std::vector<DecodedMessage> Decode(const MessageBuffer& buffer)
{
    std::vector<DecodedMessage> messages;
    Symbol id;
    const uint8_t* cursor = nullptr;
    while (buffer.Next(id, cursor))
    {
        uint64_t size = 0;
        std::memcpy(&size, cursor - 8, sizeof(size));
        messages.push_back({id, std::vector<uint8_t>(cursor, cursor + size)});
    }
    return messages;
}

// The message names in order, with "ChangeChannelParameter" followed by its parameter number.
inline std::vector<std::string> Names(const std::vector<DecodedMessage>& messages)
{
    const char* known[] = {"Heartbeat",
                           "PlaySoundData",
                           "PlaySoundEventData",
                           "StopChannel",
                           "PauseChannel",
                           "SetChannelLooped",
                           "ChangeChannelBus",
                           "ChangeChannelSnapshot",
                           "ChangeChannelEffectEnabled",
                           "ChangeChannel3dPostion",
                           "ChangeChannelEventParameter",
                           "UpdateListener",
                           "ChangeBusParameter",
                           "AdjustUserControlVolume",
                           "OverrideMuteUserControlBus",
                           "Filler"};
    std::vector<std::string> names;
    for (const DecodedMessage& message : messages)
    {
        if (message.id == Symbol("ChangeChannelParameter"))
        {
            names.push_back("param " + std::to_string(message.At<int32_t>(4)));
            continue;
        }
        std::string name = "?";
        for (const char* text : known)
            if (message.id == Symbol(text))
                name = text;
        names.push_back(name);
    }
    return names;
}

struct BufferStorage
{
    explicit BufferStorage(uint64_t capacity) : bytes(capacity)
    {
        buffer.mpData = bytes.data();
        buffer.mCapacity = capacity;
    }
    std::vector<uint8_t> bytes;
    MessageBuffer buffer;
};

// A loaded sound resource and a playing controller, owned for one test.
class PlayingSound
{
public:
    explicit PlayingSound(const char* name = "channel_test_tone.wav")
    {
        mhSound = Handle<SoundData>::HandleFromName(Symbol(name));
        mhSound.GetHandleObjectInfo()->SetObject(&mSound);
        mpController = PlaybackController::New();
        mpController->mFlags.Set(PlaybackController::eController_Playing);
        mpPlayback = new ChannelPlayback;
        mpPlayback->mReference = SoundReference::FromHandle(mhSound);
        mpPlayback->mpController = mpController;
    }
    ~PlayingSound()
    {
        mpPlayback = nullptr;
        mpController = nullptr;
        PlaybackController::FlushDeleted();
        HandleObjectInfo* record = mhSound.GetHandleObjectInfo();
        record->AddFlags(HandleObjectInfo::eFlag_ClearedRun);
        record->SetObject(nullptr);
    }
    PlayingSound(const PlayingSound&) = delete;
    PlayingSound& operator=(const PlayingSound&) = delete;

    SoundData mSound;
    Handle<SoundData> mhSound;
    Ptr<PlaybackController> mpController;
    Ptr<ChannelPlayback> mpPlayback;
};

} // namespace channeltest
