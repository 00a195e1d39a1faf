#pragma once

// STAND-IN for an environment light's shadow state, until shadows land: as much as the light volume
// tests read, its two lists of 64-bit ids kept in ascending order. Its owner adds the cache slot and
// shadow texture and keeps these names.

#include <cstdint>
#include <vector>

class EnvLightShadowState
{
public:
    // Binary searches of the first and second id lists.
    bool HasFirstId(uint64_t id) const;
    bool HasSecondId(uint64_t id) const;

    std::vector<uint64_t> mFirstIds;  // ascending
    std::vector<uint64_t> mSecondIds; // ascending
};
