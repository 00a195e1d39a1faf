#pragma once

// DCArray<T>: the engine's growable array of values, strings, handles, counted pointers and
// records. It is a ContainerInterface, so reflection and scripts can read, add, set and remove its
// elements by index without knowing T.
//
// Growth: appending a default element (AddDefault, AddElement) grows the capacity by
// max(capacity, 4), so 4, 8, 16...; appending a copy (Push) by max(capacity, 10). Clearing,
// truncating and removing never free the block, so arrays refilled every frame stop allocating
// after their first fill. Plain element types are copied as blocks and cleared by resetting the
// size; other types pay their constructors, assignments and destructors.
//
// A growth that cannot get its block leaves the array exactly as it was: the appending operations
// then answer null (or do nothing) and never write an element.
//
// Element access (operator[]) is a single indexed load with no bounds check. The virtual
// operations, which callers reach with indexes from data and scripts, refuse indexes they cannot
// use: GetElement answers null outside the array, and the changing ones change nothing.

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "containers/ArrayCapacity.h"
#include "containers/ContainerInterface.h"
#include "containers/DArray.h"
#include "core/text/String.h"
#include "meta/MetaClassDescription.h"

// Element traits are variable templates rather than class members, so that a type may hold an array
// of itself (the element is complete only when the array's functions are instantiated).
template <class T>
inline constexpr bool kDCArrayPlain = std::is_trivially_copyable_v<T>;
// Element types whose objects may change address as plain bytes: no member points into the object
// itself, and once its bytes are elsewhere the old place needs no destructor. A growth then copies
// the elements as one block instead of moving and destroying each (a String holds its text inline
// or through the pointer to a heap block that the copy takes along).
template <class T>
inline constexpr bool kDCArrayRelocatable = kDCArrayPlain<T> || std::is_same_v<T, String>;
// Small plain values travel to the growth step by value, keeping the caller's value in registers.
template <class T>
inline constexpr bool kDCArrayGrowByValue = kDCArrayPlain<T> && sizeof(T) <= 2 * sizeof(void*);
// Element types that own what they hold exclusively (a copy would have two owners) set this to false
// beside their definition: their arrays then move instead of copying, and the generic operations
// that would copy a value (SetElement, AddElement with a value) refuse it. A trait rather than a
// test of T's copy constructor, so that an array of an incomplete type can still be declared.
template <class T>
inline constexpr bool kDCArrayCopyable = true;

template <class T>
class DCArray : public ContainerInterface
{
    static constexpr ArrayGrowth kDefaultGrowth{4, 4};
    static constexpr ArrayGrowth kCopyGrowth{10, 10};

public:
    DCArray() = default;

    // The copy holds copies of the elements and exactly the source's capacity; it has no
    // modification callbacks and is not script-locked.
    DCArray(const DCArray& other) requires kDCArrayCopyable<T> : ContainerInterface() { *this = other; }

    // Arrays of exclusively owning elements move: the new array takes the block, the source is left
    // empty with no storage. (Arrays of copyable elements copy, as they always have.)
    DCArray(DCArray&& other) noexcept requires(!kDCArrayCopyable<T>) : ContainerInterface() { TakeStorage(other); }
    DCArray& operator=(DCArray&& other) noexcept requires(!kDCArrayCopyable<T>)
    {
        if (this != &other)
        {
            Truncate(0);
            FreeArrayStorage(mpStorage);
            mpStorage = nullptr;
            mCapacity = 0;
            TakeStorage(other);
        }
        return *this;
    }

    ~DCArray() override
    {
        Truncate(0);
        FreeArrayStorage(mpStorage);
    }

    // Replaces the elements by copies of the source's. The block is kept when it is at least as
    // large as the source's; otherwise a block of the source's capacity replaces it. When that
    // block cannot be had the array is left empty with no storage. Callbacks do not run.
    DCArray& operator=(const DCArray& other) requires kDCArrayCopyable<T>
    {
        if (this == &other)
            return *this;
        Truncate(0);
        if (mpStorage && mCapacity < other.mCapacity)
        {
            FreeArrayStorage(mpStorage);
            mpStorage = nullptr;
        }
        if (mCapacity < other.mCapacity)
            mCapacity = other.mCapacity;
        if (mCapacity <= 0)
            return *this;
        if (!mpStorage)
        {
            mpStorage = static_cast<T*>(AllocateArrayStorage(mCapacity, sizeof(T), alignof(T)));
            if (!mpStorage)
            {
                mCapacity = 0;
                return *this;
            }
        }
        const int32_t count = other.mSize;
        if constexpr (kDCArrayPlain<T>)
        {
            if (count > 0)
                std::memcpy(static_cast<void*>(mpStorage), other.mpStorage, sizeof(T) * static_cast<size_t>(count));
        }
        else
        {
            for (int32_t i = 0; i < count; ++i)
                ConstructAt(mpStorage + i, other.mpStorage[i]);
        }
        mSize = count;
        return *this;
    }

