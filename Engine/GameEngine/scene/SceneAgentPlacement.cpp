// Where an agent's info says it stands: the older placement keys turned into one location, and the
// capture of an agent's current placement and visibility into its info and their restore.

#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"
#include "properties/EnginePropertyKeys.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentPropertySets.h"
#include "scene/agent/LocationInfo.h"
#include "scene/agent/Node.h"

namespace
{
// The older placement keys, in the order they were written.
const Symbol* const kOlderPlacementKeys[] = {
    &PropertyKeys::SceneStartPosition, &PropertyKeys::SceneStartQuaterion, &PropertyKeys::SceneAttached,
    &PropertyKeys::SceneAttachAgent,   &PropertyKeys::SceneAttachNode,
};

template <class T>
T ValueOrDefault(PropertySet& props, const Symbol& key, const T& fallback)
{
    const T* value = props.GetKeyValue<T>(key);
    return value ? *value : fallback;
}
} // namespace

void Scene::ConvertOlderPlacementKeys(AgentInfo& info)
{
    PropertySet& props = info.mAgentSceneProps;
    if (props.FindLocalKeyInfo(PropertyKeys::SceneLocationInfo))
        return;
    bool bHasOlderKey = false;
    for (const Symbol* key : kOlderPlacementKeys)
        bHasOlderKey = bHasOlderKey || props.ExistKey(*key, true);
    if (!bHasOlderKey)
        return;
    LocationInfo location;
    location.mInitialLocalTransform.mTrans = ValueOrDefault(props, PropertyKeys::SceneStartPosition, Vector3());
    location.mInitialLocalTransform.mRot = ValueOrDefault(props, PropertyKeys::SceneStartQuaterion, Quaternion());
    if (ValueOrDefault(props, PropertyKeys::SceneAttached, false))
    {
        location.mAttachmentAgent = ValueOrDefault(props, PropertyKeys::SceneAttachAgent, String());
        location.mAttachmentNode = ValueOrDefault(props, PropertyKeys::SceneAttachNode, Symbol());
    }
    for (const Symbol* key : kOlderPlacementKeys)
        props.RemoveKey(*key);
    props.SetKeyValue(PropertyKeys::SceneLocationInfo, location);
}

void Scene::CaptureAgentInfo(Agent* pAgent, uint32_t mask)
{
    AgentInfo* info = pAgent ? FindAgentInfo(pAgent->GetNameSymbol()) : nullptr;
    if (!info)
        return;
    PropertySet& props = info->mAgentSceneProps;
    if (mask & eCapture_Location)
    {
        props.MakeKeyLocal(PropertyKeys::SceneLocationInfo);
        PropertySet* runtime = info->mhRuntimeProps.GetObject();
        const LocationInfo* current =
            runtime ? runtime->GetKeyValue<LocationInfo>(PropertyKeys::SceneLocationInfo) : nullptr;
        if (current && pAgent->GetNode())
        {
            LocationInfo captured = *current;
            captured.mInitialLocalTransform = pAgent->GetNode()->mLocalXform;
            props.SetKeyValue(PropertyKeys::SceneLocationInfo, captured);
        }
    }
    if (mask & eCapture_Visibility)
    {
        props.MakeKeyLocal(PropertyKeys::SceneStartVisibility);
        props.SetKeyValue(PropertyKeys::SceneStartVisibility, !pAgent->IsHidden());
    }
}

void Scene::RestoreAgent(Agent* pAgent, uint32_t mask)
{
    AgentInfo* info = pAgent ? FindAgentInfo(pAgent->GetNameSymbol()) : nullptr;
    PropertySet* runtime = pAgent ? pAgent->GetRuntimeProps() : nullptr;
    if (!info || !runtime)
        return;
    PropertySet& props = info->mAgentSceneProps;
    if (mask & eCapture_Location)
    {
        runtime->SetKeyValue(PropertyKeys::SceneLocationInfo,
                             ValueOrDefault(props, PropertyKeys::SceneLocationInfo, LocationInfo()));
        runtime->CallPendingKeyCallbacks(true);
    }
    // A start visibility found nowhere leaves the agent's visibility as it is.
    bool startVisible = true;
    if ((mask & eCapture_Visibility) &&
        FindBoolKeyDepthFirst(&props, PropertyKeys::SceneStartVisibility, &startVisible))
        runtime->SetKeyValue(PropertyKeys::RuntimeVisible, startVisible);
}

void Scene::RestoreAllAgents(uint32_t mask)
{
    for (AgentInfo* info = mAgentList.GetHead(); info; info = LinkedList<AgentInfo>::Next(info))
    {
        if (Agent* agent = info->mpAgent.Get())
            RestoreAgent(agent, mask);
    }
}
