#include "language/PhonemeTable.h"

#include <array>

#include "chore/ChoreAgentInst.h"
#include "chore/ChoreInst.h"
#include "playback/PlaybackController.h"
#include "resources/HandleObjectInfo.h"
#include "scene/agent/Agent.h"

namespace
{
constexpr std::array<const char*, PhonemeTable::kStandardPhonemeCount> kStandardPhonemeNames = {
    "AA", "EE", "I", "O", "U", "MM", "FV", "TH", "LL", "NN", "SH", "Default", "Neutral"};
// Every standard phoneme but the last, "Neutral", has an entry in a new table.
constexpr int32_t kDefaultEntryCount = PhonemeTable::kStandardPhonemeCount - 1;

// The animation of a new instance of the chore for the agent, kept among the controller's records.
Animation* PhonemeChoreAnimation(const Handle<Chore>& hChore, Chore& chore, const Ptr<Agent>& agent,
                                 const Ptr<PlaybackController>& controller)
{
    auto* inst = new ChoreInst;
    if (inst == nullptr)
        return nullptr;
    if (!controller->AddObjData(Symbol(), inst))
    {
        delete inst;
        return nullptr;
    }
    inst->SetChore(hChore);
    inst->SetController(controller);
    int32_t index = chore.FindAgentIndex(agent ? agent->GetNameSymbol() : Symbol());
    if (index < 0)
        index = chore.FindAgentIndex(Symbol("default"));
    if (index < 0)
        return nullptr;
    Ptr<ChoreAgentInst> agentInst;
    inst->CreateAgentInst(agentInst, Ptr<ChoreAgent>(chore.GetAgent(index)), agent, nullptr);
    ChoreAgentInst* found = inst->FindAgentInst(agent.Get());
    return found != nullptr ? &found->mAnimation : nullptr;
}
} // namespace

const Symbol& PhonemeTable::StandardPhoneme(int32_t index)
{
    static const std::array<Symbol, kStandardPhonemeCount> sPhonemes = [] {
        std::array<Symbol, kStandardPhonemeCount> phonemes;
        for (int32_t i = 0; i < kStandardPhonemeCount; ++i)
            phonemes[i] = Symbol(kStandardPhonemeNames[i]);
        return phonemes;
    }();
    static const Symbol sNone;
    return index >= 0 && index < kStandardPhonemeCount ? sPhonemes[index] : sNone;
}

PhonemeTable::PhonemeTable()
{
    for (int32_t i = 0; i < kDefaultEntryCount; ++i)
        mAnimations[StandardPhoneme(i)];
}

void PhonemeTable::AddAnimation(const Symbol& phoneme, const Handle<Animation>& animation)
{
    mAnimations[phoneme].mAnimation.SetAnimation(animation);
}

void PhonemeTable::AddChore(const Symbol& phoneme, const Handle<Chore>& chore)
{
    mAnimations[phoneme].mAnimation.SetChore(chore);
}

void PhonemeTable::CollectPhonemes(Set<Symbol>& out)
{
    for (auto& [phoneme, entry] : mAnimations)
    {
        if (entry.mAnimation.GetObject() != nullptr)
            out.insert(phoneme);
    }
}

Animation* PhonemeTable::GetPhonemeAnimation(const Symbol& phoneme, const Ptr<Agent>& agent,
                                             const Ptr<PlaybackController>& controller)
{
    auto found = mAnimations.find(phoneme);
    if (found == mAnimations.end() || !controller)
        return nullptr;
    const AnimOrChore& clip = found->second.mAnimation;
    if (Animation* animation = clip.mhAnim.IsEmpty() ? nullptr : clip.mhAnim.GetObject())
    {
        controller->AddResourceLock(clip.mhAnim.GetHandleObjectInfo());
        return animation;
    }
    if (Chore* chore = clip.mhChore.IsEmpty() ? nullptr : clip.mhChore.GetObject())
        return PhonemeChoreAnimation(clip.mhChore, *chore, agent, controller);
    return nullptr;
}
