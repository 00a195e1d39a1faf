#include "language/LineAnimationChoice.h"

#include "animation/AnimOrChore.h"
#include "animation/KeyframedValue.h"
#include "chore/ActingPaletteClass.h"
#include "chore/ActingPaletteGroup.h"
#include "chore/ChoreAgent.h"
#include "chore/ChoreAgentInst.h"
#include "chore/ChoreResource.h"
#include "chore/ProjectAgentMap.h"
#include "chore/StyleGuide.h"
#include "chore/StyleIdlePrefs.h"
#include "language/LanguageRes.h"
#include "language/LinePieces.h"
#include "language/LipSync2StyleIdle.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/PropertySet.h"
#include "scene/agent/Agent.h"

namespace
{
// The value of the last key not after the time (the first key when all are later); null without
// keys.
template <class T>
const T* KeyInForce(const KeyframedValue<T>& curve, float time)
{
    const int32_t count = curve.mSamples.GetSize();
    if (count == 0)
        return nullptr;
    int32_t found = 0;
    for (int32_t i = 1; i < count && curve.mSamples[i].mTime <= time; ++i)
        found = i;
    return &curve.mSamples[found].mValue;
}

template <class T>
const KeyframedValue<T>* KeyedControlValue(const ChoreResource& resource, Symbol name)
{
    return dynamic_cast<const KeyframedValue<T>*>(resource.GetControlValue(name, 0));
}

// The style guide of the chore agent's mapped agent (its first guide without '-'), or null.
StyleGuide* OlderStyleGuide(const ChoreAgent* choreAgent)
{
    const Handle<AgentMap> hMap = GetProjectAgentMap();
    const AgentMap* map = hMap.IsEmpty() ? nullptr : hMap.GetObject();
    if (map == nullptr || choreAgent == nullptr)
        return nullptr;
    const String agentName = AgentMapActorToAgent(*map, choreAgent->GetAgentName());
    if (agentName.empty())
        return nullptr;
    const Handle<StyleGuide> guide = map->GetStyleGuide(agentName);
    return guide.IsEmpty() ? nullptr : guide.GetObject();
}

bool IsClipAvailable(const AnimOrChore& clip)
{
    return (!clip.mhAnim.IsEmpty() && clip.mhAnim.GetObject() != nullptr) ||
           (!clip.mhChore.IsEmpty() && clip.mhChore.GetObject() != nullptr);
}

// The style idle's mumble mouth replacing the agent's property, or false for no substitute at all.
bool StyleIdleMumble(const ChoreAgent* choreAgent, Agent& agent, const String& idle, bool newStyleIdles,
                     AnimOrChore& candidate)
{
    if (!newStyleIdles)
    {
        StyleGuide* guide = OlderStyleGuide(choreAgent);
        const ActingPaletteClass* paletteClass = guide != nullptr ? guide->FindPaletteClass(idle) : nullptr;
        const ActingPaletteGroup* group = paletteClass != nullptr ? paletteClass->GetDefaultGroup() : nullptr;
        if (group != nullptr && IsClipAvailable(group->mMumbleMouth))
            candidate = group->mMumbleMouth;
        return true;
    }
    const Handle<PropertySet> styleIdles = LookUpAgentStyleIdleProps(agent);
    if (styleIdles.IsEmpty() || styleIdles.GetObject() == nullptr)
        return false;
    PropertySet* entry = StyleIdleEntryIn(styleIdles, idle);
    const AnimOrChore* mumble =
        entry != nullptr ? entry->GetKeyValue<AnimOrChore>(PropertyKeys::StyleIdleEntryMumblemouth) : nullptr;
    if (mumble != nullptr)
        candidate = *mumble;
    return true;
}

// The substitute clip, or false when there is none.
bool FindSubstitute(const ChoreAgentInst& agentInst, const ChoreResource& lineResource, Agent& agent,
                    AnimOrChore& candidate)
{
    const ChoreAgent* choreAgent = agentInst.GetChoreAgent();
    const ChoreResource* own = choreAgent != nullptr ? choreAgent->GetAgentResource() : nullptr;
    const bool oneBlock = lineResource.mBlocks.GetSize() == 1;
    const float blockStart = oneBlock ? lineResource.mBlocks[0].mStartTime : 0.0f;
    if (own != nullptr)
        if (const auto* keyed = KeyedControlValue<AnimOrChore>(*own, PropertyKeys::MumbleMouthAnimation))
        {
            const AnimOrChore* key = oneBlock ? KeyInForce(*keyed, blockStart) : nullptr;
            if (key == nullptr)
                return false;
            candidate = *key;
            return true;
        }
    PropertySet* props = agent.GetAgentProps();
    if (const AnimOrChore* property =
            props != nullptr ? props->GetKeyValue<AnimOrChore>(PropertyKeys::MumbleMouthAnimation) : nullptr)
        candidate = *property;
    const auto* idles = own != nullptr ? KeyedControlValue<String>(*own, PropertyKeys::StyleIdle) : nullptr;
    const String* idle = idles != nullptr && oneBlock ? KeyInForce(*idles, blockStart) : nullptr;
    if (idle == nullptr)
        return false;
    return StyleIdleMumble(choreAgent, agent, *idle, StyleIdlePrefBool(PropertyKeys::UseNewStyleIdles, false),
                           candidate);
}
} // namespace

LineAnimationChoice ChooseLineAnimation(const LanguageRes& line, const ChoreAgentInst& agentInst,
                                        const ChoreResource& resource, Agent& agent, AttachToControllerInfo& effective)
{
    LineAnimationChoice choice;
    choice.mhAnimation = line.GetAnimation();
    if (!choice.mhAnimation.IsEmpty() && choice.mhAnimation.GetObject() != nullptr)
        return choice;
    AnimOrChore candidate;
    if (!FindSubstitute(agentInst, resource, agent, candidate))
        return choice;
    if (!candidate.mhAnim.IsEmpty() && candidate.mhAnim.GetObject() != nullptr)
    {
        choice.mhAnimation = candidate.mhAnim;
        choice.mbMumble = true;
    }
    else if (!candidate.mhChore.IsEmpty() && candidate.mhChore.GetObject() != nullptr)
        AttachLineHandle(candidate.mhChore, effective);
    return choice;
}
