#pragma once

// Round trips over the audio messages: the asker posts a request whose payload starts with the
// address of a reply slot (a pointer-sized variable holding the address of the result), flushes and
// waits until the handler has written the result and cleared the slot.

#include "sound/MessageQueue.h"

#include <atomic>
#include <cstring>

using ReplySlot = std::atomic<void*>;

// Posts {slot address, fields} on the queue, flushes with the event and waits for the answer.
// The message is posted whatever room the buffer has: a round trip's queue is emptied by every
// post's flush.
template <class Result>
Result RoundTrip(MessageQueue& queue, SyncEvent* wake, Symbol id, const void* fields, uint64_t fieldsSize,
                 Result initial = Result())
{
    Result result = initial;
    ReplySlot slot{&result};
    uint8_t payload[8 + 64] = {};
    const ReplySlot* slotAddress = &slot;
    std::memcpy(payload, &slotAddress, sizeof(slotAddress));
    if (fieldsSize > 64)
        fieldsSize = 64;
    if (fieldsSize != 0)
        std::memcpy(payload + 8, fields, fieldsSize);
    queue.GetWriteBuffer()->Post(id, payload, 8 + fieldsSize);
    queue.FlushAndWait(wake);
    for (uint32_t attempt = 0; slot.load(std::memory_order_acquire) != nullptr;)
        MessageBackOff(attempt);
    return result;
}

// The handler's side: writes the result through the slot named by the payload's first 8 bytes, then
// clears the slot, which releases the asker.
template <class Result>
void WriteReply(const uint8_t* payload, const Result& value)
{
    ReplySlot* slot = nullptr;
    std::memcpy(&slot, payload, sizeof(slot));
    if (slot == nullptr)
        return;
    *static_cast<Result*>(slot->load(std::memory_order_acquire)) = value;
    slot->exchange(nullptr, std::memory_order_acq_rel);
}
