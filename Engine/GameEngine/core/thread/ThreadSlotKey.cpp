#include "core/thread/ThreadSlotKey.h"

namespace
{

int32_t gNextSlotIndex = 0;

bool ValidSlot(int32_t index)
{
    return index >= 0 && index < ThreadContext::kValueSlotCount;
}

} // namespace

ThreadSlotKey::ThreadSlotKey(ThreadSlotDestructor destructor) : mIndex(gNextSlotIndex++)
{
    SetThreadSlotDestructor(mIndex, destructor);
}

void* ThreadSlotKey::Get() const
{
    const ThreadContext* context = GetThreadContext();
    if (context == nullptr || !ValidSlot(mIndex))
        return nullptr;
    return reinterpret_cast<void*>(context->values[mIndex]);
}

void ThreadSlotKey::Set(void* value) const
{
    ThreadContext* context = GetThreadContext();
    if (context != nullptr && ValidSlot(mIndex))
        context->values[mIndex] = reinterpret_cast<uintptr_t>(value);
}
