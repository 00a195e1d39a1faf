// Attaching a look-at to the controller of the chore resource that plays it: the resource's keys
// feed the look-at (callbacks registered once per property set, then called once), the controller
// keeps one instance data for the host agent (its four "Look-at ..." keys likewise), and with
// "Rotate Host Node" the procedural value goes to the chore agent, on the private node or in the
// whole-skeleton pose.

#include "chore/AttachToControllerInfo.h"
#include "chore/ChoreAgentInst.h"
#include "chore/ChoreResource.h"
#include "playback/PlaybackController.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/PropertySet.h"
#include "scene/agent/Agent.h"
#include "skeleton/Procedural_AnimatedLookAt_Value.h"
#include "skeleton/Procedural_LookAt.h"
#include "skeleton/Procedural_LookAt_Value.h"
#include "skeleton/SkeletonInstance.h"

namespace
{
// The value flags attach sets: not deleted with its mixer contribution, refreshed by its owner.
constexpr uint32_t kLookAtValueRefreshFlag = 0x80000;

const Symbol kUsePrivateNodeKey("Use Private Node");
const Symbol kTargetAgentKey("Target Agent");
const Symbol kTargetNodeKey("Target Agent Node");
const Symbol kTargetOffsetKey("Target Agent Node Offset");
const Symbol kRotateHostNodeKey("Rotate Host Node");
const Symbol kXAxisChoreKey("X Axis Chore");
const Symbol kYAxisChoreKey("Y Axis Chore");
const Symbol kHostNodeKey("Host Agent Node");
const Symbol kConstraintsKey("Constraints");
const Symbol kComputeStageKey("Compute Stage");
} // namespace

void Procedural_LookAt::ListenToProps(PropertySet* pProps)
{
    if (pProps == mpProps.Get())
        return;
    if (PropertySet* old = mpProps.Get())
        old->RemoveAllCallbacks(this, Symbol());
    mpProps = pProps;
    if (pProps == nullptr)
        return;
    pProps->AddKeyCallback(kUsePrivateNodeKey, NewMethodDelegate(this, &Procedural_LookAt::SetUsePrivateNode));
    pProps->AddKeyCallback(kTargetAgentKey, NewMethodDelegate(this, &Procedural_LookAt::SetTargetAgent));
    pProps->AddKeyCallback(kTargetNodeKey, NewMethodDelegate(this, &Procedural_LookAt::SetTargetNode));
    pProps->AddKeyCallback(kTargetOffsetKey, NewMethodDelegate(this, &Procedural_LookAt::SetTargetOffset));
    pProps->AddKeyCallback(kRotateHostNodeKey, NewMethodDelegate(this, &Procedural_LookAt::SetRotateHostNode));
    pProps->AddKeyCallback(kXAxisChoreKey, NewMethodDelegate(this, &Procedural_LookAt::SetXAxisChore));
    pProps->AddKeyCallback(kYAxisChoreKey, NewMethodDelegate(this, &Procedural_LookAt::SetYAxisChore));
    pProps->AddKeyCallback(kHostNodeKey, NewMethodDelegate(this, &Procedural_LookAt::SetHostNode));
    pProps->AddKeyCallback(kConstraintsKey, NewMethodDelegate(this, &Procedural_LookAt::SetConstraints));
    pProps->AddKeyCallback(kComputeStageKey, NewMethodDelegate(this, &Procedural_LookAt::SetComputeStage));
}

void Procedural_LookAt_InstanceData::ListenToHostAgent()
{
    Agent* host = mpHostAgent.Get();
    PropertySet* props = host != nullptr ? host->GetAgentProps() : nullptr;
    if (props == nullptr)
        return;
    props->RemoveAllCallbacks(this, Symbol());
    props->AddKeyCallback(PropertyKeys::LookAtActive,
                          NewMethodDelegate(this, &Procedural_LookAt_InstanceData::SetLookAtActive));
    props->AddKeyCallback(PropertyKeys::LookAtBufferAngle,
                          NewMethodDelegate(this, &Procedural_LookAt_InstanceData::SetBufferAngle));
    props->AddKeyCallback(PropertyKeys::LookAtMinBufferAngle,
                          NewMethodDelegate(this, &Procedural_LookAt_InstanceData::SetMinBufferAngle));
    props->AddKeyCallback(PropertyKeys::LookAtFadeTime,
                          NewMethodDelegate(this, &Procedural_LookAt_InstanceData::SetFadeTime));
    props->CallAllCallbacks(static_cast<const void*>(this));
}

Procedural_LookAt_InstanceData::~Procedural_LookAt_InstanceData()
{
    if (SkeletonInstance* skeletonInstance = mpSkeletonInstance.Get())
        skeletonInstance->mDependencies.Remove(&mDependency);
    Agent* host = mpHostAgent.Get();
    if (PropertySet* props = host != nullptr ? host->GetAgentProps() : nullptr)
        props->RemoveAllCallbacks(this, Symbol());
    delete mpAnimatedValue.Get();
}

void Procedural_LookAt::AttachToController(ChoreAttachRequest& request)
{
    auto* info = dynamic_cast<AttachToControllerInfo*>(&request);
    PlaybackController* controller = info != nullptr ? info->mpController : nullptr;
    if (controller == nullptr || info->mpResource == nullptr)
        return;
    PropertySet* props = &info->mpResource->GetResourceProperties();
    ListenToProps(props);
    Agent* agent = info->mpAgentInst != nullptr ? info->mpAgentInst->GetAgent() : nullptr;

    auto* instance = controller->GetObjData<Procedural_LookAt_InstanceData>(Symbol());
    if (instance == nullptr)
    {
        instance = new Procedural_LookAt_InstanceData();
        if (!controller->AddObjData(Symbol(), instance))
        {
            delete instance;
            return;
        }
    }
    if (!instance->mpHostAgent && agent != nullptr)
        BindHost(*instance, agent);
    instance->mpChoreInst = info->mpAgentInst != nullptr ? info->mpAgentInst->GetChoreInst() : nullptr;
    instance->mpResource = info->mpResource;
    instance->mpLookAt = this;
    instance->mpController = controller;
    if (agent != nullptr)
        instance->ListenToHostAgent();
    props->CallAllCallbacks(static_cast<const void*>(this));

    if (mbRotateHostNode)
    {
        if (mbUsePrivateNode)
            LinkPrivateNode(*instance);
        Procedural_LookAt_Value* value = mpProceduralValue.Get();
        if (value == nullptr)
        {
            value = new Procedural_LookAt_Value();
            mpProceduralValue = value;
            value->mpLookAt = this;
            SetHostNode(mHostNode);
            value->mFlags.Clear(eAnimValue_OwnedByHolder);
            value->mFlags.Set(kLookAtValueRefreshFlag);
        }
        info->ApplyResources(*value, false);
    }
    if (mhXAxisChore.HasObject() || mhYAxisChore.HasObject())
    {
        Procedural_AnimatedLookAt_Value* value = instance->mpAnimatedValue.Get();
        if (value == nullptr)
        {
            value = new Procedural_AnimatedLookAt_Value(*this, *instance);
            instance->mpAnimatedValue = value;
            value->mName = Symbol("SkeletonPose");
            value->SetMixFlags(Procedural_AnimatedLookAt_Value::kPoseKind);
            value->mFlags.Set(eAnimValue_SkipNameGather);
            value->mFlags.Clear(eAnimValue_OwnedByHolder);
            value->mFlags.Set(kLookAtValueRefreshFlag);
        }
        info->ApplyResources(*value, false);
    }
    // The host chain follows the host node the keys named.
    BindHost(*instance, agent);
}
