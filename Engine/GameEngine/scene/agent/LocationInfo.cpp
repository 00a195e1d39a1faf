#include "scene/agent/LocationInfo.h"

#include "scene/agent/Agent.h"

Node* LocationInfo::GetAttachedNode(Scene* pScene) const
{
    if (mAttachmentAgent.empty())
        return nullptr;
    Agent* agent = FindAgentInScene(Symbol(mAttachmentAgent), pScene, true);
    return agent ? agent->FindNodeAttachment(mAttachmentNode) : nullptr;
}
