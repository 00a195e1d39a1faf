#include "sound/SoundUntakenPlayMessages.h"

#include "sound/AudioAmbienceChannel.h"
#include "sound/MessageQueue.h"
#include "sound/SoundChannelMessages.h"
#include "sound/SoundStreamDescription.h"

#include <cstring>

namespace
{
template <class T>
T UntakenField(const uint8_t* payload, size_t offset)
{
    T value;
    std::memcpy(&value, payload + offset, sizeof(T));
    return value;
}

void ReleaseUntakenIn(const MessageBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    static const Symbol kPlayStream("PlayStream");
    static const Symbol kPlayAmbience("PlayAmbience");
    Symbol id;
    for (const uint8_t* cursor = nullptr; buffer->Next(id, cursor);)
    {
        uint64_t size = 0;
        std::memcpy(&size, cursor - 8, sizeof(size));
        if (id == kPlayStream && size >= kPlayStreamPayloadSize)
        {
            if (const auto release = UntakenField<SoundStreamReleaseFunction>(cursor, 136))
                release(UntakenField<void*>(cursor, 152));
        }
        else if (id == kPlayAmbience && size >= kPlayAmbiencePayloadSize)
            SoundSystemInternal::AudioThread::PtrModifyRefCount(
                UntakenField<SoundSystemInternal::AudioThread::AmbienceDefinitionCopy*>(cursor, 128), -1);
    }
}
} // namespace

void ReleaseUntakenPlayMessages(MessageQueue& commands)
{
    // The handed-over batch was posted first.
    ReleaseUntakenIn(commands.TakePublished());
    ReleaseUntakenIn(commands.GetWriteBuffer());
    commands.GetWriteBuffer()->mSize = 0;
}
