// A skeleton instance's life: creation from the skeleton, the agent keys it follows, routing of
// animated values into its mixers, extra nodes, IK modules, the homogenous-info reset and the
// teardown. The per-frame update and the skinning matrices are in SkeletonInstanceUpdate.cpp.

#include "skeleton/SkeletonInstance.h"

#include <algorithm>

#include <memory>

#include "animation/AnimationMixerBase.h"
#include "animation/MixerValueTypes.h"
#include "animation/SkeletonPose.h"
#include "animation/TransitionMap.h"
#include "core/object/FunctionBase.h"
#include "playback/PlaybackController.h"
#include "properties/PropertySet.h"
#include "scene/agent/Agent.h"
#include "skeleton/IKSkeleton.h"
#include "skeleton/InverseKinematicsBase.h"

namespace
{
const char* const kUseCornersKey = "Skeleton Use Procedural Joint Corners";
const char* const kArmWidthKey = "Skeleton Arm Width";
const char* const kLegWidthKey = "Skeleton Leg Width";
const char* const kShareSkeletonKey = "Render Share Skeleton With Agent";

// The mixer of `type`, named, made on first use; null when none can be made.
AnimationMixerBase* GetOrCreateMixer(AnimationMixerBase*& mixer, MetaClassDescription* type, const Symbol& name)
{
    if (mixer == nullptr)
    {
        mixer = CreateAnimationMixer(type);
        if (mixer != nullptr)
            mixer->mName = name;
    }
    return mixer;
}

void RemoveStoppedDelegate(PlaybackController* controller, SkeletonInstance* instance)
{
    MethodOptimizedImpl<SkeletonInstance, PlaybackController*> pattern(instance,
                                                                       &SkeletonInstance::OnIKControllerStopped);
    controller->GetStoppedCallbacks().RemoveCallback(&pattern);
}
} // namespace

SklExtraNodeData::~SklExtraNodeData()
{
    delete mpMixer;
}

SkeletonInstance::SkeletonInstance() = default;

SkeletonInstance::SkeletonInstance(const SkeletonInstance& other)
    : WeakPointerID(other), mpAgent(other.mpAgent), mhSkeleton(other.mhSkeleton), mNodes(other.mNodes),
      mActiveJointNames(other.mActiveJointNames), mRequestedJointNames(other.mRequestedJointNames),
      mPendingJointNames(other.mPendingJointNames), mbUseProceduralJointCorners(other.mbUseProceduralJointCorners),
      mArmWidth(other.mArmWidth), mLegWidth(other.mLegWidth), mShareSkeletonAgentName(other.mShareSkeletonAgentName),
      mbUseAnimationConstraints(other.mbUseAnimationConstraints)
{
    UpdateInverseRests();
}

SkeletonInstance::~SkeletonInstance()
{
    mpActiveSubset.reset();
    ReleaseMatrices();
    while (AnimationDependency* dependency = mDependencies.GetHead())
        mDependencies.Remove(dependency);
    while (SklExtraNodeData* extra = mExtraNodes.GetHead())
    {
        mExtraNodes.Remove(extra);
        delete extra;
    }
    DestroyMixers();
    if (Agent* agent = mpAgent.Get())
        if (PropertySet* props = agent->GetAgentProps())
            props->RemoveAllCallbacks(this, Symbol());
    for (InverseKinematicsBase* module : mIKModules)
    {
        if (PlaybackController* controller = module->GetController())
            RemoveStoppedDelegate(controller, this);
        module->Detach();
    }
    mIKModules.clear();
    mpIKSkeleton.reset();
    // Children before parents: a dying joint node then has no joint nodes under it to detach.
    while (mNodes.GetSize() > 0)
        mNodes.RemoveLast();
    mhSkeleton.Clear();
    mpInstanceNode = nullptr;
    mpAgent = nullptr;
}

void SkeletonInstance::DestroyMixers()
{
    delete mpPoseMixer;
    mpPoseMixer = nullptr;
    delete mpRootMixer;
    mpRootMixer = nullptr;
}

SkeletonInstance* SkeletonInstance::FindForAgent(const Agent* pAgent)
{
    Node* node = pAgent != nullptr ? pAgent->GetNode() : nullptr;
    return node != nullptr ? node->GetObjData<SkeletonInstance>(Symbol()) : nullptr;
}

