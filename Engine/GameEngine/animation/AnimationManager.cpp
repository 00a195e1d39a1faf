// The animation manager: routing an animation's values, removing a controller's values, stopping
// every controller, and the per-frame blend and write of the animated property keys.

#include "animation/AnimationManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "animation/Animation.h"
#include "animation/AnimationMixerBase.h"
#include "animation/AnimationRoutingHooks.h"
#include "animation/MixerValueTypes.h"
#include "animation/SkeletonPose.h"
#include "chore/Style.h"
#include "core/diag/EventLogger.h"
#include "core/memory/TempBuffer.h"
#include "meta/ComputedValue.h"
#include "meta/MetaClassDescription.h"
#include "playback/PlaybackController.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/PropertyKeyFunction.h"
#include "properties/PropertySetTypeSupport.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/LocationInfo.h"
#include "scene/agent/Node.h"
#include "skeleton/SkeletonInstance.h"

namespace
{

LinkedList<AnimationManager, 0>& ManagerList()
{
    static LinkedList<AnimationManager, 0> sManagers;
    return sManagers;
}

const float* UnitWeights()
{
    return Animation::sUnitWeights.data();
}

// Room for a computed value in front of the current value in one temporary buffer.
constexpr int32_t kComputedValueRoom = 1024;

// Removes the first stopped-callback delegate bound to this manager's RemoveController.
void RemoveManagerDelegate(PlaybackController* controller, AnimationManager* manager)
{
    MethodOptimizedImpl<AnimationManager, PlaybackController*> pattern(manager, &AnimationManager::RemoveController);
    controller->GetStoppedCallbacks().RemoveCallback(&pattern);
}

// Values of one bone, a whole skeleton pose or the root go to the agent's skeleton instance.
bool IsSkeletonValueKind(int32_t kind)
{
    return kind == SkeletonInstance::kBoneValueKind || kind == SkeletonInstance::kPoseValueKind ||
           kind == SkeletonInstance::kRootValueKind;
}

bool MixerIsEmpty(const AnimationMixerBase* mixer)
{
    return mixer->mActiveValues.mCount == 0 && mixer->mInactiveValues.mCount == 0;
}

// Reports which controllers made the written value: each one with a share, until the shares add up.
void LogContributors(const Agent* agent, const AnimationMixerBase* mixer)
{
    EventLogger::AddValue(Symbol("Agent"), agent != nullptr ? agent->GetNameSymbol() : Symbol(), 0, 0);
    float remainder = 1.0f;
    for (const AnimationMixerValueInfo* e = mixer->mActiveValues.mpHead; e != nullptr; e = e->mpNextInMixer)
    {
        const PlaybackController* controller = e->mpController.Get();
        if (controller == nullptr || !(controller->mContribution > 0.0f))
            continue;
        EventLogger::AddValue(Symbol("Controller"), controller->mName, 0, 0);
        remainder -= controller->mContribution;
        if (!(remainder > 0.0001f))
            break;
    }
}

} // namespace

AnimatedPropertyValue::~AnimatedPropertyValue()
{
    delete mpKeyFunction;
    delete mpMixer;
}

AnimationManager::AnimationManager()
{
    ManagerList().AddTail(this);
}

AnimationManager::~AnimationManager()
{
    ManagerList().Remove(this);
    StopAll();
    DestroyTree(mRuntimePropertyValues);
    DestroyTree(mTransientPropertyValues);
}

int32_t AnimationManager::CountManagers()
{
    return ManagerList().GetCount();
}

AnimationManager* AnimationManager::GetOrCreate(Agent* pAgent)
{
    Node* node = pAgent != nullptr ? pAgent->GetNode() : nullptr;
    if (node == nullptr)
        return nullptr;
    auto* manager = node->GetOrCreateObjData<AnimationManager>(Symbol());
    if (manager != nullptr)
        manager->SetAgent(pAgent);
    return manager;
}

void AnimationManager::DestroyTree(AnimatedPropertyTree& tree)
{
    for (auto& entry : tree)
        delete entry.second;
    tree.clear();
}

// ---- Routing ------------------------------------------------------------------------------------

