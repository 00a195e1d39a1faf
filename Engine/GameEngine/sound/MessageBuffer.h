#pragma once

// One buffer of audio messages: records back to back from its start, without alignment, each
// {8-byte id (the Symbol of the message name), 8-byte payload size, payload}. A consumed buffer is
// reset to size 0; nothing in it is ever destroyed.

#include "core/text/Symbol.h"

#include <cstdint>

struct MessageBuffer
{
    static constexpr uint64_t kHeaderSize = 16;

    // Appends one message; false (the buffer unchanged) when it does not fit the capacity.
    bool Post(Symbol id, const void* payload, uint64_t payloadSize);
    bool PostEmpty(Symbol id) { return Post(id, nullptr, 0); }

    // Walks the messages: cursor starts null and is left on the payload of the message returned.
    // Ends (false) at the end of the bytes in use, and at a message whose header or payload would
    // reach past them.
    bool Next(Symbol& id, const uint8_t*& cursor) const;

    uint8_t* mpData = nullptr;
    uint64_t mCapacity = 0;
    uint64_t mSize = 0;
};
