#pragma once

// An animated value that can sit inside a mixer as a child value: it knows the mixer whose
// contribution holds it, so that a change deep in a tree of nested mixers marks every mixer above
// it dirty.

#include "animation/AnimationValueInterfaceBase.h"

class MixerHierarchyNode : public AnimationValueInterfaceBase
{
public:
    MixerHierarchyNode() = default;
    ~MixerHierarchyNode() override { mpParentNode = nullptr; }

    MixerHierarchyNode* AsHierarchyNode() override { return this; }

    // Sets the dirty bit on this node and on every node above it, up to the top.
    void MarkDirty();
    // Sets or clears the additive bit (after a pending Refresh); a change marks the parent dirty.
    void SetAdditive(bool additive);
    // Clears the silent bit when enabled, sets it when not; a change marks the parent dirty.
    void SetEnabled(bool enabled);

    MixerHierarchyNode* mpParentNode = nullptr;

private:
    void ChangeFlag(uint32_t bit, bool set);
};