void AnimationManager::ApplyAnimation(Ptr<PlaybackController> controller, Animation* animation, int32_t flags,
                                      const Handle<TransitionMap>& hTransitionMap)
{
    PlaybackController* c = controller.Get();
    if (c == nullptr || mpAgent == nullptr)
        return;
    if (c->GetScene() == nullptr && mpAgent->GetScene() != nullptr)
        c->SetScene(mpAgent->GetScene());
    const AnimationRoutingMeshHooks& meshHooks = GetAnimationRoutingHooks().mesh;
    RenderObject_Mesh* mesh =
        (flags & eApply_Mesh) != 0 && meshHooks.find != nullptr ? meshHooks.find(mpAgent) : nullptr;
    if (mesh == nullptr)
        flags &= ~eApply_Mesh;
    SkeletonInstance* skeleton = (flags & eApply_Skeleton) != 0 ? SkeletonInstance::FindForAgent(mpAgent) : nullptr;
    if (skeleton == nullptr)
        flags &= ~eApply_Skeleton;
    const AnimationRoutingMoverHooks& moverHooks = GetAnimationRoutingHooks().mover;
    Mover* mover = nullptr;
    if ((flags & eApply_Mover) != 0 && moverHooks.attachController != nullptr)
        mover = moverHooks.attachController(mpAgent, c);
    if (mover == nullptr)
        flags &= ~eApply_Mover;
    mpControllers.insert(controller);
    if (Animation* anim = animation)
    {
        if (HandleObjectInfo* record = anim->GetHandleObjectInfo())
            c->AddResourceLock(record);
        Style* style = nullptr;
        for (int32_t i = 0; i < anim->mValues.GetSize(); ++i)
        {
            AnimationValueInterfaceBase* value = anim->mValues[i].Get();
            if (value == nullptr)
                continue;
            const int32_t kind = value->GetValueKind();
            if (skeleton != nullptr && IsSkeletonValueKind(kind))
                skeleton->AddAnimationValue(c, value, hTransitionMap,
                                            kind == SkeletonInstance::kPoseValueKind ? PoseUnitWeights()
                                                                                     : UnitWeights());
            if ((flags & eApply_Mover) != 0 && value->GetValueKind() == kMoverValueKind && moverHooks.addValue)
                moverHooks.addValue(mover, c, value);
            if (mesh != nullptr && kind >= kFirstMeshValueKind && kind <= kLastMeshValueKind && meshHooks.addValue)
                meshHooks.addValue(mesh, c, value);
            if (mesh != nullptr && kind >= kFirstVertexValueKind && kind <= kLastVertexValueKind &&
                meshHooks.offerVertexValue)
                meshHooks.offerVertexValue(mesh, c);
            if (value->mFlags.Test(eAnimValue_StyleValue))
            {
                if (style == nullptr)
                    style = Style::FindForAgent(mpAgent);
                if (style != nullptr)
                    style->AddAnimationValue(c, value);
            }
            if ((flags & eApply_Properties) != 0 && value->GetValueKind() == kPropertyValueKind)
                AddPropertyValue(c, value, hTransitionMap);
        }
    }
    auto* delegate =
        NewMethodDelegate<AnimationManager, PlaybackController*>(this, &AnimationManager::RemoveController);
    if (delegate != nullptr && !c->GetStoppedCallbacks().AddCallback(delegate))
        delete delegate;
}

