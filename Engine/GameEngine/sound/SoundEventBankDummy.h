#pragma once

// SoundEventBankDummy: an FMOD Studio bank file as a resource ("bank"). The audio thread loads the
// banks itself, through the file hooks; the resource only records where the file is and under which
// name, so it is "read" without opening anything and nothing of it is ever stored. Scenes and voice
// speakers list banks as FileName<SoundEventBankDummy>.

#include "address/ResourceConcreteLocation.h"
#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "resources/ResourceFileName.h"

class SoundEventBankDummy
{
public:
    SoundEventBankDummy() = default;
    SoundEventBankDummy(Ptr<ResourceConcreteLocation> location, const Symbol& name)
        : mpLocation(std::move(location)), mName(name)
    {
    }

    // The location that holds the bank file; the record keeps one reference on it.
    Ptr<ResourceConcreteLocation> mpLocation;
    Symbol mName;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<SoundEventBankDummy>)
{
    return "SoundEventBankDummy";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<FileName<SoundEventBankDummy>>)
{
    return "FileName<SoundEventBankDummy>";
}
// Extension "bank", never preloaded, no members; resource information finds the location and, when
// asked to read, makes the record without opening a stream.
template <>
MetaClassDescription* GetMetaClassDescription<SoundEventBankDummy>();
// One member: the base FileNameBase.
template <>
MetaClassDescription* GetMetaClassDescription<FileName<SoundEventBankDummy>>();

// Start-up: the bank file name's description in the master registration's order.
void ContributeSoundEventBankTypes();
