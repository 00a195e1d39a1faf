#pragma once

// Flags: a set of named bits held in one 32-bit word (member "mFlags"). Members of this type that
// name their bits carry them as value records of the member (member flag 0x40000).

#include <cstdint>

class Flags
{
public:
    Flags() = default;
    explicit Flags(uint32_t flags) : mFlags(flags) {}

    bool Test(uint32_t bits) const { return (mFlags & bits) != 0; }
    void Set(uint32_t bits) { mFlags |= bits; }
    void Clear(uint32_t bits) { mFlags &= ~bits; }

    uint32_t mFlags = 0;
};