void AnimationManager::AddPropertyValue(PlaybackController* controller, AnimationValueInterfaceBase* value,
                                        const Handle<TransitionMap>& hTransitionMap)
{
    const Symbol key = value->mName;
    PropertySet* main = mpAgent->GetAgentProps();
    if (main == nullptr)
        return;
    if (!main->ExistKey(key, true))
    {
        // The mesh's update may hang its meshes' property sets into the agent's: ask again after it.
        const AnimationRoutingMeshHooks& meshHooks = GetAnimationRoutingHooks().mesh;
        RenderObject_Mesh* mesh = meshHooks.find != nullptr ? meshHooks.find(mpAgent) : nullptr;
        if (mesh == nullptr || meshHooks.update == nullptr)
            return;
        meshHooks.update(mesh);
        if (!main->ExistKey(key, true))
            return;
    }
    const bool transient = value->mFlags.Test(eAnimValue_TransientTarget);
    PropertySet* runtime = mpAgent->GetRuntimeProps();
    PropertySet* target = transient ? &mpAgent->mAgentTransientProps : runtime;
    if (target == nullptr)
        return;
    AnimatedPropertyTree& tree = transient ? mTransientPropertyValues : mRuntimePropertyValues;
    target->MakeKeyLocal(key);

    // While the transient placement is animated, the runtime set keeps the agent's current one.
    if (transient && key == PropertyKeys::SceneLocationInfo && runtime != nullptr)
    {
        LocationInfo placement;
        if (const LocationInfo* stored = runtime->GetKeyValue<LocationInfo>(key))
            placement = *stored;
        if (Node* node = mpAgent->GetNode())
            placement.mInitialLocalTransform = node->mLocalXform;
        if (PropertySet::KeyInfo* record =
                runtime->FindKeyInfo(key, PropertySet::eFind_Local | PropertySet::eFind_Create))
            record->SetValue(runtime, &placement, GetMetaClassDescription<LocationInfo>());
    }

    auto found = tree.find(key);
    if (found == tree.end())
    {
        AnimationMixerBase* mixer = CreateAnimationMixer(value->GetValueClassDescription());
        if (mixer == nullptr)
            return; // a value type without a mixer cannot be animated as a property
        auto* node = new AnimatedPropertyValue();
        if (node == nullptr)
        {
            delete mixer;
            return;
        }
        node->mPropertyKey = key;
        node->mpMixer = mixer;
        node->mpKeyFunction = PropertyKeyFunction::Create(target, key);
        mixer->mName = key;
        found = tree.emplace(key, node).first;
    }
    AnimationMixerBase* mixer = found->second->mpMixer;
    AnimationValueInterfaceBase* holder = value;
    mixer->AddValueInfo(controller, holder, hTransitionMap, UnitWeights());
    mixer->mFlags.Set(kAnimatedPropertyNewContribution);
}

// ---- Removal ------------------------------------------------------------------------------------

void AnimationManager::RemoveController(PlaybackController* controller)
{
    if (controller == nullptr)
        return;
    // Hold the controller while its entries go: the set may hold the last reference.
    Ptr<PlaybackController> keep(controller);
    mpControllers.erase(keep);
    if (SkeletonInstance* skeleton = SkeletonInstance::FindForAgent(mpAgent))
        skeleton->RemoveController(controller);
    const AnimationRoutingMeshHooks& meshHooks = GetAnimationRoutingHooks().mesh;
    if (meshHooks.find != nullptr && meshHooks.removeController != nullptr)
        if (RenderObject_Mesh* mesh = meshHooks.find(mpAgent))
            meshHooks.removeController(mesh, controller);
    RemoveControllerFromTree(controller, mRuntimePropertyValues, nullptr);
    RemoveControllerFromTree(controller, mTransientPropertyValues,
                             mpAgent != nullptr ? &mpAgent->mAgentTransientProps : nullptr);
    if (Style* style = Style::FindForAgent(mpAgent))
        style->RemoveController(controller);
    RemoveManagerDelegate(controller, this);
}

void AnimationManager::RemoveControllerFromTree(PlaybackController* controller, AnimatedPropertyTree& tree,
                                                PropertySet* pClearSet)
{
    for (auto it = tree.begin(); it != tree.end();)
    {
        AnimatedPropertyValue* node = it->second;
        node->mpMixer->RemoveValuesOfController(controller);
        if (!MixerIsEmpty(node->mpMixer))
        {
            ++it;
            continue;
        }
        it = tree.erase(it);
        if (pClearSet != nullptr)
            pClearSet->RemoveKey(node->mPropertyKey);
        delete node;
    }
}

void AnimationManager::StopAll()
{
    int32_t stuckPasses = 0;
    while (!mpControllers.empty())
    {
        const size_t before = mpControllers.size();
        Ptr<PlaybackController> controller = *mpControllers.begin();
        controller->Stop();
        controller->Kill();
        controller->GetStoppedCallbacks().RemoveCallbacksOfObject(this);
        if (mpControllers.size() == before && ++stuckPasses > kMaxStuckPasses)
            return;
    }
}

Ptr<PlaybackController> AnimationManager::FindController(Symbol name) const
{
    for (const Ptr<PlaybackController>& controller : mpControllers)
        if (controller.Get() != nullptr && controller->mName == name)
            return controller;
    return Ptr<PlaybackController>();
}

// ---- Frame write --------------------------------------------------------------------------------

void AnimationManager::RefreshAll(int32_t flags)
{
    LinkedList<AnimationManager, 0>& managers = ManagerList();
    for (AnimationManager* m = managers.GetHead(); m != nullptr; m = LinkedList<AnimationManager, 0>::Next(m))
        m->Refresh(flags);
}

