#pragma once

// Where an agent is placed: the agent (and its node) it is attached to, and its local transform
// under that node. Kept in an agent's property sets as "Scene: Location Info".

#include "core/math/Transform.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"

class Node;
class Scene;

struct LocationInfo
{
    String mAttachmentAgent; // the agent attached to; empty for none
    Symbol mAttachmentNode;  // that agent's node; empty for its root node
    Transform mInitialLocalTransform;

    // The node this value attaches to in the scene: the named node of the attachment agent (its
    // root node when no node is named), or null when there is no attachment or it cannot be found.
    Node* GetAttachedNode(Scene* pScene) const;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<LocationInfo>)
{
    return "LocationInfo";
}
template <>
MetaClassDescription* GetMetaClassDescription<LocationInfo>();
