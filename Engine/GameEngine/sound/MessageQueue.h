#pragma once

// Hands whole message buffers from one producer thread to one consumer thread without a lock on the
// hot path: the producer fills its write buffer and publishes it; the consumer takes the published
// buffer and handles its messages. Other threads post into an optional shared buffer under a lock,
// which the next flush moves to the front of the following buffer. Buffers never grow and nothing
// is allocated after construction.

#include "sound/MessageBuffer.h"
#include "sound/MessageHandlerTable.h"

#include "os/CriticalSection.h"

#include <atomic>
#include <cstdint>

class SyncEvent;

class MessageQueue
{
public:
    MessageQueue(uint64_t capacity, bool withSharedBuffer);
    ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // Producer side.
    MessageBuffer* GetWriteBuffer() { return mpWrite; }
    // Publishes the write buffer when the consumer took the previous one (false, nothing moved,
    // otherwise), then moves the side producers' messages into the new write buffer.
    bool Flush();
    // Waits until the hand-over is free, flushes, signals the event (when given) and waits until the
    // consumer has taken the buffer (not until it has handled it).
    void FlushAndWait(SyncEvent* event);
    bool IsHandOverEmpty() const { return mPublished.load(std::memory_order_acquire) == nullptr; }
    bool IsWriteBufferEmpty() const { return mpWrite->mSize == 0; }

    // Side producers: the shared buffer under the lock (null without one; the lock is still taken).
    MessageBuffer* LockShared();
    void UnlockShared();

    // Consumer side: the published buffer, or null.
    MessageBuffer* TakePublished();
    // Takes the published buffer and calls each message's handler in order; stops at an id without
    // one (the rest of that buffer is dropped). The number of messages handled.
    uint32_t Dispatch(const MessageHandlerTable& table);
    // Handles the messages of a buffer already taken, as Dispatch does.
    static uint32_t DispatchBuffer(const MessageBuffer& buffer, const MessageHandlerTable& table);

private:
    MessageBuffer mBuffers[4];
    MessageBuffer* mpWrite;
    MessageBuffer* mpRead;
    MessageBuffer* mpHandOver;
    MessageBuffer* mpShared;
    std::atomic<MessageBuffer*> mPublished{nullptr};
    bool mbHasShared;
    CriticalSection mLock{CriticalSection::kDefaultSpinCount};
};

// The wait of the audio messages: one step per test of the awaited condition, counted by `attempt`
// from 0: a processor pause below 1000, a yield below 1010, a zero sleep below 1020, then 1 ms
// sleeps.
void MessageBackOff(uint32_t& attempt);
