#include "scene/agent/Node.h"

#include <cmath>
#include <new>

#include "core/Assert.h"
#include "core/memory/ObjectPool.h"

namespace
{
constexpr const char* kNodePoolTag = "Node";

// The depth-first walk of searches: the start node, its first child's walk, then its next
// sibling's walk. Written as a loop so that long sibling lists cost no stack.
template <class Match>
Node* WalkFrom(Node* pStart, Match match)
{
    const Node* top = pStart->mpParent;
    Node* node = pStart;
    while (node)
    {
        if (match(node))
            return node;
        if (node->mpFirstChild)
        {
            node = node->mpFirstChild;
            continue;
        }
        while (!node->mpNextSibling)
        {
            node = node->mpParent;
            if (node == top)
                return nullptr;
        }
        node = node->mpNextSibling;
    }
    return nullptr;
}
} // namespace

static_assert(ObjectFitsNamedPool<Node>(NamedPool::Node), "Node outgrew the blocks of its pool");

void* Node::operator new(size_t size) noexcept
{
    return ObjectPool::GetNamedPool(NamedPool::Node)->Allocate(size, kNodePoolTag);
}

void Node::operator delete(void* pBlock)
{
    if (pBlock)
        ObjectPool::GetNamedPool(NamedPool::Node)->Free(pBlock);
}

Ptr<Node> Node::Create()
{
    Node* node = new Node();
    return Ptr<Node>(node);
}

void Node::ModifyRefCount(int delta)
{
    mRefCount += delta;
    if (mRefCount == 0)
        delete this;
}

Node::~Node()
{
    // Even a static node leaves its parent: the parent must not keep a link to freed memory.
    if (mpParent)
    {
        UnlinkFromParent();
        Invalidate(nullptr, false);
        NotifyParentChanged();
    }
    // No listener put the dying node back under a parent.
    ENGINE_ASSERT(mpParent == nullptr);
    DetachChildren(false);
    for (NodeListener* listener = mpFirstListener; listener;)
    {
        NodeListener* next = listener->mpNextListener;
        if (listener->IsStatic())
            --mStaticListenerCount;
        listener->mpNode = nullptr;
        listener->mpNextListener = nullptr;
        listener = next;
    }
    mpFirstListener = nullptr;
    mpAgent = nullptr;
}

// --- World transform ---------------------------------------------------------------------------------

void Node::UpdateGlobalTransform()
{
    if (mpParent)
    {
        if (!mpParent->IsGlobalValid())
            mpParent->UpdateGlobalTransform();
        mGlobalXform = Transform::Multiply(mpParent->mGlobalXform, mLocalXform);
    }
    else
    {
        mGlobalXform = mLocalXform;
    }
    mFlags |= eFlag_GlobalValid;
}

void Node::Invalidate(Node* pSource, bool bForce)
{
    // An invalid node has invalid descendants already (or static ones that keep their cache).
    if (!IsGlobalValid())
        return;
    mFlags &= static_cast<uint16_t>(~eFlag_GlobalValid);
    for (NodeListener* listener = mpFirstListener; listener;)
    {
        NodeListener* next = listener->mpNextListener;
        listener->OnNodeInvalidated(pSource);
        listener = next;
    }
    InvalidateChildren((mFlags & eFlag_NameSelfAsSource) ? this : pSource, bForce);
}

void Node::InvalidateChildren(Node* pSource, bool bForce)
{
    for (Node* child = mpFirstChild; child;)
    {
        Node* next = child->mpNextSibling;
        if (bForce || pSource || !child->IsStatic())
            child->Invalidate(pSource, bForce);
        child = next;
    }
}

void Node::SetWorldPosition(const Vector3& position, bool bForce)
{
    Vector3 local = position;
    if (mpParent)
    {
        const Transform& parent = mpParent->GetGlobalTransform();
        RotateVector(local, position - parent.mTrans, parent.mRot.Conjugate());
    }
    if (!bForce && IsStatic())
        return;
    mLocalXform.mTrans = local;
    Invalidate(nullptr, bForce);
}

void Node::SetWorldRotation(const Quaternion& rotation, bool bForce)
{
    Quaternion local = rotation;
    if (mpParent)
        local = Quaternion::Multiply(mpParent->GetGlobalTransform().mRot.Conjugate(), rotation);
    if (!bForce && IsStatic())
        return;
    mLocalXform.mRot = local;
    Invalidate(nullptr, bForce);
}

void Node::SetWorldTransform(const Transform& transform, bool bForce)
{
    Transform local = transform;
    if (mpParent)
        local = Transform::Relative(transform, mpParent->GetGlobalTransform());
    if (!bForce && IsStatic())
        return;
    mLocalXform = local;
    Invalidate(nullptr, bForce);
}

