#include "resources/AsyncLoadQueue.h"

#include <atomic>

namespace {
std::atomic<AsyncLoadQueue*> gQueue{nullptr};
} // namespace

AsyncLoadQueue* AsyncLoadQueue::Get()
{
    return gQueue.load(std::memory_order_acquire);
}

void AsyncLoadQueue::Install(AsyncLoadQueue* pQueue)
{
    gQueue.store(pQueue, std::memory_order_release);
}
