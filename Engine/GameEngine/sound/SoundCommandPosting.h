#pragma once

// The frame's posting onto the command queue's write buffer. A message that does not fit is not
// dropped behind its sender's back: the post answers false, every later post of the frame answers
// false too (so that the frame's messages keep their order), and one console line tells of it.
// Senders keep what they meant to send (dirty bits, last values) and send it with a later frame.
// Every message the sound frame sends after the heartbeat and the bank changes goes through one
// posting: the channel flush and the listener, bus-parameter and user-control steps.

#include "core/text/Symbol.h"
#include "sound/MessageBuffer.h"

#include <cstdint>

class SoundCommandPosting
{
public:
    explicit SoundCommandPosting(MessageBuffer* commands) : mpCommands(commands) {}

    // Appends the message; false when it did not fit (or an earlier one of the frame did not).
    // Inline, so that a sender's fixed-size payload is copied as such: the frame posts a few
    // messages per changed channel.
    bool Post(Symbol id, const void* payload, uint64_t payloadSize)
    {
        if (!mbStopped && mpCommands != nullptr && mpCommands->Post(id, payload, payloadSize))
            return true;
        return Refuse();
    }
    bool IsStopped() const { return mbStopped; }
    // Room for a group of messages of known sizes (MessageBuffer::Extend), to be written whole; null
    // when the group does not fit, the posting going on: the caller then posts them one by one,
    // which stops it where they stop fitting.
    uint8_t* Extend(uint64_t bytes)
    {
        return !mbStopped && mpCommands != nullptr ? mpCommands->Extend(bytes) : nullptr;
    }

    // A group of messages that goes whole or not at all: Mark before the first, Rewind to the mark
    // when a later one did not fit (the posting stays stopped).
    uint64_t Mark() const;
    void Rewind(uint64_t mark);

private:
    // The post that did not fit: stops the posting (telling of it once); answers false.
    bool Refuse();

    MessageBuffer* mpCommands;
    bool mbStopped = false;
};
