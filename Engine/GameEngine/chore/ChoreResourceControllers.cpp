// The controllers of one agent instance's resources: a child of the chore controller for every
// enabled resource, bound to the resource's control curves through the agent instance's sync
// values, and the resource's object and control animation attached to it. Also the chore's own
// answer to the attach operation: a chore played as a resource of another chore.

#include "chore/Chore.h"

#include "animation/KeyframedValueInstantiations.h"
#include "chore/AttachToControllerInfo.h"
#include "chore/ChoreAgent.h"
#include "chore/ChoreAgentInst.h"
#include "chore/ChoreInst.h"
#include "chore/ChoreKeys.h"
#include "chore/ChoreResource.h"
#include "chore/ClipResourceFilter.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "scene/agent/Agent.h"
#include "scene/logic/Rules.h"

namespace
{
constexpr int32_t kAbsoluteNodeKind = 7;

const Symbol& TargetedBlockingKey()
{
    static const Symbol sKey("Chore Resource- Targeted Blocking Agent Names");
    return sKey;
}

const Symbol& AgentNameRemapKey()
{
    static const Symbol sKey("Chore- Agent Name Remap");
    return sKey;
}

bool ResourceRuleRefuses(ChoreResource& resource)
{
    if (!resource.HasEnabledRule())
        return false;
    Rule* rule = resource.GetEnabledRule();
    return rule != nullptr && !rule->IsEmpty() && !rule->Evaluate();
}

// Runs operation 3 of the type on the object with the record (a type without it does nothing).
void AttachObject(void* object, MetaClassDescription* type, AttachToControllerInfo& record)
{
    if (object != nullptr && type != nullptr && type->GetOperation(eMetaOpId_AttachToController) != nullptr)
        PerformMetaOperation(object, type, nullptr, eMetaOpId_AttachToController, nullptr, &record);
}

// The resource controller's flags from the resource's own.
void SetResourceControllerFlags(PlaybackController& controller, const ChoreResource& resource)
{
    auto follow = [&controller](bool on, uint32_t bit) {
        if (on)
            controller.mFlags.Set(bit);
        else
            controller.mFlags.Clear(bit);
    };
    const uint32_t flags = resource.GetFlags();
    follow(resource.IsNoPose(), PlaybackController::eController_NoPose);
    follow((flags & ChoreResource::eFlag_ControllerFlag8000000) != 0, PlaybackController::eController_Mirrored);
    follow((flags & ChoreResource::eFlag_AbsoluteNodeAsRelative) != 0, PlaybackController::eController_RelativeMover);
    if (flags & ChoreResource::eFlag_ControllerFlag10000)
        controller.mFlags.Set(PlaybackController::eController_Music);
}
} // namespace

void Chore::CreateResourceControllers(const Ptr<ChoreAgentInst>& agentInst, const Ptr<ChoreAgent>& choreAgent,
                                      const Ptr<PlaybackController>& controller)
{
    if (!agentInst || !choreAgent)
        return;
    ClipResourceFilter* agentFilter = nullptr;
    if (ChoreInst* inst = agentInst->GetChoreInst(); inst != nullptr && inst->mpClipFilter != nullptr)
        if (!inst->mpClipFilter->IncludesAgent(choreAgent->mAgentName, &agentFilter))
            return;
    Chore* base = GetBaseChore();
    for (int32_t position = 0; position < choreAgent->GetNumResources(); ++position)
    {
        ChoreResource* resource = GetResource(choreAgent->GetResourceIndex(position));
        if (resource == nullptr || !resource->IsEnabled() || ResourceRuleRefuses(*resource))
            continue;
        if (agentFilter != nullptr && !agentFilter->Includes(resource->GetResName()))
            continue;
        Ptr<PlaybackController> own(PlaybackController::New());
        if (!own)
            continue;
        own->mFlags.Set(PlaybackController::eController_ExternallyDriven);
        own->SetParent(controller);
        own->SetLength(resource->GetResLength());
        own->SetPriority(resource->GetPriority());
        own->SetName(resource->GetResName());
        SetResourceControllerFlags(*own, *resource);

        Animation& control = resource->GetControlAnimation();
        AnimationValueInterfaceBase* time = control.FindValue(Symbol("time"), nullptr, 0, 0);
        if (time != nullptr)
            agentInst->AddSync(ChoreAgentInst::eSync_Time, own, time);
        else if (controller)
            own->SyncTimeToParent();
        if (AnimationValueInterfaceBase* contribution = control.FindValue(Symbol("contribution"), nullptr, 0, 0))
            agentInst->AddSync(ChoreAgentInst::eSync_Contribution, own, contribution);
        if (AnimationValueInterfaceBase* additive = control.FindValue(Symbol("additive"), nullptr, 0, 0))
            agentInst->AddSync(ChoreAgentInst::eSync_Additive, own, additive);

        PropertySet& properties = resource->GetResourceProperties();
        if (properties.ExistKey(TargetedBlockingKey(), true) && !properties.IsKeyOnlyLocal(TargetedBlockingKey()))
            properties.MakeKeyLocal(TargetedBlockingKey());

        AttachToControllerInfo record;
        record.mpAgentInst = agentInst.Get();
        record.mpResource = resource;
        record.mpController = own.Get();
        record.mpTimeValue = time;
        record.mpAbsoluteNodeValue =
            control.FindValue(ChoreKeys::kAbsoluteNode, GetMetaClassDescription<Transform>(), kAbsoluteNodeKind, 0);
        record.mpTargetedBlockingValue = properties.GetKeyValue<KeyframedValue<uint64_t>>(TargetedBlockingKey());

        if (!resource->IsAgentResource())
        {
            HandleBase handle = resource->GetObjectHandle();
            void* object = handle.GetObject();
            MetaClassDescription* type = handle.GetTypeDescription();
            if (object != nullptr && type != nullptr)
            {
                type->CastToConcreteObject(&object, &type);
                if (type == GetMetaClassDescription<Chore>())
                {
                    auto* nested = static_cast<Chore*>(object);
                    if (nested->GetBaseChore() != base)
                        object = nested->GetMasterCut();
                }
                AttachObject(object, type, record);
            }
        }
        AttachObject(&control, control.GetMetaClassDescription(), record);

        if (controller)
        {
            own->CompleteWithParentToo();
            own->FollowParentPlayState();
        }
    }
}

