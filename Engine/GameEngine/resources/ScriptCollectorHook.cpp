#include "resources/ScriptCollectorHook.h"

#include <atomic>

namespace {
std::atomic<ScriptGarbageCollectFn> gCollect{nullptr};
} // namespace

void SetScriptGarbageCollectHook(ScriptGarbageCollectFn collect)
{
    gCollect.store(collect, std::memory_order_release);
}

void RunScriptGarbageCollect(int mode)
{
    const ScriptGarbageCollectFn collect = gCollect.load(std::memory_order_acquire);
    if (collect != nullptr)
        collect(mode);
}
