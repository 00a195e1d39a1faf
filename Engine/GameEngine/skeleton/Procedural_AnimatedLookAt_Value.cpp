#include "skeleton/Procedural_AnimatedLookAt_Value.h"

#include <memory>
#include <new>

#include "animation/AnimOrChore.h"
#include "animation/AnimationAttach.h"
#include "animation/MixerScratch.h"
#include "animation/MixerTypeRules.h"
#include "animation/SkeletonPoseCompoundValue.h"
#include "chore/Chore.h"
#include "chore/ChoreAgent.h"
#include "chore/ChoreAgentInst.h"
#include "chore/ChoreInst.h"
#include "chore/ChoreResource.h"
#include "core/memory/ThreadTempAlloc.h"
#include "core/object/FunctionBase.h"
#include "core/thread/FrameTimer.h"
#include "properties/EnginePropertyKeys.h"
#include "scene/agent/Agent.h"
#include "skeleton/LookAtWalkAnimatorHooks.h"
#include "skeleton/Procedural_LookAt.h"
#include "skeleton/Procedural_LookAt_Value.h"

namespace
{
const Symbol& AxisPoseName()
{
    static const Symbol sName("SkeletonPose");
    return sName;
}

bool IsEmptyAxis(const AnimOrChore& axis)
{
    return axis.mhAnim.IsNull() && axis.mhChore.IsNull();
}

constexpr const char* kDefaultChoreAgentName = "default";

// Every agent of the axis chore whose name the look resource's remap (its parents searched), then
// the playing chore instance's remap chain, turn into another.
Map<String, String> AxisAgentRemap(const Procedural_LookAt_InstanceData& instance, const Chore& chore)
{
    const Map<String, String>* names =
        instance.mpResource != nullptr ? instance.mpResource->GetResourceProperties().GetKeyValue<Map<String, String>>(
                                             PropertyKeys::ChoreAgentNameRemap)
                                       : nullptr;
    Map<String, String> remap;
    for (int32_t i = 0; i < chore.GetNumAgents(); ++i)
    {
        const ChoreAgent* agent = chore.GetAgent(i);
        if (agent == nullptr)
            continue;
        String name = agent->mAgentName;
        if (names != nullptr)
            if (const auto found = names->find(name); found != names->end())
                name = found->second;
        if (instance.mpChoreInst != nullptr)
            name = instance.mpChoreInst->RemapAgentName(name, true);
        if (name != agent->mAgentName)
            remap[agent->mAgentName] = name;
    }
    return remap;
}

void RemoveAxisStoppedDelegate(PlaybackController* controller, Procedural_AnimatedLookAt_Value* value)
{
    MethodOptimizedImpl<Procedural_AnimatedLookAt_Value, PlaybackController*> pattern(
        value, &Procedural_AnimatedLookAt_Value::OnAxisControllerStopped);
    controller->GetStoppedCallbacks().RemoveCallback(&pattern);
}
} // namespace

Procedural_AnimatedLookAt_Value::Procedural_AnimatedLookAt_Value(Procedural_LookAt& lookAt,
                                                                 Procedural_LookAt_InstanceData& instance)
    : mpLookAt(&lookAt)
{
    mMixer.mName = AxisPoseName();
    mMixer.mpParentNode = this;
    mpXController = CreateAxisController(instance, lookAt.mhXAxisChore);
    mpYController = CreateAxisController(instance, lookAt.mhYAxisChore);
    BindAxisResource(instance, lookAt.mhXAxisChore, mpXController.Get(), eAxis_X);
    BindAxisResource(instance, lookAt.mhYAxisChore, mpYController.Get(), eAxis_Y);
    Refresh();
}

Procedural_AnimatedLookAt_Value::~Procedural_AnimatedLookAt_Value()
{
    for (Ptr<PlaybackController>* controller : {&mpXController, &mpYController})
    {
        const Ptr<PlaybackController> axis = *controller;
        if (!axis)
            continue;
        RemoveAxisStoppedDelegate(axis.Get(), this);
        mMixer.RemoveValuesOfController(axis.Get());
        *controller = nullptr;
        axis->Kill();
    }
}

Ptr<PlaybackController> Procedural_AnimatedLookAt_Value::CreateAxisController(Procedural_LookAt_InstanceData& instance,
                                                                              const AnimOrChore& axis)
{
    if (IsEmptyAxis(axis))
        return nullptr;
    Ptr<PlaybackController> controller(PlaybackController::New());
    if (!controller)
        return nullptr;
    controller->mFlags.Set(PlaybackController::eController_ExternallyDriven);
    controller->SetParent(Ptr<PlaybackController>(instance.mpController));
    controller->SetLength(axis.GetLength());
    if (const ChoreResource* resource = instance.mpResource)
    {
        controller->SetPriority(resource->GetPriority());
        if (resource->IsNoPose())
            controller->mFlags.Set(PlaybackController::eController_NoPose);
    }
    controller->SetName(axis.GetName());
    if (instance.mpController != nullptr)
    {
        controller->CompleteWithParentToo();
        controller->FollowParentPlayState();
    }
    return controller;
}

