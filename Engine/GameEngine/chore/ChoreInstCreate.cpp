// Starting a chore: the instance on the chore controller, the agents that play the chore's agents
// (remaps, "__skip", the bottom scene's own agent for ".scene" names, the audio interface agents
// named after the bottom scene) and one agent instance for each.

#include "chore/ChoreInst.h"

#include "animation/AnimationManager.h"
#include "animation/TransitionMap.h"
#include "chore/ChoreAgent.h"
#include "core/diag/EventLogger.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "resources/HandleObjectInfo.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "scene/logic/Rules.h"

namespace
{
constexpr int32_t kCreateChoreEventLevel = 10;
constexpr int32_t kEventValueAppended = 0;
constexpr float kAgentPreloadPriority = 0.0f;

const char* const kAudioInterfacePrefixes[] = {
    "audio_ambience_interface_", "audio_listener_interface_", "audio_music_interface_",
    "audio_reverb_interface_",   "audio_sfx_interface_",
};

String ReplaceAll(String text, const char* from, const char* to)
{
    const String pattern(from);
    const String replacement(to);
    for (size_t at = text.find(pattern.c_str()); at != String::npos;
         at = text.find(pattern.c_str(), at + replacement.length()))
        text.replace(at, pattern.length(), replacement);
    return text;
}

String WithoutExtension(const String& name)
{
    const size_t dot = name.rfind('.');
    return dot == String::npos ? name : name.substr(0, dot);
}

// The audio interface agent of the bottom scene that an "audio_" chore agent names, or `agent`
// when no interface prefix matches.
Agent* AudioInterfaceAgent(const String& name, Scene* scene, const Scene& bottom, Agent* agent)
{
    const String sceneName = WithoutExtension(bottom.GetName());
    for (const char* prefix : kAudioInterfacePrefixes)
    {
        const String plain(prefix);
        if (name.StartsWith(plain))
        {
            String candidate = plain;
            candidate += sceneName;
            return FindAgentInScene(Symbol(candidate.c_str()), scene, true);
        }
        const String joined = ReplaceAll(plain, "_interface", "Interface");
        if (name.StartsWith(joined))
        {
            String candidate = joined;
            candidate += sceneName;
            candidate = ReplaceAll(candidate, "Interface_adv_", "Interface_");
            return FindAgentInScene(Symbol(candidate.c_str()), scene, true);
        }
    }
    return agent;
}

// The scene agent that plays a chore agent of that (remapped) name; null when none does.
Agent* ResolveAgent(const String& name, Scene* scene)
{
    Agent* agent = FindAgentInScene(Symbol(name.c_str()), scene, true);
    if (agent != nullptr && !agent->mbReferenced)
        return agent;
    Scene* bottom = Scene::GetBottomScene();
    if (bottom == nullptr)
        return agent;
    if (name.EndsWith(String(".scene")))
        return bottom->GetSceneAgent();
    if (name.StartsWith(String("audio_")))
        return AudioInterfaceAgent(name, scene, *bottom, agent);
    return agent;
}

bool RuleRefuses(Rule& rule)
{
    return !rule.IsEmpty() && !rule.Evaluate();
}

// Operation 54 on every object the agent's node owns, so what they refer to starts loading.
void PreloadAgentObjects(Agent& agent)
{
    Node* node = agent.GetNode();
    if (node == nullptr)
        return;
    MetaOperationPreloadReferences options;
    options.mPriority = kAgentPreloadPriority;
    for (ObjData* data = node->GetFirstObjData(); data != nullptr; data = LinkedList<ObjData>::Next(data))
        PerformMetaOperation(data->mpObj, data->mpObjDescription, nullptr, eMetaOpId_PreloadReferences,
                             &MetaOperation_PreloadReferences_Default, &options);
}
} // namespace

ChoreInst* Chore::CreateInstance(Ptr<ChoreInst>& out, Scene* pScene, int32_t priority,
                                 const Map<String, String>* pRemap, const Ptr<PlaybackController>& controller,
                                 bool createWithoutAgents, bool playThisCut, const HandleBase& applyTarget,
                                 int32_t applyFlags)
{
    Chore* played = playThisCut ? this : GetMasterCut();
    if (played == nullptr)
        played = this;
    EventLogger::AddValue(Symbol("Create Chore"), Symbol(mName.c_str()), kCreateChoreEventLevel, kEventValueAppended);
    auto* inst = new ChoreInst();
    out = inst;
    if (inst == nullptr || !controller)
        return inst;
    if (!controller->AddObjData(Symbol(), inst))
    {
        out = nullptr;
        delete inst;
        return nullptr;
    }
    inst->SetChore(played->GetHandle());
    Chore* base = played->GetBaseChore();
    if (base != nullptr && base != played)
        controller->AddResourceLock(base->GetHandleObjectInfo());
    inst->SetController(controller);
    const Map<String, String>* remap = pRemap != nullptr && !pRemap->empty() ? pRemap : &GetChoreAgentRemap();
    controller->SetName(Symbol(played->mName.c_str()));
    inst->CreateAgentInsts(pScene, remap, createWithoutAgents, applyTarget, applyFlags);
    controller->SetPriority(priority);
    controller->SetLength(played->mLength);
    if (played->mFlags.Test(Chore::eFlag_EndPause))
        controller->mFlags.Set(PlaybackController::eController_EndPause);
    else
        controller->mFlags.Clear(PlaybackController::eController_EndPause);
    return inst;
}

