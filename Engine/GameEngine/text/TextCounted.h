#pragma once

// The intrusive count of markup spans and inline boxes: held through Ptr, changed with atomic adds,
// and the object deletes itself through its virtual destructor when the count reaches zero.

#include <atomic>
#include <cstdint>

class TextCounted
{
public:
    TextCounted() = default;
    TextCounted(const TextCounted&) = delete;
    TextCounted& operator=(const TextCounted&) = delete;
    virtual ~TextCounted() = default;

    int32_t GetRefCount() const { return mRefCount.load(std::memory_order_acquire); }

private:
    friend void PtrModifyRefCount(TextCounted* object, int delta);
    std::atomic<int32_t> mRefCount{0};
};

inline void PtrModifyRefCount(TextCounted* object, int delta)
{
    if (object->mRefCount.fetch_add(delta, std::memory_order_acq_rel) + delta == 0)
        delete object;
}
