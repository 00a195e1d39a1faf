#pragma once

// Ptr<T>: a pointer that tells its target's type whenever a holder takes or drops the target.
//
// The pointee type supplies the reference hook, a free function found by argument-dependent
// lookup:
//
//     void PtrModifyRefCount(T* object, int delta);
//
// What the hook does is the type's own decision: uncounted types (agents, scenes...) leave it
// empty, counted types keep a 32-bit count in the object and delete the object when an atomic add
// brings it to 0. There is deliberately no default hook: a type used through Ptr must say which
// kind it is, otherwise a counted type could silently pick up an empty hook and leak.
//
// Ptr<T> is as thread-safe as its type's hook; one holder is used by one thread at a time.

#include <cstddef>

template <class T>
class Ptr
{
public:
    Ptr() noexcept = default;
    Ptr(std::nullptr_t) noexcept {}

    Ptr(T* object) : mpData(object)
    {
        if (object)
            PtrModifyRefCount(object, 1);
    }

    Ptr(const Ptr& other) : Ptr(other.mpData) {}

    // A holder of a derived type converts like the raw pointers do.
    template <class U>
    Ptr(const Ptr<U>& other) : Ptr(static_cast<T*>(other.Get()))
    {
    }

    // Moving hands the reference over: the count does not change, so no hook runs.
    Ptr(Ptr&& other) noexcept : mpData(other.mpData) { other.mpData = nullptr; }

    ~Ptr() { Reset(); }

    // The new target gains its reference before the old one loses its own, so assigning a holder
    // to itself (or to another holder of the same object) never lets the count touch 0.
    Ptr& operator=(T* object)
    {
        if (object)
            PtrModifyRefCount(object, 1);
        T* old = mpData;
        mpData = object;
        if (old)
            PtrModifyRefCount(old, -1);
        return *this;
    }

    Ptr& operator=(const Ptr& other) { return *this = other.mpData; }

    template <class U>
    Ptr& operator=(const Ptr<U>& other)
    {
        return *this = static_cast<T*>(other.Get());
    }

    Ptr& operator=(Ptr&& other) noexcept
    {
        if (this != &other)
        {
            T* old = mpData;
            mpData = other.mpData;
            other.mpData = nullptr;
            if (old)
                PtrModifyRefCount(old, -1);
        }
        return *this;
    }

    Ptr& operator=(std::nullptr_t)
    {
        Reset();
        return *this;
    }

    // Clears the holder before the hook runs, so that a destructor triggered by the hook already
    // sees this holder empty.
    void Reset()
    {
        T* old = mpData;
        mpData = nullptr;
        if (old)
            PtrModifyRefCount(old, -1);
    }

    // Gives up the pointer without touching the count; the caller now owns that reference.
    T* Detach() noexcept
    {
        T* object = mpData;
        mpData = nullptr;
        return object;
    }

    T* Get() const noexcept { return mpData; }
    T* operator->() const noexcept { return mpData; }
    T& operator*() const noexcept { return *mpData; }
    operator T*() const noexcept { return mpData; }
    explicit operator bool() const noexcept { return mpData != nullptr; }

    // Pointer order, so that counted pointers can key the engine's ordered maps and sets.
    template <class U>
    bool operator<(const Ptr<U>& other) const noexcept
    {
        return mpData < other.Get();
    }

private:
    T* mpData = nullptr;
};

// Stand-in pointee under which every Ptr<X> is described generically (containers of counted
// pointers report the one description of Ptr<PtrBase>). It is never counted.
class PtrBase
{
};

inline void PtrModifyRefCount(PtrBase*, int) {}
