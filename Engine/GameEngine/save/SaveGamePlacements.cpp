#include "save/SaveGamePlacements.h"

#include "movement/Mover.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/PropertySet.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentPropertySets.h"
#include "scene/agent/LocationInfo.h"
#include "scene/agent/Node.h"

namespace
{
// Rotation components within this of the scene's count as unchanged; translations closer than the
// square root of this as well.
constexpr float kPlacementRotationTolerance = 0.001f;
constexpr float kPlacementSquaredDistanceTolerance = 1e-12f;

constexpr uint32_t kSceneExcludedFromSaveGames = 0x1;

// Where the agent stands now: its mover's current placement when it has one, else its node's local
// transform.
Transform CurrentPlacement(Agent& agent)
{
    Node* node = agent.GetNode();
    if (Mover* mover = node->GetObjData<Mover>(Symbol()))
        return mover->CurrentPlacement(*node);
    return node->mLocalXform;
}

// The "Scene: Location Info" value of the set (through its parents), or the empty location.
LocationInfo LocationOf(PropertySet* pSet)
{
    if (pSet != nullptr)
    {
        if (const LocationInfo* location = pSet->GetKeyValue<LocationInfo>(PropertyKeys::SceneLocationInfo))
            return *location;
    }
    return LocationInfo();
}

bool StandsWhereTheSceneSays(const Transform& scene, const Transform& current)
{
    const float sceneRotation[] = {scene.mRot.x, scene.mRot.y, scene.mRot.z, scene.mRot.w};
    const float currentRotation[] = {current.mRot.x, current.mRot.y, current.mRot.z, current.mRot.w};
    for (int i = 0; i < 4; ++i)
    {
        const float difference = sceneRotation[i] - currentRotation[i];
        if (difference > kPlacementRotationTolerance || -difference > kPlacementRotationTolerance)
            return false;
    }
    const Vector3 d = scene.mTrans - current.mTrans;
    return d.x * d.x + d.y * d.y + d.z * d.z < kPlacementSquaredDistanceTolerance;
}

void MarkDontSave(Agent& agent, bool bDontSave)
{
    PropertySet* runtime = agent.GetRuntimeProps();
    if (runtime == nullptr)
        return;
    if (bDontSave)
        runtime->mPropertyFlags.Set(PropertySet::ePropFlag_DontSaveInSaveGames);
    else
        runtime->mPropertyFlags.Clear(PropertySet::ePropFlag_DontSaveInSaveGames);
}

bool IsMarkedTransient(Agent& agent)
{
    bool bTransient = false;
    return FindBoolKeyDepthFirst(agent.GetAgentProps(), PropertyKeys::SceneTransient, &bTransient) && bTransient;
}

void CaptureAgentPlacement(Agent& agent, SaveGame& record)
{
    const Transform current = CurrentPlacement(agent);
    Scene* scene = agent.GetScene();
    PropertySet* sceneProps = nullptr;
    if (scene != nullptr)
    {
        Scene::AgentInfo* info = scene->FindAgentInfo(agent.GetNameSymbol());
        if (info == nullptr)
            return;
        if (scene->mSceneFlags.Test(kSceneExcludedFromSaveGames) || IsMarkedTransient(agent))
        {
            MarkDontSave(agent, true);
            return;
        }
        sceneProps = &info->mAgentSceneProps;
    }
    if (StandsWhereTheSceneSays(LocationOf(sceneProps).mInitialLocalTransform, current))
        return;

    MarkDontSave(agent, false);
    SaveGame::AgentInfo* saved = record.mAgentInfo.AddDefault();
    if (saved == nullptr)
        return;
    saved->mAgentName = agent.GetNameSymbol();
    if (scene != nullptr)
        saved->mSceneName = Symbol(scene->GetName());
    saved->mPosition = current.mTrans;
    saved->mQuaternion = current.mRot;

    const LocationInfo lasting = LocationOf(agent.GetRuntimeProps());
    Node* attachedTo = lasting.GetAttachedNode(scene);
    saved->mbAttached = attachedTo != nullptr;
    if (attachedTo != nullptr)
    {
        Agent* owner = attachedTo->GetAgent();
        if (owner != nullptr)
        {
            saved->mAttachedToAgent = owner->GetNameSymbol();
            if (attachedTo != owner->GetNode())
                saved->mAttachedToNode = attachedTo->mName;
        }
    }

    // On a temporary attachment the record keeps the placement relative to the lasting one.
    PropertySet::KeyInfo* temporary = agent.mAgentTransientProps.FindLocalKeyInfo(PropertyKeys::SceneLocationInfo);
    if (temporary != nullptr && temporary->mValue.GetType() == GetMetaClassDescription<LocationInfo>())
    {
        const auto* value = static_cast<const LocationInfo*>(temporary->mValue.GetValuePtr());
        if (value->GetAttachedNode(scene) != attachedTo)
        {
            saved->mPosition = lasting.mInitialLocalTransform.mTrans;
            saved->mQuaternion = lasting.mInitialLocalTransform.mRot;
        }
    }
}

Agent* FindSavedAgent(const SaveGame::AgentInfo& saved, bool* pSceneMissing)
{
    *pSceneMissing = false;
    if (saved.mSceneName == Symbol())
        return Agent::FindAgent(saved.mAgentName);
    Scene* scene = Scene::FindScene(saved.mSceneName);
    if (scene == nullptr)
    {
        *pSceneMissing = true;
        return nullptr;
    }
    return FindAgentInScene(saved.mAgentName, scene, false);
}

bool ApplySavedPlacement(const SaveGame::AgentInfo& saved)
{
    bool bSceneMissing = false;
    Agent* agent = FindSavedAgent(saved, &bSceneMissing);
    if (agent == nullptr)
        return false;
    PropertySet* runtime = agent->GetRuntimeProps();
    if (runtime == nullptr)
        return false;
    LocationInfo location;
    if (saved.mbAttached)
    {
        if (Agent* attachment = Agent::FindAgent(saved.mAttachedToAgent))
        {
            location.mAttachmentAgent = attachment->GetName();
            location.mAttachmentNode = saved.mAttachedToNode;
        }
    }
    location.mInitialLocalTransform.mRot = saved.mQuaternion;
    location.mInitialLocalTransform.mTrans = saved.mPosition;
    PropertySet* owner = nullptr;
    PropertySet::KeyInfo* key =
        runtime->FindKeyInfo(PropertyKeys::SceneLocationInfo, PropertySet::eFind_Create, &owner);
    if (key == nullptr || owner == nullptr)
        return false;
    key->SetValue(owner, &location, GetMetaClassDescription<LocationInfo>());
    return true;
}
} // namespace

void CaptureAgentPlacements(SaveGame& record)
{
    auto& agents = Agent::AllAgents();
    for (Agent* agent = agents.GetHead(); agent != nullptr; agent = agents.Next(agent))
        CaptureAgentPlacement(*agent, record);
}

void ApplySavedPlacements(DCArray<SaveGame::AgentInfo>& pending)
{
    for (int32_t i = pending.mSize - 1; i >= 0; --i)
    {
        if (ApplySavedPlacement(pending[i]))
            pending.RemoveElement(i);
    }
}
