#pragma once

// The storage of a sound's decoded frames. The decoder writes every float before anything reads
// it, so growing the storage leaves new floats unset instead of clearing a sound's worth of them
// only for the decoder to overwrite them.

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace fmodstandin
{

// std::allocator, except that an element made without a value is default-initialised (left unset
// for a float) rather than value-initialised (zeroed).
template <class T>
struct UnsetOnGrowthAllocator
{
    using value_type = T;

    UnsetOnGrowthAllocator() = default;
    template <class U>
    UnsetOnGrowthAllocator(const UnsetOnGrowthAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t count) { return std::allocator<T>().allocate(count); }
    void deallocate(T* at, size_t count) noexcept { std::allocator<T>().deallocate(at, count); }

    template <class U>
    void construct(U* at) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Args>
    void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }

    friend bool operator==(const UnsetOnGrowthAllocator&, const UnsetOnGrowthAllocator&) { return true; }
};

// A sample's interleaved float frames, sized to the frames decoded.
using DecodedSamples = std::vector<float, UnsetOnGrowthAllocator<float>>;

} // namespace fmodstandin
