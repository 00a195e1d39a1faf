#pragma once

#include "core/jobs/JobHandleBase.h"

#include <atomic>
#include <cstdint>

using CompletionCallback = void (*)(void* userData);

struct CallbackTokenRecord;

// A plain queued callback.
struct CallbackRecord
{
    CallbackRecord* prev = nullptr;
    CallbackRecord* next = nullptr;
    CompletionCallback callback = nullptr;
    void* userData = nullptr;
    CallbackTokenRecord* token = nullptr; // the record itself for a token record, else null
    bool inQueue = false;                 // guarded by the queue's lock
};

// A callback that its poster can still reach through CallbackTokens.
struct CallbackTokenRecord : CallbackRecord
{
    JobHandleBase handle;
    int32_t references = 0; // queue side + holders; changed on the owner thread only
    // 0 pending, 1 delivered (in the queue), or the address of a waiting canceller's record.
    std::atomic<uint64_t> delivery{0};
    std::atomic<uint8_t> queued{0};
};

// A holder of a token record: copying takes a reference, destroying drops one. Used on the queue's
// owner thread only.
class CallbackToken
{
public:
    CallbackToken() = default;
    CallbackToken(const CallbackToken& other);
    CallbackToken& operator=(const CallbackToken& other);
    ~CallbackToken() { Reset(); }

    void Reset();
    bool HasRecord() const { return mRecord != nullptr; }
    CallbackTokenRecord* GetRecord() const { return mRecord; }
    // Takes one reference on record (null clears).
    void Set(CallbackTokenRecord* record);

private:
    CallbackTokenRecord* mRecord = nullptr;
};

// Two first-in-first-out queues of callbacks run after jobs finish: queue 0 is drained by the main
// thread, queue 1 by the render thread.
class CallbackQueues
{
public:
    static constexpr int32_t kQueueCount = 2;

    static bool Create();
    // Frees the records still queued without running them.
    static void Destroy();

    // Appends callback(userData) to the queue once every job of handle has finished: true when a
    // finishing thread will append it later, false when it was appended at once (or not posted
    // because queue is not 0 or 1, or memory ran out).
    bool PostOnCompletion(const JobHandleBase& handle, CompletionCallback callback, void* userData, int32_t queue);
    // The same with a token record; token receives a reference to it.
    bool PostOnCompletionWithToken(CallbackToken& token, const JobHandleBase& handle, CompletionCallback callback,
                                   void* userData, int32_t queue);
    // Runs every callback in the queue, oldest first, including those appended meanwhile.
    void Drain(int32_t queue);
    // Makes sure the token's callback has run when it returns: waits for delivery, takes it out of
    // the queue and runs it on the calling thread (nothing when a drain ran it already).
    void CancelToken(CallbackToken& token, int32_t queue);
    void CancelIfPending(CallbackToken& token, int32_t queue);

    int32_t GetCount(int32_t queue);
};

// The instance; null outside Create / Destroy.
CallbackQueues* GetCallbackQueues();