// ---- Creation -----------------------------------------------------------------------------------

SkeletonInstance* Skeleton::CreateInstance(Agent* pAgent, Node* pParentNode, const Handle<Skeleton>& hSkeleton)
{
    if (mResourceGroups.empty() && GetEntryCount() > 0)
        BuildResourceGroups();
    auto* instance = new SkeletonInstance();
    instance->mpAgent = pAgent;
    instance->mhSkeleton = hSkeleton;
    if (pAgent != nullptr)
        instance->RegisterKeyCallbacks();
    instance->BuildJoints(*this, pParentNode);
    if (pAgent != nullptr && pParentNode != nullptr && !pParentNode->AddObjData(Symbol(), instance))
    {
        delete instance;
        return nullptr;
    }
    return instance;
}

void SkeletonInstance::RegisterKeyCallbacks()
{
    PropertySet* props = mpAgent->GetAgentProps();
    if (props == nullptr)
        return;
    props->AddKeyCallback(Symbol(kUseCornersKey),
                          NewMethodDelegate(this, &SkeletonInstance::SetUseProceduralJointCorners));
    props->AddKeyCallback(Symbol(kArmWidthKey), NewMethodDelegate(this, &SkeletonInstance::SetArmWidth));
    props->AddKeyCallback(Symbol(kLegWidthKey), NewMethodDelegate(this, &SkeletonInstance::SetLegWidth));
    props->AddKeyCallback(Symbol(kShareSkeletonKey),
                          NewMethodDelegate(this, &SkeletonInstance::SetShareSkeletonAgentName));
    props->CallAllCallbacks(static_cast<const void*>(this));
}

void SkeletonInstance::BuildJoints(Skeleton& skeleton, Node* pParentNode)
{
    mpInstanceNode = Node::Create();
    Node* instanceNode = mpInstanceNode.Get();
    if (instanceNode == nullptr)
        return;
    static const Symbol sInstanceNodeName("Skeleton Instance");
    instanceNode->mName = sInstanceNodeName;
    if (pParentNode != nullptr)
    {
        instanceNode->SetAgent(pParentNode->GetAgent());
        instanceNode->SetParent(pParentNode, false);
    }
    const int32_t count = skeleton.GetEntryCount();
    // All records at once: a joint's node never moves once made.
    if (!mNodes.Resize(count))
        return;
    for (int32_t i = 0; i < count; ++i)
        mNodes[i].GetNode().SetAgent(mpAgent.Get());
    for (int32_t i = 0; i < count; ++i)
    {
        SklNodeData& joint = mNodes[i];
        const Skeleton::Entry& entry = skeleton.GetEntry(i);
        joint.SetupFromEntry(entry);
        const int32_t parent = entry.mParentIndex;
        if (parent < 0 || parent >= count)
        {
            joint.GetNode().SetParentDirect(instanceNode);
            joint.mpParentData = nullptr;
        }
        else
        {
            joint.GetNode().SetParentDirect(&mNodes[parent].GetNode());
            joint.mpParentData = &mNodes[parent];
        }
    }
    UpdateInverseRests();
}

void SkeletonInstance::UpdateInverseRests()
{
    mInverseRestXforms.resize(static_cast<size_t>(mNodes.GetSize()));
    for (int32_t i = 0; i < mNodes.GetSize(); ++i)
        mInverseRestXforms[static_cast<size_t>(i)] = Transform::InverseRotateTranslate(mNodes[i].mRestXform);
}

// ---- Routing ------------------------------------------------------------------------------------

