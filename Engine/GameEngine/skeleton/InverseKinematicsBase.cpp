#include "skeleton/InverseKinematicsBase.h"

#include "animation/ChoreAttachRequest.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "properties/PropertySet.h"
#include "scene/agent/Agent.h"
#include "skeleton/IKAnimatedValue.h"
#include "skeleton/SkeletonInstance.h"

InverseKinematicsBase::InverseKinematicsBase(const InverseKinematicsBase&) : InverseKinematicsBase() {}

InverseKinematicsBase::~InverseKinematicsBase()
{
    // Still attached: the instance lets this module go (its controller's other modules stay).
    if (mpSkeletonInstance != nullptr)
        mpSkeletonInstance->RemoveIKModule(this);
    if (mpSkeletonInstance != nullptr)
        Detach();
}

void InverseKinematicsBase::MarkJoints(SkeletonInstance& instance)
{
    for (int32_t i = 0; i < mAnimation.mValues.GetSize(); ++i)
        if (AnimationValueInterfaceBase* value = mAnimation.mValues[i].Get())
            if (SklNodeData* joint = instance.FindNodeData(value->mName))
                joint->mFlags |= SklNodeData::eFlag_DrivenByIK;
}

void InverseKinematicsBase::RemoveKeyCallbacks()
{
    if (mpProps != nullptr)
        mpProps->RemoveAllCallbacks(this, Symbol());
}

void InverseKinematicsBase::Detach()
{
    RemoveKeyCallbacks();
    mpProps = nullptr;
    mpSkeletonInstance = nullptr;
    mpController = nullptr;
}

void InverseKinematicsBase::ResetWeights()
{
    for (int32_t i = 0; i < mAnimation.mValues.GetSize(); ++i)
        if (auto* value = dynamic_cast<IKAnimatedValue*>(mAnimation.mValues[i].Get()))
            value->mWeight = 0.0f;
}

void InverseKinematicsBase::AddJointValue(const Symbol& joint)
{
    mAnimation.mValues.Push(Ptr<AnimationValueInterfaceBase>(new IKAnimatedValue(this, joint)));
}

bool InverseKinematicsBase::AttachToController(ChoreAttachRequest& record)
{
    return Attach(record.GetAgent(), record.GetResourceProperties(), record.GetController(), &record);
}

bool InverseKinematicsBase::Attach(Agent* pAgent, PropertySet* pResourceProps, PlaybackController* pController,
                                   ChoreAttachRequest* pRequest)
{
    const Ptr<PlaybackController> held(pController);
    ReleaseAttachment();
    // Attached before: that instance lets the module go first.
    if (mpSkeletonInstance != nullptr)
        mpSkeletonInstance->RemoveIKModule(this);
    SkeletonInstance* instance = SkeletonInstance::FindForAgent(pAgent);
    if (instance == nullptr)
        return true;
    mpSkeletonInstance = instance;
    mpController = held;
    mpProps = pResourceProps;
    RemoveKeyCallbacks();
    SetupKeys();
    if (pRequest != nullptr)
        PerformMetaOperation(&mAnimation, ::GetMetaClassDescription<Animation>(), nullptr, eMetaOpId_AttachToController,
                             nullptr, pRequest);
    instance->AddIKModule(this);
    return true;
}
