#pragma once

// Deferred calls that the engine frame makes once per frame, after the frame's other work and
// whether or not time advanced. A call queued while the queue drains runs in the same drain. The one
// queue of the process lives from before the engine starts until the process ends, across engine
// restarts. Main thread only.

#include "containers/DCArray.h"
#include "containers/NodeAllocator.h"

#include <cstdint>
#include <functional>
#include <map>

class PendingSystemMessages
{
public:
    using Call = std::function<void()>;

    // Queues the call and returns its id (1 upward, never reused in one process); 0 when the
    // queue cannot take it.
    int32_t Add(Call call);
    // Runs every queued call in queueing order, including calls queued meanwhile, then empties
    // the queue.
    void Update();
    int32_t GetQueuedCount() const { return mQueue.GetSize(); }

    static PendingSystemMessages& Get();

private:
    int32_t mNextId = 1;
    std::map<int32_t, Call, std::less<int32_t>, NodeAllocator<std::pair<const int32_t, Call>>> mCalls;
    DCArray<int32_t> mQueue;
};
