#pragma once

#include "core/thread/ThreadContext.h"

#include <cstdint>

// A key to one value slot of every thread context. Keys are made during static initialisation only
// (each takes the next slot index without a lock) and register the slot's destructor, which runs with
// the value when a thread ends or its borrowed context is returned.
class ThreadSlotKey
{
public:
    explicit ThreadSlotKey(ThreadSlotDestructor destructor);
    ThreadSlotKey(const ThreadSlotKey&) = delete;
    ThreadSlotKey& operator=(const ThreadSlotKey&) = delete;

    // The calling thread's value, null without a context (or past the last slot).
    void* Get() const;
    // Does nothing without a context (or past the last slot).
    void Set(void* value) const;
    int32_t GetIndex() const { return mIndex; }

private:
    int32_t mIndex;
};
