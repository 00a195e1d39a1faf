#pragma once

// STAND-IN for a render object's light-environment assignment, until the render objects that hold
// one land: it registers with the light manager under one light-environment group (0 to 5) and hears
// of every change of a light in that group.

#include <cstdint>

#include "core/object/ListNode.h"

class LightManager;

class LightEnvAssignment : public ListNode<LightEnvAssignment, 0>
{
public:
    LightEnvAssignment() = default;
    LightEnvAssignment(const LightEnvAssignment&) = delete;
    LightEnvAssignment& operator=(const LightEnvAssignment&) = delete;
    virtual ~LightEnvAssignment() { Clear(); }

    // A light of the group changed: what the object keeps of the environment is stale.
    virtual void OnLightChanged() { ++mLightChanges; }
    // Leaves the light manager. Safe to repeat.
    void Clear();

    LightManager* mpLightManager = nullptr;
    int32_t mGroupIndex = -1;
    int32_t mLightChanges = 0;
};
