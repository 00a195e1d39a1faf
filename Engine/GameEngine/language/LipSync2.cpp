// The second-generation lip sync of one agent: its binding to the agent's keys, the lines it plays,
// the table changes and style transitions it passes on to each line's record, and the per-frame
// fades.

#include "language/LipSync2.h"

#include "core/object/FunctionBase.h"
#include "language/AgentModuleComponent.h"
#include "language/LipSync2StyleIdle.h"
#include "language/PhonemeTable.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/PropertySet.h"
#include "resources/HandleTypeSupport.h"
#include "scene/agent/Node.h"

namespace
{
const Symbol kIncomingContributionKey("Style Guide:Incoming Contribution");
const Symbol kOutgoingContributionKey("Style Guide:Outgoing Contribution");
const Symbol kTransitionKey("Style Guide:Transition");
const char kStartTransitionMark[] = ":Start Transition";
const char kEndTransitionMark[] = ":End Transition";

bool TextContains(const String& text, const char* part)
{
    return text.find(part) != String::npos;
}

// Creates the key as a T unless the set or a parent has it, sets it on the set and attaches the
// handler in place of an equal one.
template <class T>
void BindStyleGuideKey(PropertySet& props, Symbol key, const T& value, LipSync2* owner, void (LipSync2::*handler)(T))
{
    props.CreateKeyIfMissing(key, GetMetaClassDescription<T>());
    props.SetKeyValue(key, value);
    MethodOptimizedImpl<LipSync2, T> pattern(owner, handler);
    props.RemoveKeyCallback(key, &pattern);
    props.AddKeyCallback(key, NewMethodDelegate<LipSync2, T>(owner, handler));
}
} // namespace

LipSync2::LipSync2() = default;

LipSync2::LipSync2(const LipSync2& other)
    : Periodic(other), mpAgent(other.mpAgent), mhPhonemeTable(other.mhPhonemeTable),
      mhPreviousPhonemeTable(other.mhPreviousPhonemeTable), mhStyleIdleProps(other.mhStyleIdleProps),
      mfIncomingContribution(other.mfIncomingContribution), mfOutgoingContribution(other.mfOutgoingContribution),
      mTransitionValue(other.mTransitionValue), mTransitioning(other.mTransitioning),
      mbTableChangedInTransition(other.mbTableChangedInTransition), mPhonemeAnimations(other.mPhonemeAnimations),
      mbPhonemeEnable(other.mbPhonemeEnable)
{
}

LipSync2::~LipSync2()
{
    DetachAgent();
    for (auto& [controller, record] : mPhonemeAnimations)
    {
        // A lip controller may outlive this object: it keeps no callback bound to it.
        if (record.mpLipController)
            record.mpLipController->GetStoppedCallbacks().RemoveCallbacksOfObject(this);
        record.Reset(record.mpLipController.Get());
    }
    mPhonemeAnimations.clear();
}

void LipSync2::SetupAgent(Agent* agent, const Handle<PropertySet>& moduleProps)
{
    AddAgentModuleComponent(agent, moduleProps, &LipSync2::AttachAgent);
}

void LipSync2::AttachAgent(const Ptr<Agent>& agent)
{
    DetachAgent();
    mpAgent = agent;
    PropertySet* props = mpAgent ? mpAgent->GetAgentProps() : nullptr;
    if (props == nullptr)
        return;
    mhStyleIdleProps = LookUpAgentStyleIdleProps(*mpAgent);
    props->AddKeyCallback(PropertyKeys::PhonemeTable,
                          NewMethodDelegate<LipSync2, Handle<PhonemeTable>>(this, &LipSync2::OnPhonemeTableChanged));
    props->AddKeyCallback(PropertyKeys::PhonemeEnable,
                          NewMethodDelegate<LipSync2, bool>(this, &LipSync2::OnPhonemeEnableChanged));
    BindStyleGuideKey<float>(*props, kIncomingContributionKey, 0.0f, this, &LipSync2::SetIncomingContribution);
    BindStyleGuideKey<float>(*props, kOutgoingContributionKey, 0.0f, this, &LipSync2::SetOutgoingContribution);
    BindStyleGuideKey<String>(*props, kTransitionKey, String(), this, &LipSync2::OnTransitionChanged);
    props->CallAllCallbacks(static_cast<const void*>(this));
}

void LipSync2::DetachAgent()
{
    if (!mpAgent)
        return;
    if (PropertySet* props = mpAgent->GetAgentProps())
        props->RemoveAllCallbacks(static_cast<const void*>(this), Symbol());
    mpAgent = nullptr;
}

