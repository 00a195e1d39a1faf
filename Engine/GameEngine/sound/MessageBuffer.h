#pragma once

// One buffer of audio messages: records back to back from its start, without alignment, each
// {8-byte id (the Symbol of the message name), 8-byte payload size, payload}. A consumed buffer is
// reset to size 0; nothing in it is ever destroyed.

#include "core/text/Symbol.h"

#include <cstdint>
#include <cstring>

struct MessageBuffer
{
    static constexpr uint64_t kHeaderSize = 16;

    // Appends one message; false (the buffer unchanged) when it does not fit the capacity. Inline,
    // like Next: posting and walking are the transport's hot loop, and a call per message costs
    // more than the copy itself.
    bool Post(Symbol id, const void* payload, uint64_t payloadSize)
    {
        if (payloadSize > mCapacity || mSize + kHeaderSize + payloadSize > mCapacity)
            return false;
        PutMessage(mpData + mSize, id, payload, payloadSize);
        mSize += kHeaderSize + payloadSize;
        return true;
    }
    bool PostEmpty(Symbol id) { return Post(id, nullptr, 0); }

    // Room at the end for messages of `bytes` in all, headers included, which the caller then
    // writes whole with PutMessage (a group of known sizes checked once); null, the buffer
    // unchanged, when they do not fit.
    uint8_t* Extend(uint64_t bytes)
    {
        if (bytes > mCapacity || mSize + bytes > mCapacity)
            return nullptr;
        uint8_t* at = mpData + mSize;
        mSize += bytes;
        return at;
    }
    // Writes one message at `at`; answers where the next one goes.
    static uint8_t* PutMessage(uint8_t* at, Symbol id, const void* payload, uint64_t payloadSize)
    {
        const uint64_t header[2] = {id.GetCRC(), payloadSize};
        std::memcpy(at, header, kHeaderSize);
        if (payloadSize != 0)
            std::memcpy(at + kHeaderSize, payload, payloadSize);
        return at + kHeaderSize + payloadSize;
    }

    // Walks the messages: cursor starts null and is left on the payload of the message returned.
    // Ends (false) at the end of the bytes in use, and at a message whose header or payload would
    // reach past them.
    bool Next(Symbol& id, const uint8_t*& cursor) const
    {
        const uint8_t* start = mpData;
        if (cursor != nullptr)
        {
            uint64_t previousSize = 0;
            std::memcpy(&previousSize, cursor - 8, sizeof(previousSize));
            start = cursor + previousSize;
        }
        if (mpData == nullptr || start < mpData)
            return false;
        const uint64_t offset = static_cast<uint64_t>(start - mpData);
        if (offset >= mSize || mSize - offset < kHeaderSize)
            return false;
        uint64_t header[2];
        std::memcpy(header, start, kHeaderSize);
        if (header[1] > mSize - offset - kHeaderSize)
            return false;
        id = Symbol(header[0]);
        cursor = start + kHeaderSize;
        return true;
    }

    uint8_t* mpData = nullptr;
    uint64_t mCapacity = 0;
    uint64_t mSize = 0;
};
