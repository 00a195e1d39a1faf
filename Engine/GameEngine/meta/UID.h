#pragma once

// Unique ids: UID::Generator hands out ids that are unique within one generator (1, 2, 3, ...;
// after 0x7fffffff it starts at 1 again, so ids may repeat after a wrap); UID::Owner is the base
// of records that carry one id (-1: none). Both are described types whose single members are
// serialised, so stored ids and the generator's position survive a save and load.

#include <cstdint>

#include "meta/MetaFwd.h"

namespace UID
{
constexpr int32_t kInvalidUniqueID = -1;
constexpr int32_t kWrapLimit = 0x7fffffff;

class Generator
{
public:
    Generator() = default;
    virtual ~Generator() = default;
    virtual MetaClassDescription* GetMetaClassDescription();
    virtual void* GetObjectPointer() { return this; }

    // The next id (the counter first returns to 1 when it has reached the wrap limit); the counter
    // advances only when `advance` is true.
    int32_t GetNextUniqueID(bool advance);
    // True for 1 <= id < the next id to be handed out.
    bool IsValidUniqueID(int32_t id) const { return id >= 1 && id < miNextUniqueID; }
    void ResetNextUniqueID() { miNextUniqueID = 1; }
    static int32_t InvalidUniqueID() { return kInvalidUniqueID; }

    int32_t miNextUniqueID = 1;
};

class Owner
{
public:
    Owner() = default;
    // Takes the next id from the generator, advancing it.
    explicit Owner(Generator& generator) : miUniqueID(generator.GetNextUniqueID(true)) {}
    virtual ~Owner() = default;
    virtual MetaClassDescription* GetMetaClassDescription();
    virtual void* GetObjectPointer() { return this; }

    int32_t miUniqueID = kInvalidUniqueID;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<Owner>)
{
    return "UID::Owner";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<Generator>)
{
    return "UID::Generator";
}
} // namespace UID

template <>
MetaClassDescription* GetMetaClassDescription<UID::Owner>();
template <>
MetaClassDescription* GetMetaClassDescription<UID::Generator>();
