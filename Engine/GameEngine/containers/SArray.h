#pragma once

// SArray<T, N>: exactly N elements of T held in place (no count, no base class). Records that hold
// fixed arrays use it so the array can be described and serialised like any other member.
// Elements start value-initialised (zero for plain types).

template <class T, int N>
class SArray
{
    static_assert(N > 0, "SArray holds at least one element");

public:
    static constexpr int kCount = N;

    T& operator[](int index) { return mData[index]; }
    const T& operator[](int index) const { return mData[index]; }

    T* begin() { return mData; }
    T* end() { return mData + N; }
    const T* begin() const { return mData; }
    const T* end() const { return mData + N; }

    T mData[N] = {};
};