    // Moves the elements into a new block of mCapacity + delta slots. A negative delta shrinks the
    // array and destroys its tail; a capacity of 0 or less frees the block. False when the block
    // cannot be had: the array, its block and its elements are then unchanged.
    bool AddCapacity(int32_t delta)
    {
        if (delta == 0)
            return true;
        const int64_t newCapacity = ArrayCapacityAfter(mCapacity, delta);
        if (newCapacity < 0)
            return false;
        const int32_t kept = mSize < newCapacity ? mSize : static_cast<int32_t>(newCapacity);
        T* block = nullptr;
        if constexpr (kDCArrayPlain<T>)
        {
            // Plain elements need no per-element work: the heap resizes the block, often in place.
            void* resized = mpStorage;
            if (!ResizePlainArrayStorage(resized, newCapacity, sizeof(T), alignof(T)))
                return false;
            block = static_cast<T*>(resized);
        }
        else
        {
            if (newCapacity > 0)
            {
                block = static_cast<T*>(AllocateArrayStorage(newCapacity, sizeof(T), alignof(T)));
                if (!block)
                    return false;
            }
            // Each element is moved and its emptied source destroyed at once, so the destructor
            // sees the state the move left (for a String: inline, nothing to free) and costs
            // nothing; relocatable elements are copied as one block and their old places simply
            // freed. Elements past the new capacity are then destroyed in increasing order.
            T* const from = mpStorage;
            const int32_t size = mSize;
            if constexpr (kDCArrayRelocatable<T>)
            {
                if (kept > 0)
                    std::memcpy(static_cast<void*>(block), static_cast<const void*>(from),
                                sizeof(T) * static_cast<size_t>(kept));
            }
            else
            {
                for (int32_t i = 0; i < kept; ++i)
                {
                    ConstructAt(block + i, std::move(from[i]));
                    from[i].~T();
                }
            }
            for (int32_t i = kept; i < size; ++i)
                from[i].~T();
            FreeArrayStorage(from);
        }
        mpStorage = block;
        mSize = kept;
        mCapacity = static_cast<int32_t>(newCapacity);
        return true;
    }

    // Appends a default element; null (nothing appended) when the growth fails.
    T* AddDefault()
    {
        const int32_t size = mSize;
        if (size == mCapacity) [[unlikely]]
        {
            if (!GrowBy(ArrayGrowthStep(mCapacity, kDefaultGrowth)))
                return nullptr;
        }
        T* element = ConstructAt(mpStorage + size);
        mSize = size + 1;
        return element;
    }

    // Appends a copy of value (which may be an element of this array); null (nothing appended)
    // when the growth fails.
    T* Push(const T& value)
    {
        const int32_t size = mSize;
        if (size == mCapacity) [[unlikely]]
        {
            if constexpr (kDCArrayGrowByValue<T>)
                return PushGrowing(T(value)); // a copy: the growth may free the source
            else
                return PushGrowing(value);
        }
        // The size is read once and written after the element: an int element may alias mSize as
        // far as the compiler knows, and re-reading it after the store would chain every append
        // through memory.
        T* element = ConstructAt(mpStorage + size, value);
        mSize = size + 1;
        return element;
    }

    // Destroys the elements [index, mSize) in increasing order; the block stays.
    void Truncate(int32_t index)
    {
        if (index < 0)
            index = 0;
        if (index >= mSize)
            return;
        if constexpr (!std::is_trivially_destructible_v<T>)
        {
            T* const elements = mpStorage;
            const int32_t size = mSize;
            for (int32_t i = index; i < size; ++i)
                elements[i].~T();
        }
        mSize = index;
    }

    // Destroys the last element; nothing on an empty array.
    void RemoveLast()
    {
        if (mSize <= 0)
            return;
        --mSize;
        mpStorage[mSize].~T();
    }

    T& operator[](int32_t index) { return mpStorage[index]; }
    const T& operator[](int32_t index) const { return mpStorage[index]; }

    // --- ContainerInterface -------------------------------------------------------------------
    // Counted pointers Ptr<X> all report the description of Ptr<PtrBase>.
    MetaClassDescription* GetContainerDataClassDescription() const override
    {
        return MetaDetail::ElementDescriptionOf<T>::Get();
    }
    int32_t GetSize() const override { return mSize; }
    String GetElementName(int32_t index) const override { return GetIndexElementName(index); }
    void* GetElement(int32_t index) override
    {
        return index >= 0 && index < mSize ? static_cast<void*>(mpStorage + index) : nullptr;
    }

