#pragma once

// Round trips over the audio messages: the asker posts a request whose payload starts with the
// address of a reply slot (a pointer-sized variable holding the address of the result), flushes and
// waits until the handler has written the result and cleared the slot.

#include "core/diag/EngineClock.h"
#include "core/thread/SyncEvent.h"
#include "sound/MessageQueue.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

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

// The reply of a bounded round trip lives on the heap: when the asker gives up, the audio thread may
// still write it, so it is then kept aside until its slot shows the audio thread is done with it.
template <class Result>
struct BoundedReply
{
    Result mValue{};
    ReplySlot mSlot{nullptr};
};

// The replies given up on, one list per result type (main thread only).
template <class Result>
std::vector<std::unique_ptr<BoundedReply<Result>>>& AbandonedBoundedReplies()
{
    static std::vector<std::unique_ptr<BoundedReply<Result>>> sReplies;
    return sReplies;
}

// As RoundTrip, but waits at most waitMilliseconds for the answer (posting again while the buffer
// is full). False when it gave up: result is then untouched and the question stays with the audio
// thread, whose late answer goes to the reply kept aside.
template <class Result>
bool BoundedRoundTrip(MessageQueue& queue, SyncEvent* wake, Symbol id, const void* fields, uint64_t fieldsSize,
                      double waitMilliseconds, Result& result)
{
    auto& abandoned = AbandonedBoundedReplies<Result>();
    std::erase_if(abandoned, [](const std::unique_ptr<BoundedReply<Result>>& reply) {
        return reply->mSlot.load(std::memory_order_acquire) == nullptr;
    });
    auto reply = std::make_unique<BoundedReply<Result>>();
    reply->mValue = result;
    reply->mSlot.store(&reply->mValue, std::memory_order_release);
    uint8_t payload[8 + 64] = {};
    const ReplySlot* slotAddress = &reply->mSlot;
    std::memcpy(payload, &slotAddress, sizeof(slotAddress));
    if (fieldsSize > 64)
        fieldsSize = 64;
    if (fieldsSize != 0)
        std::memcpy(payload + 8, fields, fieldsSize);
    const uint64_t start = GetPerformanceCounter();
    bool posted = false;
    for (uint32_t attempt = 0;;)
    {
        if (!posted)
            posted = queue.GetWriteBuffer()->Post(id, payload, 8 + fieldsSize);
        if (queue.Flush() && wake != nullptr)
            wake->Set();
        if (posted && reply->mSlot.load(std::memory_order_acquire) == nullptr)
        {
            result = reply->mValue;
            return true;
        }
        if (ElapsedSecondsSince(start) * 1000.0 >= waitMilliseconds)
        {
            // A question on its way belongs to the audio thread until it answers.
            if (posted)
                abandoned.push_back(std::move(reply));
            return false;
        }
        MessageBackOff(attempt);
    }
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
