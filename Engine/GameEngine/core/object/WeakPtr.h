#pragma once

// Weak pointers: a WeakPtr<T> learns when its target dies. Every object that weak pointers may
// designate derives from WeakPointerID; the first weak pointer to an object gives it a shared
// WeakPointerSlot (a pool block) holding the object and the number of weak pointers on the slot.
// When the object dies the slot forgets it, so every weak pointer reads null; the slot goes back to
// its pool once both the object and the last weak pointer are gone.
//
// Weak pointers are used on the main thread: the weak counts change without atomics, and debug
// builds assert that every change is made on the main thread.

#include <cstddef>
#include <cstdint>

#include "core/Assert.h"

class WeakPointerID;

struct WeakPointerSlot
{
    WeakPointerID* mpObj; // the target; null once the target is gone
    int32_t mWeakCount;   // how many weak pointers hold the slot

    // Blocks of the "WeakPointerSlot" pool; Allocate answers null when the pool is exhausted.
    static WeakPointerSlot* Allocate();
    static void Free(WeakPointerSlot* pSlot);

    // Drops one weak reference; the slot goes back to its pool when that was the last one and the
    // target is gone.
    static void Release(WeakPointerSlot* pSlot);
    // One more weak reference on a slot that has one already.
    static void AddRef(WeakPointerSlot* pSlot) noexcept
    {
        ENGINE_ASSERT(IsCountThread());
        ++pSlot->mWeakCount;
    }
    // Whether the calling thread may change weak counts (the main thread).
    static bool IsCountThread() noexcept;
};

static_assert(sizeof(WeakPointerSlot) == 16, "weak pointer slots are 16-byte pool blocks");

class WeakPointerID
{
public:
    WeakPointerID() noexcept = default;

    // A copy is a different object: weak pointers to the original do not see it, so it starts
    // without a slot, and assignment keeps each object's own slot.
    WeakPointerID(const WeakPointerID&) noexcept {}
    WeakPointerID& operator=(const WeakPointerID&) noexcept { return *this; }

    // Frees an unused slot, or clears the slot's target so that every weak pointer reads null.
    virtual ~WeakPointerID();

    // One more weak reference to this object: the existing slot's count rises by one, or a new slot
    // is taken with a count of 1. Null when no slot can be had.
    WeakPointerSlot* AcquireSlot();

    WeakPointerSlot* mpWeakPointerSlot = nullptr;
};

template <class T>
class WeakPtr
{
public:
    WeakPtr() noexcept = default;
    WeakPtr(std::nullptr_t) noexcept {}

    WeakPtr(T* pObject) : mpSlot(pObject ? Acquire(pObject) : nullptr) {}

    WeakPtr(const WeakPtr& other) noexcept : mpSlot(other.mpSlot)
    {
        if (mpSlot)
            WeakPointerSlot::AddRef(mpSlot);
    }

    WeakPtr(WeakPtr&& other) noexcept : mpSlot(other.mpSlot) { other.mpSlot = nullptr; }

    ~WeakPtr() { Reset(); }

    WeakPtr& operator=(T* pObject)
    {
        WeakPointerSlot* slot = pObject ? Acquire(pObject) : nullptr;
        WeakPointerSlot::Release(mpSlot);
        mpSlot = slot;
        return *this;
    }

    WeakPtr& operator=(const WeakPtr& other) noexcept
    {
        if (other.mpSlot)
            WeakPointerSlot::AddRef(other.mpSlot);
        WeakPointerSlot* old = mpSlot;
        mpSlot = other.mpSlot;
        WeakPointerSlot::Release(old);
        return *this;
    }

    WeakPtr& operator=(WeakPtr&& other) noexcept
    {
        if (this != &other)
        {
            WeakPointerSlot* old = mpSlot;
            mpSlot = other.mpSlot;
            other.mpSlot = nullptr;
            WeakPointerSlot::Release(old);
        }
        return *this;
    }

    WeakPtr& operator=(std::nullptr_t) noexcept
    {
        Reset();
        return *this;
    }

    // Clears this weak pointer and drops its reference on the slot.
    void Reset() noexcept
    {
        WeakPointerSlot* old = mpSlot;
        mpSlot = nullptr;
        WeakPointerSlot::Release(old);
    }

    // The target, or null when it is gone or there is none.
    T* Get() const noexcept { return mpSlot && mpSlot->mpObj ? static_cast<T*>(mpSlot->mpObj) : nullptr; }
    T* operator->() const noexcept { return Get(); }
    T& operator*() const noexcept { return *Get(); }
    explicit operator bool() const noexcept { return Get() != nullptr; }

    const WeakPointerSlot* GetSlot() const noexcept { return mpSlot; }

    template <class U>
    bool operator==(const WeakPtr<U>& other) const noexcept
    {
        return Get() == other.Get();
    }
    bool operator==(const T* pObject) const noexcept { return Get() == pObject; }

private:
    static WeakPointerSlot* Acquire(T* pObject) { return static_cast<WeakPointerID*>(pObject)->AcquireSlot(); }

    WeakPointerSlot* mpSlot = nullptr;
};