    // Grows the array to `count` elements by default-constructing the new ones, or shrinks it by
    // destroying the surplus; the capacity grows to `count` when it is smaller. False, with the
    // array unchanged, for a negative count or when the block cannot be had.
    bool Resize(int32_t count) override
    {
        if (count < 0)
            return false;
        if (count > mCapacity && !AddCapacity(count - mCapacity))
            return false;
        if (count <= mSize)
        {
            Truncate(count);
            return true;
        }
        for (int32_t i = mSize; i < count; ++i)
            ConstructAt(mpStorage + i);
        mSize = count;
        return true;
    }

    // Destroys every element, keeps the block, and runs no callback of its own.
    void ClearElements() override { Truncate(0); }

    // Removes one element, closing the gap in order. An index outside the array changes nothing:
    // removing the last element instead would lose one nobody asked to remove.
    void RemoveElement(int32_t index) override
    {
        if (index < 0 || index >= mSize)
            return;
        for (int32_t i = index; i < mSize - 1; ++i)
            mpStorage[i] = std::move(mpStorage[i + 1]);
        --mSize;
        mpStorage[mSize].~T();
    }

    // Inserts at index (0 to mSize), shifting the tail up; a null value inserts a default element.
    // The key and the value description are not used: the value is a T. An index outside
    // [0, mSize], a failed growth, or a value for an element type that cannot be copied, changes
    // nothing.
    void AddElement(int32_t index, const void* pKey, const void* pValue,
                    MetaClassDescription* pValueDescription) override
    {
        if (index < 0 || index > mSize)
            return;
        if constexpr (!kDCArrayCopyable<T>)
        {
            if (pValue)
                return;
        }
        const int32_t source = IndexOfElement(pValue);
        if (!AddDefault())
            return;
        for (int32_t i = mSize - 1; i > index; --i)
            mpStorage[i] = std::move(mpStorage[i - 1]);
        // A value taken from this array has moved with the growth and the shift.
        if (source >= 0)
            pValue = mpStorage + (source >= index ? source + 1 : source);
        SetElement(index, pKey, pValue, pValueDescription);
    }

    // Element index = *pValue, or a default value when pValue is null. Indexes outside the array
    // change nothing, and so does a value for an element type that cannot be copied.
    void SetElement(int32_t index, const void*, const void* pValue, MetaClassDescription*) override
    {
        if (index < 0 || index >= mSize)
            return;
        if constexpr (kDCArrayCopyable<T>)
        {
            if (pValue)
            {
                mpStorage[index] = *static_cast<const T*>(pValue);
                return;
            }
        }
        else if (pValue)
        {
            return;
        }
        mpStorage[index] = T();
    }

    MetaClassDescription* GetMetaClassDescription() const override { return ::GetMetaClassDescription<DCArray<T>>(); }

    int32_t mSize = 0;
    int32_t mCapacity = 0;
    T* mpStorage = nullptr;

private:
    void TakeStorage(DCArray& other)
    {
        mpStorage = other.mpStorage;
        mSize = other.mSize;
        mCapacity = other.mCapacity;
        other.mpStorage = nullptr;
        other.mSize = 0;
        other.mCapacity = 0;
    }

    // Placement construction into a slot that is never null (spares the null test that
    // -fcheck-new adds to every placement new).
    template <class... Args>
    static T* ConstructAt(T* slot, Args&&... args)
    {
        if (!slot)
            __builtin_unreachable();
        return ::new (static_cast<void*>(slot)) T(std::forward<Args>(args)...);
    }

    // The growth step of the appending operations, kept out of their inlined fast path.
    [[gnu::noinline]] bool GrowBy(int32_t delta) { return AddCapacity(delta); }

    // Index of the element that p addresses, or -1 when p is not inside this array.
    int32_t IndexOfElement(const void* p) const
    {
        const T* element = static_cast<const T*>(p);
        if (!element || !mpStorage || element < mpStorage || element >= mpStorage + mSize)
            return -1;
        return static_cast<int32_t>(element - mpStorage);
    }

    // Plain values arrive as a copy, other values by reference (found again after the move when
    // they are elements of this array).
    template <class U = T>
    [[gnu::noinline]] T* PushGrowing(std::conditional_t<kDCArrayGrowByValue<U>, U, const U&> value)
    {
        const int32_t source = kDCArrayGrowByValue<U> ? -1 : IndexOfElement(&value);
        if (!AddCapacity(ArrayGrowthStep(mCapacity, kCopyGrowth)))
            return nullptr;
        const T& from = source >= 0 ? mpStorage[source] : value;
        T* element = ConstructAt(mpStorage + mSize, from);
        ++mSize;
        return element;
    }
};