int32_t Chore::MetaOperation_AttachToController(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                void* pUserData)
{
    auto* chore = static_cast<Chore*>(pObj);
    auto* record = static_cast<AttachToControllerInfo*>(pUserData);
    if (chore == nullptr || record == nullptr || record->mpController == nullptr || record->mpAgentInst == nullptr)
        return eMetaOp_Succeed;
    Ptr<PlaybackController> controller(record->mpController);
    if (HandleObjectInfo* own = chore->GetHandleObjectInfo())
        controller->AddResourceLock(own);

    auto* inst = new ChoreInst();
    if (inst == nullptr)
        return eMetaOp_Succeed;
    if (!controller->AddObjData(Symbol(), inst))
    {
        delete inst;
        return eMetaOp_Succeed;
    }
    inst->SetChore(chore->GetHandle());
    inst->SetController(controller);
    ChoreInst* outer = record->mpAgentInst->GetChoreInst();
    inst->mpParentInst = outer;
    inst->mpClipFilter = record->mpResource != nullptr ? record->mpResource->GetClipResourceFilter() : nullptr;

    const ChoreAgent* outerAgent = record->mpAgentInst->GetChoreAgent();
    String name = outerAgent != nullptr ? outerAgent->mAgentName : String();
    const Map<String, String>* names =
        record->mpResource != nullptr
            ? record->mpResource->GetResourceProperties().GetKeyValue<Map<String, String>>(AgentNameRemapKey())
            : nullptr;
    if (names != nullptr)
        if (const auto found = names->find(name); found != names->end())
            name = found->second;

    int32_t index = chore->FindAgentIndex(Symbol(name.c_str()));
    for (const char* fallback : {"default", "Default", "DEFAULT"})
        if (index < 0)
            index = chore->FindAgentIndex(Symbol(fallback));
    Ptr<ChoreAgent> innerAgent(chore->GetAgent(index));
    if (!innerAgent || (!innerAgent->mAgentEnabledRule.IsEmpty() && !innerAgent->mAgentEnabledRule.Evaluate()))
        return eMetaOp_Succeed;

    Map<String, String> remap;
    if (names != nullptr && outer != nullptr)
        for (const auto& [from, to] : *names)
            remap[outer->RemapAgentName(from, false)] = to;
    Ptr<ChoreAgentInst> innerInst;
    Agent* agent = record->mpAgentInst->GetAgent();
    inst->CreateAgentInst(innerInst, innerAgent, Ptr<Agent>(agent), remap.empty() ? nullptr : &remap);
    if (ChoreAgentInst* forAgent = inst->FindAgentInst(agent))
    {
        AttachToControllerInfo nested = *record;
        nested.mpNestedAgentInst = innerInst.Get();
        AttachObject(&forAgent->mAnimation, forAgent->mAnimation.GetMetaClassDescription(), nested);
    }
    return eMetaOp_Succeed;
}
