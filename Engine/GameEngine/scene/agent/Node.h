#pragma once

// One place in a scene's transform hierarchy. A node keeps its transform relative to its parent and
// a cached world transform that is recomputed only when asked for: when the world transform may
// have changed, the node and its descendants are marked invalid and their listeners are told at
// once. Every agent owns one node; objects that follow an agent attach a NodeListener to it, and
// companion objects (movers, animation managers...) hang off it as owned objects (ObjOwner).
//
// Children form a doubly linked list headed by mpFirstChild (a new child goes to the front);
// listeners a singly linked list (a new listener goes to the front). While a node has static
// listeners, unforced changes of its transform or parent are refused, and unforced invalidations
// without a source node stop before it, so it keeps its cached world transform.
//
// Nodes live in the "Node" pool and are counted by Ptr<Node> (a skeleton joint's node lives in its
// joint record instead); main thread only, no locks.

#include <cstdint>

#include "core/math/Transform.h"
#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "meta/ObjOwner.h"
#include "scene/agent/NodeListener.h"

class Agent;

// Agents are not counted: a Ptr<Agent> keeps nothing alive.
inline void PtrModifyRefCount(Agent*, int) {}

class Node : public ObjOwner
{
public:
    enum : uint16_t
    {
        eFlag_GlobalValid = 0x1,      // mGlobalXform is up to date
        eFlag_NameSelfAsSource = 0x2, // invalidations below this node name it as their source
    };

    // A new node from the "Node" pool, held by the returned pointer only; null when the pool is
    // exhausted.
    static Ptr<Node> Create();

    // Adds `delta` to the count; at 0 the node is destroyed and its block goes back to the pool.
    void ModifyRefCount(int delta);

    void SetAgent(Agent* pAgent) { mpAgent = pAgent; }
    Agent* GetAgent() const { return mpAgent.Get(); }

    // --- World transform ---------------------------------------------------------------------------
    // Inline: loops over many nodes, such as picking, call it for each one.
    const Transform& GetGlobalTransform()
    {
        if (!IsGlobalValid())
            UpdateGlobalTransform();
        return mGlobalXform;
    }
    const Vector3& GetGlobalPosition() { return GetGlobalTransform().mTrans; }
    // Brings the parent chain up to date first; tells no listener.
    void UpdateGlobalTransform();
    // Marks this node and its descendants invalid and tells their listeners (see Node.cpp).
    void Invalidate(Node* pSource = nullptr, bool bForce = false);

    // Each computes the new local value, refuses when unforced and static, then invalidates.
    void SetWorldPosition(const Vector3& position, bool bForce = false);
    void SetWorldRotation(const Quaternion& rotation, bool bForce = false);
    void SetWorldTransform(const Transform& transform, bool bForce = false);
    // Turns the local +z axis toward a world point; refused while static.
    void LookAt(const Vector3& worldPosition);

    // --- Hierarchy ---------------------------------------------------------------------------------
    // Attaches under `pParent` (never null: detach instead). Refused when it is the current parent
    // or when unforced and static; a node asked to go under itself or its own descendant ends up
    // detached.
    void SetParent(Node* pParent, bool bKeepWorld, bool bForce = false);
    void AttachTo(Node* pParent, bool bKeepWorld, bool bForce) { SetParent(pParent, bKeepWorld, bForce); }
    // Without static tests or keeping the world transform.
    void SetParentDirect(Node* pParent);
    void Detach(bool bKeepWorld, bool bForce = false);
    void DetachFromParent(bool bKeepWorld, bool bForce = false) { Detach(bKeepWorld, bForce); }
    // Detaches every child keeping its world transform; with the flag, children of other agents
    // move up to this node's parent instead.
    void DetachChildren(bool bMoveToGrandparent);

    // Depth first from this node: itself, its first child's walk, then its next sibling's walk, so
    // a search started on a child also covers that child's later siblings.
    Node* FindNode(const Symbol& name);
    Node* FindByName(const Symbol& name) { return FindNode(name); }
    bool ContainsNode(const Node* pNode);
    bool IsInSubtree(const Node* pNode) { return ContainsNode(pNode); }

    // --- Listeners ---------------------------------------------------------------------------------
    void AddListener(NodeListener* pListener);
    void RemoveListener(NodeListener* pListener);
    void UnlinkListener(NodeListener* pListener) { RemoveListener(pListener); }

    bool IsStatic() const { return mStaticListenerCount > 0; }
    bool IsGlobalValid() const { return (mFlags & eFlag_GlobalValid) != 0; }

    Symbol mName;
    Ptr<Agent> mpAgent;
    Node* mpParent = nullptr;
    Node* mpFirstChild = nullptr;
    Node* mpPrevSibling = nullptr;
    Node* mpNextSibling = nullptr;
    NodeListener* mpFirstListener = nullptr;
    alignas(16) Transform mLocalXform;
    alignas(16) Transform mGlobalXform;
    int32_t mRefCount = 0;
    uint16_t mFlags = 0;
    uint16_t mStaticListenerCount = 0;

    // The pool's blocks are the only home of a node.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* pBlock);

private:
    friend class NodeListener;
    // A skeleton joint record embeds its node instead of taking one from the pool; it holds one
    // reference on it for its whole life, so no Ptr<Node> release can reach the pool's delete.
    friend class SklNodeData;

    Node() = default;
    ~Node() override;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    void LinkUnder(Node* pParent);
    void UnlinkFromParent();
    void NotifyParentChanged();
    void InvalidateChildren(Node* pSource, bool bForce);
    void DetachListenerFromList(NodeListener* pListener);
};

inline void PtrModifyRefCount(Node* pNode, int delta)
{
    pNode->ModifyRefCount(delta);
}

// False when `pNode` is met walking up from `pStart` through the parents (pStart included).
bool NodeIsNotAncestor(const Node* pStart, const Node* pNode);

constexpr const char* MetaTypeNameOf(MetaTypeTag<Node>)
{
    return "Node";
}
template <>
MetaClassDescription* GetMetaClassDescription<Node>();
