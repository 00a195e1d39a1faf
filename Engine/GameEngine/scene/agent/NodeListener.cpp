#include "scene/agent/NodeListener.h"

#include "scene/agent/Node.h"

NodeListener::~NodeListener()
{
    Detach();
}

void NodeListener::OnNodeInvalidated(Node*) {}

void NodeListener::OnNodeParentChanged() {}

void NodeListener::SetFlag(bool bStatic)
{
    if (IsStatic() == bStatic)
        return;
    if (bStatic)
        mListenerFlags |= eListenerFlag_Static;
    else
        mListenerFlags &= ~static_cast<uint32_t>(eListenerFlag_Static);
    if (mpNode)
    {
        if (bStatic)
            ++mpNode->mStaticListenerCount;
        else
            --mpNode->mStaticListenerCount;
    }
}

void NodeListener::Detach()
{
    if (!mpNode)
        return;
    // A listener that is not in its node's list only forgets the node.
    Node* node = mpNode;
    node->DetachListenerFromList(this);
    mpNode = nullptr;
}