void Node::LookAt(const Vector3& worldPosition)
{
    Vector3 target = worldPosition;
    if (mpParent)
    {
        const Transform& parent = mpParent->GetGlobalTransform();
        RotateVector(target, worldPosition - parent.mTrans, parent.mRot.Conjugate());
    }
    Vector3 direction = target - mLocalXform.mTrans;
    const float squared = Dot(direction, direction);
    if (squared - 1e-20f >= 0.0f)
        direction = direction * (1.0f / std::sqrt(squared));
    // A direction that is not of unit length (the node's own position) leaves the identity.
    Quaternion rotation;
    QuaternionFromDirection(rotation, direction);
    if (IsStatic())
        return;
    mLocalXform.mRot = rotation;
    Invalidate(nullptr, false);
}

// --- Hierarchy --------------------------------------------------------------------------------------

bool NodeIsNotAncestor(const Node* pStart, const Node* pNode)
{
    for (const Node* node = pStart; node; node = node->mpParent)
    {
        if (node == pNode)
            return false;
    }
    return true;
}

void Node::LinkUnder(Node* pParent)
{
    mpParent = pParent;
    mpPrevSibling = nullptr;
    mpNextSibling = pParent->mpFirstChild;
    if (mpNextSibling)
        mpNextSibling->mpPrevSibling = this;
    pParent->mpFirstChild = this;
}

void Node::UnlinkFromParent()
{
    if (mpPrevSibling)
        mpPrevSibling->mpNextSibling = mpNextSibling;
    else if (mpParent && mpParent->mpFirstChild == this)
        mpParent->mpFirstChild = mpNextSibling;
    if (mpNextSibling)
        mpNextSibling->mpPrevSibling = mpPrevSibling;
    mpPrevSibling = nullptr;
    mpNextSibling = nullptr;
    mpParent = nullptr;
}

void Node::NotifyParentChanged()
{
    for (NodeListener* listener = mpFirstListener; listener;)
    {
        NodeListener* next = listener->mpNextListener;
        listener->OnNodeParentChanged();
        listener = next;
    }
}

void Node::SetParent(Node* pParent, bool bKeepWorld, bool bForce)
{
    if (pParent == mpParent)
        return;
    if (!bForce && IsStatic())
        return;
    if (mpParent)
        Detach(bKeepWorld, true);
    // Under itself or under its own descendant: refused, and the node stays detached.
    if (!pParent || pParent == this || !NodeIsNotAncestor(pParent->mpParent, this))
        return;
    Transform world;
    if (bKeepWorld)
        world = GetGlobalTransform();
    LinkUnder(pParent);
    Invalidate(nullptr, bKeepWorld || bForce);
    if (bKeepWorld)
    {
        mLocalXform = Transform::Relative(world, pParent->GetGlobalTransform());
        Invalidate(nullptr, true);
    }
    NotifyParentChanged();
}

void Node::SetParentDirect(Node* pParent)
{
    if (pParent == mpParent)
        return;
    if (mpParent)
    {
        UnlinkFromParent();
        Invalidate(nullptr, true);
        NotifyParentChanged();
    }
    if (!pParent || pParent == this || !NodeIsNotAncestor(pParent->mpParent, this))
        return;
    LinkUnder(pParent);
    Invalidate(nullptr, true);
    NotifyParentChanged();
}

void Node::Detach(bool bKeepWorld, bool bForce)
{
    if (!mpParent)
        return;
    if (!bForce && IsStatic())
        return;
    Transform world;
    if (bKeepWorld)
        world = GetGlobalTransform();
    UnlinkFromParent();
    if (bKeepWorld)
    {
        mLocalXform = world;
        Invalidate(nullptr, true);
    }
    else
    {
        Invalidate(nullptr, bForce);
    }
    NotifyParentChanged();
}

void Node::DetachChildren(bool bMoveToGrandparent)
{
    // Each step takes the first child out of this node's list, so the loop ends.
    while (Node* child = mpFirstChild)
    {
        if (bMoveToGrandparent && mpParent && child->GetAgent() != GetAgent())
            child->SetParent(mpParent, true, true);
        else
            child->Detach(true, true);
    }
}

Node* Node::FindNode(const Symbol& name)
{
    return WalkFrom(this, [&name](const Node* node) { return node->mName == name; });
}

bool Node::ContainsNode(const Node* pNode)
{
    return pNode && WalkFrom(this, [pNode](const Node* node) { return node == pNode; }) != nullptr;
}

// --- Listeners --------------------------------------------------------------------------------------

void Node::DetachListenerFromList(NodeListener* pListener)
{
    NodeListener** link = &mpFirstListener;
    while (*link && *link != pListener)
        link = &(*link)->mpNextListener;
    if (!*link)
        return;
    *link = pListener->mpNextListener;
    if (pListener->IsStatic())
        --mStaticListenerCount;
    pListener->mpNode = nullptr;
    pListener->mpNextListener = nullptr;
}

void Node::AddListener(NodeListener* pListener)
{
    if (!pListener)
        return;
    pListener->Detach();
    pListener->mpNextListener = mpFirstListener;
    mpFirstListener = pListener;
    pListener->mpNode = this;
    if (pListener->IsStatic())
        ++mStaticListenerCount;
}

void Node::RemoveListener(NodeListener* pListener)
{
    if (pListener)
        DetachListenerFromList(pListener);
}