void Procedural_AnimatedLookAt_Value::BindAxisResource(Procedural_LookAt_InstanceData& instance,
                                                       const AnimOrChore& axis, PlaybackController* pController,
                                                       Axis which)
{
    if (IsEmptyAxis(axis) || pController == nullptr)
        return;
    if (HandleObjectInfo* record = axis.GetHandle().GetHandleObjectInfo())
        pController->AddResourceLock(record);
    if (Chore* chore = axis.mhChore.GetObject())
        (which == eAxis_X ? mpXAgentInst : mpYAgentInst) = BindAxisChore(instance, *chore, pController);
    else if (Animation* animation = axis.mhAnim.GetObject())
    {
        SkeletonPoseCompoundValue* compound = nullptr;
        for (int32_t i = 0; i < animation->mValues.GetSize(); ++i)
        {
            AnimationValueInterfaceBase* value = animation->mValues[i].Get();
            if (value == nullptr)
                continue;
            if (value->GetValueKind() == kPoseKind)
                mMixer.AddValue(pController, std::unique_ptr<AnimationValueInterfaceBase>(value), HandleBase(),
                                PoseUnitWeights());
            else if (value->GetValueKind() == eAttachKind_SkeletonPose && value->AsMixerBase() == nullptr)
            {
                if (compound == nullptr)
                    compound = SkeletonPoseCompoundValue::Create(AxisPoseName(), value);
                if (compound != nullptr)
                    compound->AddEntry(value, 1.0f);
            }
        }
        if (compound != nullptr)
            mMixer.AddValue(pController, std::unique_ptr<AnimationValueInterfaceBase>(compound), HandleBase(),
                            PoseUnitWeights());
    }
    auto* delegate = NewMethodDelegate<Procedural_AnimatedLookAt_Value, PlaybackController*>(
        this, &Procedural_AnimatedLookAt_Value::OnAxisControllerStopped);
    if (delegate != nullptr && !pController->GetStoppedCallbacks().AddCallback(delegate))
        delete delegate;
}

ChoreAgentInst* Procedural_AnimatedLookAt_Value::BindAxisChore(Procedural_LookAt_InstanceData& instance, Chore& chore,
                                                               PlaybackController* pController)
{
    auto* choreInst = new (std::nothrow) ChoreInst();
    if (choreInst == nullptr)
        return nullptr;
    if (!pController->AddObjData(Symbol(), choreInst))
    {
        delete choreInst;
        return nullptr;
    }
    choreInst->SetChore(chore.GetHandle());
    choreInst->SetController(Ptr<PlaybackController>(pController));
    const Map<String, String> remap = AxisAgentRemap(instance, chore);
    Agent* host = instance.mpHostAgent.Get();
    String hostName = host != nullptr ? host->GetName() : String(kDefaultChoreAgentName);
    if (const auto found = remap.find(hostName); found != remap.end())
        hostName = found->second;
    int32_t index = chore.FindAgentIndex(Symbol(hostName.c_str()));
    if (index < 0 && hostName != String(kDefaultChoreAgentName))
        index = chore.FindAgentIndex(Symbol(kDefaultChoreAgentName));
    if (index < 0)
        return nullptr;
    Ptr<ChoreAgentInst> agentInst;
    choreInst->CreateAgentInst(agentInst, Ptr<ChoreAgent>(chore.GetAgent(index)), Ptr<Agent>(host), &remap);
    if (!agentInst)
        return nullptr;
    Animation& animation = agentInst->mAnimation;
    if (HandleObjectInfo* record = animation.GetHandleObjectInfo())
        pController->AddResourceLock(record);
    for (int32_t i = 0; i < animation.mValues.GetSize(); ++i)
    {
        AnimationValueInterfaceBase* value = animation.mValues[i].Get();
        if (value != nullptr && value->GetValueKind() == kPoseKind)
            mMixer.AddValue(pController, std::unique_ptr<AnimationValueInterfaceBase>(value), HandleBase(),
                            PoseUnitWeights());
    }
    return agentInst.Get();
}

void Procedural_AnimatedLookAt_Value::DropAxisController(Ptr<PlaybackController>& controller)
{
    const Ptr<PlaybackController> axis = controller;
    controller = nullptr;
    mMixer.RemoveValuesOfController(axis.Get());
    RemoveAxisStoppedDelegate(axis.Get(), this);
}