void AnimationManager::Refresh(int32_t flags)
{
    if (mpAgent == nullptr || mpAgent->GetScene() == nullptr || !mpAgent->GetScene()->IsActive())
        return;
    if ((flags & eApply_Skeleton) != 0)
        if (SkeletonInstance* skeleton = SkeletonInstance::FindForAgent(mpAgent))
            skeleton->Update();
    const AnimationRoutingMeshHooks& meshHooks = GetAnimationRoutingHooks().mesh;
    if ((flags & eApply_Mesh) != 0 && meshHooks.find != nullptr && meshHooks.refresh != nullptr)
        if (RenderObject_Mesh* mesh = meshHooks.find(mpAgent))
            meshHooks.refresh(mesh);
    if ((flags & eApply_Properties) == 0)
        return;
    PropertySet* runtime = mpAgent->GetRuntimeProps();
    if (runtime == nullptr)
        return;
    ApplyAnimatedProperties(runtime, runtime, mRuntimePropertyValues);
    ApplyAnimatedProperties(&mpAgent->mAgentTransientProps, runtime, mTransientPropertyValues);
}

void AnimationManager::ApplyAnimatedProperties(PropertySet* pTarget, PropertySet* pBase, AnimatedPropertyTree& tree)
{
    if (pTarget == nullptr || pBase == nullptr)
        return;
    for (auto& entry : tree)
    {
        PropertySet::KeyInfo* record = pBase->FindKeyInfo(entry.first, PropertySet::eFind_WithParents);
        if (record != nullptr)
            WriteKey(pTarget, record, *entry.second);
    }
}

void AnimationManager::WriteKey(PropertySet* pTarget, PropertySet::KeyInfo* pRecord, AnimatedPropertyValue& node)
{
    AnimationMixerBase* mixer = node.mpMixer;
    MetaClassDescription* recordType = pRecord->mValue.GetType();
    MetaClassDescription* type =
        (recordType != nullptr && (recordType->mFlags & MetaClassDescription::eFlag_ScriptEnum) != 0)
            ? recordType
            : mixer->GetValueClassDescription();
    if (type == nullptr)
        return;
    const int32_t valueSize = std::max<int32_t>(16, type->mClassSize);
    TempBuffer buffer;
    auto* block = static_cast<uint8_t*>(buffer.Allocate(kComputedValueRoom + valueSize, 16));
    if (block == nullptr)
        return;
    void* current = block + kComputedValueRoom;
    type->CopyConstruct(current, pRecord->mValue.GetValuePtr());

    CreateComputedValueParams request;
    request.mpBuffer = block;
    request.mBufferSize = kComputedValueRoom;
    PerformMetaOperation(nullptr, type, nullptr, eMetaOpId_CreateComputedValue, nullptr, &request);
    ComputedValueBase* computed = request.mpResult;
    if (computed != nullptr)
    {
        mixer->ComputeValue(computed->GetComputedValue(), nullptr, 0.0f, UnitWeights());
        const float w = computed->GetContribution();
        const void* result = current;
        if (w >= 1.0f)
            result = computed->GetValue();
        else if (w > 0.0f)
            computed->ApplyTo(current, w);

        const bool forced = mixer->mFlags.Test(kAnimatedPropertyNewContribution);
        const void* stored = pTarget->GetKeyValuePtr(node.mPropertyKey, true);
        const bool unchanged = !forced && stored != nullptr &&
                               pTarget->GetKeyMetaClassDescription(node.mPropertyKey) == type &&
                               MetaEquals(result, type, stored);
        if (!unchanged)
        {
            if (mbLogsEvents)
                EventLogger::BeginEvent("Engine/GameEngine/AnimationManager", 209);
            if (node.mpKeyFunction != nullptr)
                node.mpKeyFunction->Call(result, type);
            mixer->mFlags.Clear(kAnimatedPropertyNewContribution);
            if (mbLogsEvents)
            {
                LogContributors(mpAgent, mixer);
                EventLogger::EndEvent();
            }
        }
        if (static_cast<void*>(computed) >= static_cast<void*>(block) &&
            static_cast<void*>(computed) < static_cast<void*>(block + kComputedValueRoom))
            computed->~ComputedValueBase();
        else
            delete computed;
    }
    type->Destroy(current);
}
