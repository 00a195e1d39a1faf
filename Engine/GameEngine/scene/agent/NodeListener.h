#pragma once

// The base of everything that follows a node (cameras, render objects, lights, particles...): the
// node tells its listeners, newest first, when its world transform becomes invalid and when its
// parent changes. A static listener declares that its node does not move on its own: while a node
// has one, unforced moves and re-parents of that node are refused.
//
// Main thread only; attaching and detaching allocate nothing (the list is intrusive).

#include <cstdint>

class Node;

class NodeListener
{
public:
    enum : uint32_t
    {
        eListenerFlag_Static = 0x1,
    };

    NodeListener() noexcept = default;
    // Unlinks the listener from its node (as Detach).
    virtual ~NodeListener();

    // A listener belongs to one node: a copy starts detached.
    NodeListener(const NodeListener&) noexcept {}
    NodeListener& operator=(const NodeListener&) noexcept { return *this; }

    // The node's world transform became invalid. `pSource` is the node above that asked to be
    // named to its descendants' listeners (bit 1 of its flags), or null.
    virtual void OnNodeInvalidated(Node* pSource);
    // The node was attached to or detached from a parent.
    virtual void OnNodeParentChanged();

    // Sets or clears the static flag, keeping the node's count of static listeners in step.
    void SetFlag(bool bStatic);
    void SetLocksNode(bool bLocks) { SetFlag(bLocks); }
    bool IsStatic() const { return (mListenerFlags & eListenerFlag_Static) != 0; }

    // Leaves the node it is on, if any, without a notification.
    void Detach();

    Node* GetNode() const { return mpNode; }

    Node* mpNode = nullptr;
    NodeListener* mpNextListener = nullptr;
    uint32_t mListenerFlags = 0;
};
