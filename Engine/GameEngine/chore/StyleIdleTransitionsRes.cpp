#include "chore/StyleIdleTransitionsRes.h"

#include "address/ResourceConcreteLocation.h"
#include "animation/KeyframedValue.h"
#include "animation/KeyframedValueInstantiations.h"
#include "chore/AttachToControllerInfo.h"
#include "chore/ChoreAgent.h"
#include "chore/ChoreAgentInst.h"
#include "chore/ChoreResource.h"
#include "chore/Style.h"
#include "chore/StyleIdlePrefs.h"
#include "chore/StyleIdleTransitionsResInst.h"
#include "core/diag/Diagnostics.h"
#include "core/object/FunctionBase.h"
#include "playback/PlaybackController.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"
#include "scene/agent/Agent.h"

namespace
{
using Inst = StyleIdleTransitionsResInst;

// Removes the instance's callback from the key, then adds it again: it is there once.
template <class Arg>
void HookOnce(PropertySet& props, const Symbol& key, Inst* inst, void (Inst::*method)(Arg))
{
    const MethodOptimizedImpl<Inst, Arg> pattern(inst, method);
    props.RemoveKeyCallback(key, &pattern);
    FunctionBase* delegate = NewMethodDelegate<Inst, Arg>(inst, method);
    if (delegate != nullptr && !props.AddKeyCallback(key, delegate))
        delete delegate;
}

template <class T>
void WriteKey(PropertySet& props, const Symbol& key, const T& value)
{
    props.CreateKeyIfMissing(key, GetMetaClassDescription<T>());
    if (PropertySet::KeyInfo* info = props.FindKeyInfo(key, PropertySet::eFind_Create))
        info->SetValue(&props, &value, GetMetaClassDescription<T>());
}

// A contribution curve of the chore binds the instance's sync value (a fresh one when it has none)
// to it.
ChoreAgentInst::SyncValue* BindContributionCurve(ChoreAgentInst::SyncValue* current, AnimationValueInterfaceBase* curve)
{
    ChoreAgentInst::SyncValue* sync = current != nullptr ? current : new ChoreAgentInst::SyncValue();
    if (sync == nullptr)
        return nullptr;
    sync->mpValue = curve;
    return sync;
}

// The chore drives the agent key of a control value it carries.
void HandOver(AttachToControllerInfo& record, AnimationValueInterfaceBase* value)
{
    if (value != nullptr && record.mpAgentInst != nullptr)
        record.mpAgentInst->ApplyResources(record, *value);
}
} // namespace

float StyleIdleTransitionsRes::GetLength()
{
    return StyleIdlePrefFloat(PropertyKeys::StyleIdleBaseTransitionTime, 0.5f);
}

bool StyleIdleTransitionsRes::AttachToController(AttachToControllerInfo& record)
{
    ChoreAgentInst* agentInst = record.mpAgentInst;
    Agent* agent = agentInst != nullptr ? agentInst->GetAgent() : nullptr;
    PropertySet* props = agent != nullptr ? agent->GetAgentProps() : nullptr;
    if (props == nullptr || record.mpController == nullptr || record.mpResource == nullptr)
    {
        const ChoreAgent* choreAgent = agentInst != nullptr ? agentInst->GetChoreAgent() : nullptr;
        EngineLog(LogLevel::Ordinary, "Style", "Failed Obtaining Agent from ChoreAgentInst with ChoreAgent %s\n",
                  choreAgent != nullptr ? choreAgent->GetAgentName().c_str() : "Invalid Chore Agent!");
        return false;
    }
    PlaybackController* controller = record.mpController;
    Inst* inst = controller->GetObjData<Inst>(Symbol());
    if (inst == nullptr)
    {
        inst = new Inst();
        if (inst == nullptr || !controller->AddObjData<Inst>(Symbol(), inst))
        {
            delete inst;
            return false;
        }
    }
    // A reused instance first lets go of the idle controllers its curves still drive.
    inst->SetIncomingController(nullptr);
    inst->SetOutgoingController(nullptr);
    inst->mpIdleTransRes = this;
    inst->mpAgentInst = agentInst;
    inst->FindStyleIdleTrack();
    inst->mpController = controller;
    {
        Callbacks& stopped = controller->GetStoppedCallbacks();
        const MethodOptimizedImpl<Inst, PlaybackController*> pattern(inst, &Inst::OnControllerStopped);
        stopped.RemoveCallback(&pattern);
        FunctionBase* delegate = NewMethodDelegate<Inst, PlaybackController*>(inst, &Inst::OnControllerStopped);
        if (delegate != nullptr && !stopped.AddCallback(delegate))
            delete delegate;
    }
    if (Style* style = Style::FindForAgent(agent))
        style->GetIdleManager().SetTransitions(Symbol(mGuideName.c_str()), inst);

    Animation& control = record.mpResource->GetControlAnimation();
    const auto controlValue = [&](const char* word) {
        return control.FindValue(Symbol(inst->GetKeyName(word).c_str()), nullptr, 0, 0);
    };
    const auto keyOf = [&](const char* word) { return Symbol(inst->GetKeyName(word).c_str()); };

    if (AnimationValueInterfaceBase* curve = controlValue("Incoming Contribution"))
        inst->SetIncomingSyncValue(BindContributionCurve(inst->mpIncomingSyncValue, curve));
    WriteKey(*props, keyOf("Incoming Contribution"), 0.0f);
    HookOnce<float>(*props, keyOf("Incoming Contribution"), inst, &Inst::OnIncomingContributionChanged);
    inst->mfIncomingContribution = 0.0f;

    if (AnimationValueInterfaceBase* curve = controlValue("Outgoing Contribution"))
        inst->SetOutgoingSyncValue(BindContributionCurve(inst->mpOutgoingSyncValue, curve));
    WriteKey(*props, keyOf("Outgoing Contribution"), 1.0f);
    HookOnce<float>(*props, keyOf("Outgoing Contribution"), inst, &Inst::OnOutgoingContributionChanged);
    inst->mfOutgoingContribution = 1.0f;

    const String transitionKey = inst->GetKeyName("Transition");
    // A transition value of another type than a string curve is refused (with a console line).
    if (KeyframedValue<String>* track = FindStringControlTrack(control, transitionKey.c_str(), "transition"))
    {
        HandOver(record, track);
        inst->SetTransitionTrack(track);
    }
    WriteKey(*props, keyOf("Transition"), String());
    HookOnce<String>(*props, keyOf("Transition"), inst, &Inst::OnTransitionChanged);
    inst->OnTransitionChanged(String());

    HandOver(record, controlValue("Owning Agent"));
    WriteKey(*props, keyOf("Owning Agent"), agent->mName);
    HandOver(record, controlValue("Style Guide Type"));
    WriteKey(*props, keyOf("Style Guide Type"), mGuideName);

    inst->SetTransitionProperties(props);
    return true;
}

bool StyleIdleTransitionsRes::RegisterStyleIdleTransitionsModule(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet module;
    module.SetKeyValue(Symbol("Incoming Contribution"), 0.0f);
    module.SetKeyValue(Symbol("Outgoing Contribution"), 1.0f);
    module.SetKeyValue(Symbol("Style Guide Type"), Symbol());
    module.SetKeyValue(Symbol("Owning Agent"), Symbol());
    module.SetKeyValue(Symbol("Transition"), String());
    return WritePropertySetToLocation(location, String("module_style_idle_transitions.prop"), module);
}
