#pragma once

// DArray<T>: the light growable array used inside records. No base class, no virtual operations,
// plain elements only (no constructor or destructor ever runs): ints, bools, raw pointers and
// plain records. Appending grows the capacity by the capacity (by 8 when empty).
//
// This header also holds the storage helpers shared by the engine's arrays: every array block
// comes from the general heap (heap -1) with the element type's alignment.

#include "containers/ArrayCapacity.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// A block of `count` elements of `elementSize` bytes, or null when count < 1, when the block would
// not fit a single heap block, or when the heap is exhausted.
void* AllocateArrayStorage(int64_t count, size_t elementSize, size_t alignment);
// Gives a block of plain elements room for `count` elements: allocates it when there is none,
// resizes it (keeping its alignment and the leading bytes that fit; it may move, often it does not
// need to copy) or frees it when count < 1. False when memory cannot be had; pStorage is then
// untouched.
bool ResizePlainArrayStorage(void*& pStorage, int64_t count, size_t elementSize, size_t alignment);
// Accepts null.
void FreeArrayStorage(void* pStorage);

template <class T>
class DArray
{
    static_assert(std::is_trivially_copyable_v<T>, "DArray holds plain values only");
    static constexpr ArrayGrowth kGrowth{8, 0};

public:
    DArray() = default;
    DArray(const DArray& other) { *this = other; }
    ~DArray() { FreeArrayStorage(mpStorage); }

    // Copies the size, keeps the larger capacity, and reallocates only when its own block is too
    // small. When that block cannot be had the array is left empty with no storage.
    DArray& operator=(const DArray& other)
    {
        if (this == &other)
            return *this;
        mSize = 0;
        if (mpStorage && mCapacity < other.mCapacity)
        {
            FreeArrayStorage(mpStorage);
            mpStorage = nullptr;
        }
        if (mCapacity < other.mCapacity)
            mCapacity = other.mCapacity;
        if (mCapacity > 0 && !mpStorage)
        {
            mpStorage = static_cast<T*>(AllocateArrayStorage(mCapacity, sizeof(T), alignof(T)));
            if (!mpStorage)
            {
                mCapacity = 0;
                return *this;
            }
        }
        mSize = other.mSize;
        if (mSize > 0)
            std::memcpy(static_cast<void*>(mpStorage), other.mpStorage, sizeof(T) * static_cast<size_t>(mSize));
        return *this;
    }

    // Moves the elements into a block of mCapacity + delta slots (a negative delta drops the
    // tail). False when the block cannot be had; the array is then unchanged.
    bool AddCapacity(int32_t delta)
    {
        if (delta == 0)
            return true;
        const int64_t newCapacity = ArrayCapacityAfter(mCapacity, delta);
        if (newCapacity < 0)
            return false;
        void* block = mpStorage;
        if (!ResizePlainArrayStorage(block, newCapacity, sizeof(T), alignof(T)))
            return false;
        const int32_t kept = mSize < newCapacity ? mSize : static_cast<int32_t>(newCapacity);
        mpStorage = static_cast<T*>(block);
        mSize = kept;
        mCapacity = static_cast<int32_t>(newCapacity);
        return true;
    }

    // Appends a copy; false (array unchanged) when the growth fails.
    bool Push(const T& value)
    {
        if (mSize == mCapacity)
        {
            const T copy = value; // value may live in the block that growth replaces
            if (!AddCapacity(ArrayGrowthStep(mCapacity, kGrowth)))
                return false;
            mpStorage[mSize++] = copy;
            return true;
        }
        mpStorage[mSize++] = value;
        return true;
    }

    int32_t GetSize() const { return mSize; }
    T& operator[](int32_t index) { return mpStorage[index]; }
    const T& operator[](int32_t index) const { return mpStorage[index]; }

    int32_t mSize = 0;
    int32_t mCapacity = 0;
    T* mpStorage = nullptr;
};
