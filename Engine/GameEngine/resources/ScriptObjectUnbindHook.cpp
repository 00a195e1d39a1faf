#include "resources/ScriptObjectUnbindHook.h"

#include <atomic>

namespace {
std::atomic<ScriptObjectUnbindFn> gUnbind{nullptr};
} // namespace

void SetScriptObjectUnbindHook(ScriptObjectUnbindFn unbind)
{
    gUnbind.store(unbind, std::memory_order_release);
}

void RunScriptObjectUnbind(HandleObjectInfo* pRecord)
{
    const ScriptObjectUnbindFn unbind = gUnbind.load(std::memory_order_acquire);
    if (unbind != nullptr && pRecord != nullptr)
        unbind(pRecord);
}