bool SkeletonInstance::AddAnimationValue(PlaybackController* pController, AnimationValueInterfaceBase* pValue,
                                         const Handle<TransitionMap>& hTransitionMap, const float* pWeights)
{
    Skeleton* skeleton = GetSkeleton();
    if (pValue == nullptr || skeleton == nullptr)
        return false;
    static const Symbol sPoseMixerName("SkeletonPose");
    static const Symbol sRootMixerName("RootNodeSkeletonPose");
    const int32_t kind = pValue->GetValueKind();
    AnimationMixerBase* mixer = nullptr;
    if (kind == kBoneValueKind || kind == kRootValueKind)
    {
        const bool boneFrame = pValue->mFlags.Test(kBoneFrameValueFlag);
        const int32_t index = FindNodeDataIndex(pValue->mName);
        if (index < 0)
        {
            SklExtraNodeData* extra = GetOrCreateExtraNode(pValue->mName, false);
            if (extra == nullptr || !extra->SetTranslationMode(boneFrame, Vector3::UnitScale))
                return false;
            mixer = GetOrCreateMixer(extra->mpMixer, pValue->GetValueClassDescription(), pValue->mName);
        }
        else
        {
            const int32_t entry = skeleton->FindEntryIndex(pValue->mName);
            const Vector3 scale = entry >= 0 ? skeleton->GetEntry(entry).mAnimTranslationScale : Vector3::UnitScale;
            if (!mNodes[index].SetTranslationMode(boneFrame, scale))
                return false;
            mixer = kind == kRootValueKind
                        ? GetOrCreateMixer(mpRootMixer, GetMetaClassDescription<Transform>(), sRootMixerName)
                        : GetOrCreateMixer(mpPoseMixer, GetMetaClassDescription<SkeletonPose>(), sPoseMixerName);
        }
    }
    else if (kind == kPoseValueKind)
    {
        Set<Symbol> bones;
        pValue->AddValueNames(bones);
        for (int32_t i = 0; i < mNodes.GetSize() && i < skeleton->GetEntryCount(); ++i)
        {
            const Skeleton::Entry& entry = skeleton->GetEntry(i);
            const bool boneFrame = bones.find(entry.mJointName) == bones.end();
            if (!mNodes[i].SetTranslationMode(boneFrame, entry.mAnimTranslationScale))
                return false;
        }
        mixer = GetOrCreateMixer(mpPoseMixer, GetMetaClassDescription<SkeletonPose>(), sPoseMixerName);
    }
    if (mixer == nullptr)
        return false;
    mixer->AddValue(pController, std::unique_ptr<AnimationValueInterfaceBase>(pValue), hTransitionMap, pWeights);
    return true;
}

void SkeletonInstance::RemoveController(PlaybackController* pController)
{
    if (mpPoseMixer != nullptr)
        mpPoseMixer->RemoveValuesOfController(pController);
    if (mpRootMixer != nullptr)
        mpRootMixer->RemoveValuesOfController(pController);
    for (SklExtraNodeData* extra = mExtraNodes.GetHead(); extra != nullptr;
         extra = LinkedList<SklExtraNodeData>::Next(extra))
        if (extra->mpMixer != nullptr)
            extra->mpMixer->RemoveValuesOfController(pController);
}

// ---- Lookups and extra nodes --------------------------------------------------------------------

int32_t SkeletonInstance::FindNodeDataIndex(const Symbol& name) const
{
    for (int32_t i = 0; i < mNodes.GetSize(); ++i)
        if (mNodes[i].GetNode().mName == name)
            return i;
    return -1;
}

SklNodeData* SkeletonInstance::FindNodeData(const Symbol& name)
{
    const int32_t index = FindNodeDataIndex(name);
    return index >= 0 ? &mNodes[index] : nullptr;
}

SklNodeData* SkeletonInstance::FindNodeDataOrExtra(const Symbol& name)
{
    if (SklNodeData* joint = FindNodeData(name))
        return joint;
    return GetOrCreateExtraNode(name, false);
}

SklExtraNodeData* SkeletonInstance::GetOrCreateExtraNode(const Symbol& name, bool create)
{
    for (SklExtraNodeData* extra = mExtraNodes.GetHead(); extra != nullptr;
         extra = LinkedList<SklExtraNodeData>::Next(extra))
        if (extra->GetNode().mName == name)
            return extra;
    if (!create)
        return nullptr;
    auto* extra = new SklExtraNodeData();
    extra->GetNode().mName = name;
    extra->GetNode().SetAgent(mpAgent.Get());
    mExtraNodes.AddTail(extra);
    return extra;
}

namespace
{
// A must follow B: A's node is B's, lies under it, or is (or lies under) a later sibling of it.
bool ExtraNodeDependsOn(Node& a, Node& b)
{
    if (&a == &b || b.ContainsNode(&a))
        return true;
    for (Node* sibling = b.mpNextSibling; sibling != nullptr; sibling = sibling->mpNextSibling)
        if (sibling->ContainsNode(&a))
            return true;
    return false;
}
} // namespace

