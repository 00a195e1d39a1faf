#pragma once

// The frame's posting onto the command queue's write buffer. A message that does not fit is not
// dropped behind its sender's back: the post answers false, every later post of the frame answers
// false too (so that the frame's messages keep their order), and one console line tells of it.
// Senders keep what they meant to send (dirty bits, last values) and send it with a later frame.

#include "core/text/Symbol.h"

#include <cstdint>

struct MessageBuffer;

class SoundCommandPosting
{
public:
    explicit SoundCommandPosting(MessageBuffer* commands) : mpCommands(commands) {}

    // Appends the message; false when it did not fit (or an earlier one of the frame did not).
    bool Post(Symbol id, const void* payload, uint64_t payloadSize);
    bool IsStopped() const { return mbStopped; }

private:
    MessageBuffer* mpCommands;
    bool mbStopped = false;
};
