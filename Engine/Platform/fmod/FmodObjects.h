#pragma once

// The stand-in's object table: every FMOD object is a record here, and the pointer the caller holds
// is only a number naming it. Numbers are never reused, so a released object's handle stays invalid
// instead of dangling. One recursive lock guards the table and every record; the output callback
// and the bank loader take it like the audio thread does.

#include "fmod/FmodTypes.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace fmodstandin
{

enum class ObjectKind
{
    LowLevelSystem,
    ChannelGroup,
    Dsp,
    StudioSystem,
    Bank,
    StudioBus,
    EventDescription,
    Sound,
    Channel,
    EventInstance,
    ParameterInstance,
};

struct Object
{
    explicit Object(ObjectKind k) : kind(k) {}
    virtual ~Object() = default;
    ObjectKind kind;
    uint64_t chargedBytes = 0;
};

std::recursive_mutex& ObjectLock();

// Adds the record, counting `bytes` against the memory pool; null when the pool has no room.
void* AddObject(std::unique_ptr<Object> object, uint64_t bytes);
// The record of a handle, or null when it is released or of another kind.
Object* FindObject(const void* handle, ObjectKind kind);
template <class T>
T* Find(const void* handle)
{
    return static_cast<T*>(FindObject(handle, T::kKind));
}
// The same for a caller that already holds ObjectLock() (a call's one lookup, without locking twice).
Object* FindObjectHeld(const void* handle, ObjectKind kind);
template <class T>
T* FindHeld(const void* handle)
{
    return static_cast<T*>(FindObjectHeld(handle, T::kKind));
}
// Drops the record and gives its bytes back to the pool.
void RemoveObject(const void* handle);

} // namespace fmodstandin
