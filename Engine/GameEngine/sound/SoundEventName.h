#pragma once

// The name of a sound event: its id and its display name as Symbols, with the kind of event it names
// (0, 1 or 2; SoundEventName<N> has kind N). Two names are the same event when their ids are equal.
// Only the two Symbols are stored; the kind comes from the type.

#include <cstdint>

#include "core/text/Symbol.h"
#include "meta/MetaClassDescription.h"

class SoundEventNameBase
{
public:
    explicit SoundEventNameBase(int32_t kind) : mKind(kind) {}

    // The id and the display name of another name; the kind stays.
    void TakeNames(const SoundEventNameBase& other)
    {
        mEventGuid = other.mEventGuid;
        mEventDisplayName = other.mEventDisplayName;
    }
    bool IsEmpty() const { return mEventGuid == Symbol() && mEventDisplayName == Symbol(); }

    Symbol mEventGuid;
    Symbol mEventDisplayName;
    int32_t mKind;
};

template <int N>
class SoundEventName : public SoundEventNameBase
{
public:
    SoundEventName() : SoundEventNameBase(N) {}
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<SoundEventNameBase>)
{
    return "SoundEventNameBase";
}

// "SoundEventName<N>", inside other names too.
template <int N>
struct MetaDetail::TypeNameAppender<SoundEventName<N>>
{
    static void Append(NameBuilder& name)
    {
        name.Append("SoundEventName<");
        name.AppendInt(N);
        name.Append(">");
    }
};

template <>
MetaClassDescription* GetMetaClassDescription<SoundEventNameBase>();
template <>
MetaClassDescription* GetMetaClassDescription<SoundEventName<0>>();
template <>
MetaClassDescription* GetMetaClassDescription<SoundEventName<1>>();
template <>
MetaClassDescription* GetMetaClassDescription<SoundEventName<2>>();