void Procedural_AnimatedLookAt_Value::OnAxisControllerStopped(PlaybackController* pController)
{
    if (pController == nullptr)
        return;
    if (pController == mpXController.Get())
    {
        mpXAgentInst = nullptr;
        DropAxisController(mpXController);
    }
    else if (pController == mpYController.Get())
    {
        mpYAgentInst = nullptr;
        DropAxisController(mpYController);
    }
}

MetaClassDescription* Procedural_AnimatedLookAt_Value::GetValueClassDescription() const
{
    return mMixer.GetValueClassDescription();
}

void Procedural_AnimatedLookAt_Value::Refresh()
{
    mMixer.SortValues();
    mFlags.Clear(eMixer_Dirty);
    if (mMixer.mFlags.Test(eMixer_NoActiveValues))
        mFlags.Set(eMixer_NoActiveValues);
    else
        mFlags.Clear(eMixer_NoActiveValues);
}

bool Procedural_AnimatedLookAt_Value::RemoveValuesOfController(PlaybackController* pController)
{
    return mMixer.RemoveValuesOfController(pController);
}

void Procedural_AnimatedLookAt_Value::ComputeValue(void* pOutput, PlaybackController* pController, float time,
                                                   const float* pContribution)
{
    auto* instance =
        pController != nullptr ? pController->GetObjData<Procedural_LookAt_InstanceData>(Symbol()) : nullptr;
    if (instance == nullptr || mpLookAt == nullptr || pOutput == nullptr || pContribution == nullptr)
        return;
    ComputeFor(*instance, pOutput, pController, time, pContribution, LookAtTimeStep(instance->mpHostAgent.Get()),
               FrameTimer::GetFrameNumber(),
               pController->mFlags.Test(Procedural_LookAt_Value::kWalkPoseControllerFlag));
}

void Procedural_AnimatedLookAt_Value::ParkAxes(float percent)
{
    for (PlaybackController* controller : {mpXController.Get(), mpYController.Get()})
        if (controller != nullptr)
            controller->SetTimePercent(percent);
}

void Procedural_AnimatedLookAt_Value::SetAxisTime(PlaybackController* pController, ChoreAgentInst* pAgentInst,
                                                  float weight)
{
    if (pController == nullptr)
        return;
    const float t = (weight + 1.0f) * 0.5f;
    if (pAgentInst != nullptr)
        pAgentInst->UpdateTimeSync(t * pController->mLength);
    else
        pController->SetTimePercent(t);
}

void Procedural_AnimatedLookAt_Value::ComputeFor(Procedural_LookAt_InstanceData& instance, void* pOutput,
                                                 PlaybackController* pController, float time,
                                                 const float* pContribution, float timeStep, int32_t frame,
                                                 bool walkPoseController)
{
    auto& pose = *static_cast<SkeletonPose*>(pOutput);
    Agent* host = instance.mpHostAgent.Get();
    const std::optional<float> weight = instance.mFade.StepFrame(timeStep, frame);
    if (!weight)
    {
        ClearLookAtWalkPose(host);
        if (pose.mpContribution != nullptr && pose.mBoneCapacity > 0)
            pose.mpContribution[0] = 0.0f;
        pose.mCoverage = ePoseCoverage_None;
        ParkAxes(0.5f);
        return;
    }
    if (!mpXController && !mpYController)
        return;
    LookAtAngles angles;
    if (mpLookAt->ComputeAngles(instance, timeStep, angles))
    {
        SetAxisTime(mpXController.Get(), mpXAgentInst, angles.mLeftRightWeight);
        SetAxisTime(mpYController.Get(), mpYAgentInst, angles.mUpDownWeight);
    }
    // The contributions scaled by the fade, in whole groups of four as the pose lays its bones out.
    const int32_t count = (pose.mBoneCapacity + 3) & ~3;
    FrameTempScope scope;
    MixerScratch<float, 64> scaled(count);
    if (count > 0 && scaled.Data() == nullptr)
        return;
    for (int32_t i = 0; i < pose.mBoneCapacity; ++i)
        scaled.Data()[i] = pContribution[i] * *weight;
    for (int32_t i = pose.mBoneCapacity; i < count; ++i)
        scaled.Data()[i] = 0.0f;
    mMixer.ComputeValue(pOutput, pController, time, scaled.Data());
    if (Procedural_LookAt::IsAnimatedLookAtOn() &&
        mpLookAt->mLookAtComputeStage == Procedural_LookAt::eComputeStage_Idle)
        HandLookAtPoseToWalkAnimator(host, pose, walkPoseController);
}