void SkeletonInstance::SortExtraNodes()
{
    // Each move puts a node that must come first at the head; a list of n nodes needs at most n*n
    // moves, so the bound only stops a tangle of nodes that depend on each other.
    const int32_t limit = mExtraNodes.GetCount() * mExtraNodes.GetCount() + 1;
    for (int32_t moves = 0; moves < limit; ++moves)
    {
        SklExtraNodeData* moved = nullptr;
        for (SklExtraNodeData* a = mExtraNodes.GetHead(); a != nullptr && moved == nullptr;
             a = LinkedList<SklExtraNodeData>::Next(a))
            for (SklExtraNodeData* b = LinkedList<SklExtraNodeData>::Next(a); b != nullptr;
                 b = LinkedList<SklExtraNodeData>::Next(b))
                if (ExtraNodeDependsOn(a->GetNode(), b->GetNode()))
                {
                    moved = b;
                    break;
                }
        if (moved == nullptr)
            return;
        mExtraNodes.Remove(moved);
        mExtraNodes.InsertBefore(moved, mExtraNodes.GetHead());
    }
}

// ---- IK -----------------------------------------------------------------------------------------

void SkeletonInstance::SetIKSkeleton(std::unique_ptr<IKSkeleton> skeleton)
{
    mpIKSkeleton = std::move(skeleton);
}

void SkeletonInstance::AddIKModule(InverseKinematicsBase* pModule)
{
    if (pModule == nullptr)
        return;
    mIKModules.push_back(pModule);
    pModule->MarkJoints(*this);
    if (PlaybackController* controller = pModule->GetController())
    {
        auto* delegate =
            NewMethodDelegate<SkeletonInstance, PlaybackController*>(this, &SkeletonInstance::OnIKControllerStopped);
        if (delegate != nullptr && !controller->GetStoppedCallbacks().AddCallback(delegate))
            delete delegate;
    }
}

void SkeletonInstance::OnIKControllerStopped(PlaybackController* pController)
{
    bool removed = false;
    for (size_t i = 0; i < mIKModules.size();)
    {
        InverseKinematicsBase* module = mIKModules[i];
        if (module->GetController() != pController)
        {
            ++i;
            continue;
        }
        if (pController != nullptr)
            RemoveStoppedDelegate(pController, this);
        mIKModules.erase(mIKModules.begin() + static_cast<std::ptrdiff_t>(i));
        module->Detach();
        removed = true;
    }
    if (removed)
        RemarkIKJoints();
}

void SkeletonInstance::RemoveIKModule(InverseKinematicsBase* pModule)
{
    const auto end = std::remove(mIKModules.begin(), mIKModules.end(), pModule);
    if (end == mIKModules.end())
        return;
    mIKModules.erase(end, mIKModules.end());
    PlaybackController* controller = pModule->GetController();
    const bool shared = std::any_of(mIKModules.begin(), mIKModules.end(), [controller](InverseKinematicsBase* other) {
        return other->GetController() == controller;
    });
    if (controller != nullptr && !shared)
        RemoveStoppedDelegate(controller, this);
    pModule->Detach();
    RemarkIKJoints();
}

void SkeletonInstance::RemarkIKJoints()
{
    for (int32_t i = 0; i < mNodes.GetSize(); ++i)
        mNodes[i].mFlags &= ~SklNodeData::eFlag_DrivenByIK;
    for (InverseKinematicsBase* module : mIKModules)
        module->MarkJoints(*this);
    if (mIKModules.empty())
        mpIKSkeleton.reset();
}

// ---- Homogenous info ----------------------------------------------------------------------------

void SkeletonInstance::ResetHomogenousInfo(const Handle<Skeleton>& hSkeleton)
{
    Skeleton* skeleton = hSkeleton.GetObject();
    if (skeleton == nullptr)
        return;
    skeleton->ComputeRestData();
    for (int32_t e = 0; e < skeleton->GetEntryCount(); ++e)
    {
        const Skeleton::Entry& entry = skeleton->GetEntry(e);
        SklNodeData* joint = FindNodeData(entry.mJointName);
        if (joint == nullptr)
            continue;
        joint->mFlags = static_cast<int32_t>(entry.mFlags.mFlags);
        joint->SetRestFromEntry(entry);
    }
    UpdateInverseRests();
}
