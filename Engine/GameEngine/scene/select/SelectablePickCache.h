#pragma once

// The screen pick's flat copy of the selectable list: one entry per listed selectable, in list
// order, with the scene of its agent and the world position of its agent's node, so that the pick's
// first test walks contiguous memory instead of following each selectable to its agent and node.
//
// The copy is rebuilt when the list changes (a selectable made, destroyed, relinked or attached to
// an agent) and otherwise refreshed only for the entries whose node was invalidated since: each
// listed selectable's node watch tells the copy when its node's world transform may have moved.
// Everything else (boxes, flags, visibility, cameras) is read from the selectables themselves.
//
// Main thread only.

#include <cstdint>

#include "core/math/Vector3.h"
#include "scene/agent/NodeListener.h"

class Scene;
class Selectable;

// Follows the node of a listed selectable's agent for the copy.
class SelectableNodeWatch : public NodeListener
{
public:
    SelectableNodeWatch() noexcept = default;
    // A copy follows nothing: it is on no node and has no entry.
    SelectableNodeWatch(const SelectableNodeWatch&) noexcept : NodeListener() {}
    SelectableNodeWatch& operator=(const SelectableNodeWatch&) = delete;

    void OnNodeInvalidated(Node* pSource) override;
    void OnNodeParentChanged() override;

    // The entry of the selectable in the copy, or -1.
    int32_t mSlot = -1;
};

struct SelectablePickEntry
{
    Selectable* selectable;
    // The agent's scene when the copy was made; null when the selectable had no agent, scene or
    // node then, so it cannot be a candidate.
    Scene* scene;
    Vector3 position;
    int32_t moved;
};

// Brings the copy up to date and hands it out. False when memory cannot be had: walk the list.
bool RefreshSelectablePickCache(const SelectablePickEntry*& entries, int32_t& count);
// The selectable list changed: the next refresh rebuilds the copy (an empty list frees it now).
void MarkSelectablePickCacheStale();