LipSync2::PhonemeAnimationData& LipSync2::GetPhonemeAnimationData(PlaybackController* lipController)
{
    return mPhonemeAnimations[lipController];
}

void LipSync2::PlayLine(const Handle<Animation>& lineAnimation, const Ptr<PlaybackController>& lineController,
                        const Ptr<PlaybackController>& lipController, const AttachToControllerInfo& context)
{
    if (lineAnimation.IsEmpty() || lineAnimation.GetObject() == nullptr || !lipController)
        return;
    PhonemeAnimationData& record = GetPhonemeAnimationData(lipController.Get());
    lipController->SetContribution(mbPhonemeEnable ? 1.0f : 0.0f);
    record.Init(mpAgent, lineController, lipController, lineAnimation, context);
    record.SwitchTable(Handle<PhonemeTable>(), mhPhonemeTable);
    auto* stopped = NewMethodDelegate<LipSync2, PlaybackController*>(this, &LipSync2::OnLipControllerStopped);
    if (stopped != nullptr && !lipController->GetStoppedCallbacks().AddCallback(stopped))
        delete stopped;
}

void LipSync2::OnPhonemeTableChanged(Handle<PhonemeTable> table)
{
    if (table.IsEmpty() || table.GetObject() == nullptr || table == mhPhonemeTable)
        return;
    if (!mTransitioning)
    {
        for (auto& [controller, record] : mPhonemeAnimations)
            record.SwitchTable(mhPhonemeTable, table);
    }
    else
    {
        mbTableChangedInTransition = true;
        if (!mhPreviousPhonemeTable.IsEmpty() && mhPreviousPhonemeTable.GetObject() != nullptr)
            for (auto& [controller, record] : mPhonemeAnimations)
                record.SwitchTable(mhPreviousPhonemeTable, Handle<PhonemeTable>());
        mhPreviousPhonemeTable = mhPhonemeTable;
        for (auto& [controller, record] : mPhonemeAnimations)
            record.SwitchTableInTransition(mhPhonemeTable, mfOutgoingContribution, table, mfIncomingContribution);
    }
    mhPhonemeTable = table;
}

void LipSync2::OnPhonemeEnableChanged(bool enable)
{
    if (enable == mbPhonemeEnable)
        return;
    mbPhonemeEnable = enable;
    for (auto& [controller, record] : mPhonemeAnimations)
        if (record.mpLipController)
            record.mpLipController->SetContribution(enable ? 1.0f : 0.0f);
}

void LipSync2::SetIncomingContribution(float value)
{
    mfIncomingContribution = value;
}

void LipSync2::SetOutgoingContribution(float value)
{
    mfOutgoingContribution = value;
}

void LipSync2::OnTransitionChanged(String value)
{
    if (value.Compare(mTransitionValue) == 0)
        return;
    if (TextContains(value, kStartTransitionMark))
    {
        mTransitioning = true;
        mbTableChangedInTransition = false;
    }
    else if (TextContains(value, kEndTransitionMark))
    {
        const String name = value.substr(0, value.find(':'));
        if (TextContains(mTransitionValue, name.c_str()))
            EndTransition();
    }
    else if (value.empty() && TextContains(mTransitionValue, kStartTransitionMark))
        EndTransition();
    mTransitionValue = value;
}

void LipSync2::EndTransition()
{
    mTransitioning = false;
    for (auto& [controller, record] : mPhonemeAnimations)
    {
        record.FinishTransition(mhPreviousPhonemeTable, mhPhonemeTable);
        if (PlaybackController* current = record.FindTableController(mhPhonemeTable))
            current->SetPriority(kTableControllerPriority);
    }
    mhPreviousPhonemeTable = Handle<PhonemeTable>();
}

void LipSync2::OnLipControllerStopped(PlaybackController* controller)
{
    if (controller == nullptr)
        return;
    MethodOptimizedImpl<LipSync2, PlaybackController*> pattern(this, &LipSync2::OnLipControllerStopped);
    controller->GetStoppedCallbacks().RemoveCallback(&pattern);
    mPhonemeAnimations.erase(controller);
}

void LipSync2::Update()
{
    if (mTransitioning && !mbTableChangedInTransition)
        return;
    for (auto it = mPhonemeAnimations.begin(); it != mPhonemeAnimations.end();)
    {
        auto next = std::next(it);
        PhonemeAnimationData& record = it->second;
        if (!record.mpLipController)
            mPhonemeAnimations.erase(it);
        else if (!mTransitioning)
            record.UpdateFades();
        else
            record.ApplyTransitionContributions(mhPreviousPhonemeTable, mfOutgoingContribution, mhPhonemeTable,
                                                mfIncomingContribution);
        it = next;
    }
}