// The apply target is the transition map every mixer contribution of the chore carries. A handle
// of another type is not one: reading its object as a map would misread memory, so it counts as
// no map.
static Handle<TransitionMap> ApplyTargetTransitionMap(const HandleBase& applyTarget)
{
    HandleObjectInfo* record = applyTarget.GetHandleObjectInfo();
    if (record == nullptr || record->GetType() != GetMetaClassDescription<TransitionMap>())
        return Handle<TransitionMap>();
    return Handle<TransitionMap>(record);
}

void ChoreInst::CreateAgentInsts(Scene* scene, const Map<String, String>* remap, bool createWithoutAgents,
                                 const HandleBase& applyTarget, int32_t applyFlags)
{
    Chore* chore = GetChore();
    if (chore == nullptr)
        return;
    const Handle<TransitionMap> transitionMap = ApplyTargetTransitionMap(applyTarget);
    for (int32_t index = 0; index < chore->GetNumAgents(); ++index)
    {
        Ptr<ChoreAgent> choreAgent(chore->GetAgent(index));
        if (!choreAgent || RuleRefuses(choreAgent->mAgentEnabledRule))
            continue;
        String name = choreAgent->mAgentName;
        if (remap != nullptr)
            if (const auto found = remap->find(name); found != remap->end())
                name = found->second;
        if (name.empty() || name == String("__skip"))
            continue;
        Agent* agent = ResolveAgent(name, scene);
        if (agent == nullptr && !createWithoutAgents && !(choreAgent->GetFlags() & ChoreAgent::eFlag_ChoreAgent))
            continue;
        if (ChoreAgentInst* existing = LastAgentInstOf(choreAgent.Get()))
        {
            chore->CreateResourceControllers(Ptr<ChoreAgentInst>(existing), choreAgent, mpController);
            continue;
        }
        const Map<String, String> copy = remap != nullptr ? *remap : Map<String, String>();
        Ptr<ChoreAgentInst> agentInst;
        CreateAgentInst(agentInst, choreAgent, Ptr<Agent>(agent), copy.empty() ? nullptr : &copy);
        if (agent == nullptr || !agentInst)
            continue;
        if (AnimationManager* manager = AnimationManager::GetOrCreate(agent))
        {
            manager->SetAgent(agent);
            manager->ApplyAnimation(mpController, &agentInst->mAnimation, applyFlags, transitionMap);
        }
    }
}

void ChoreInst::CreateAgentInst(Ptr<ChoreAgentInst>& out, const Ptr<ChoreAgent>& choreAgent, const Ptr<Agent>& agent,
                                const Map<String, String>* remap)
{
    out = nullptr;
    if (!choreAgent)
        return;
    if (agent)
        mAgentNameRemap[choreAgent->mAgentName] = agent->GetName();
    if (remap != nullptr)
        for (const auto& [from, to] : *remap)
            mAgentNameRemap[from] = to;
    if (Chore* chore = GetChore())
        chore->CreateAgentInstance(out, choreAgent, agent, mpController, this);
    if (!out)
        return;
    mAgentInsts.AddTail(out.Get());
    if (agent)
        PreloadAgentObjects(*agent);
    out->SetController(mpController);
}

void Chore::CreateAgentInstance(Ptr<ChoreAgentInst>& out, const Ptr<ChoreAgent>& choreAgent, const Ptr<Agent>& agent,
                                const Ptr<PlaybackController>& controller, ChoreInst* pInst)
{
    auto* agentInst = new ChoreAgentInst();
    out = agentInst;
    if (agentInst == nullptr)
        return;
    agentInst->mAnimation.mLength = mLength;
    agentInst->SetChoreAgentAndAgent(choreAgent, agent);
    agentInst->mpChoreInst = pInst;
    CreateResourceControllers(out, choreAgent, controller);
}
