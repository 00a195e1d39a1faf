#pragma once

// PhonemeTable (resource extension "ptable"): which animation or chore poses the mouth for each
// phoneme, with per-entry scaling values. Each agent chooses its table through its "Phoneme Table"
// property; lip sync asks the table for a phoneme's animation for an agent under a controller.
// Main thread only.

#include "animation/AnimOrChore.h"
#include "containers/Map.h"
#include "containers/Set.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "language/PhonemeTableFwd.h"

class Agent;
class PlaybackController;

class PhonemeTable
{
public:
    struct PhonemeEntry
    {
        AnimOrChore mAnimation;
        float mContributionScalar = 1.0f;
        float mTimeScalar = 1.0f;
    };

    // The standard phonemes, in the order compressed phoneme tracks index them: "AA", "EE", "I",
    // "O", "U", "MM", "FV", "TH", "LL", "NN", "SH", "Default", "Neutral".
    static constexpr int32_t kStandardPhonemeCount = 13;
    static const Symbol& StandardPhoneme(int32_t index);

    // Twelve entries without clips: every standard phoneme but "Neutral".
    PhonemeTable();

    // Finds or creates the phoneme's entry and makes the clip its one clip.
    void AddAnimation(const Symbol& phoneme, const Handle<Animation>& animation);
    void AddChore(const Symbol& phoneme, const Handle<Chore>& chore);
    // The phonemes whose entry has a clip that can be had (loaded on demand).
    void CollectPhonemes(Set<Symbol>& out);
    // The animation posing the phoneme for the agent under the controller: the entry's animation
    // (locked by the controller), else the animation of an instance of the entry's chore made for
    // the agent (its chore agent of the agent's name, else "default") and kept among the
    // controller's records; null when the phoneme has nothing to play for the agent.
    Animation* GetPhonemeAnimation(const Symbol& phoneme, const Ptr<Agent>& agent,
                                   const Ptr<PlaybackController>& controller);

    String mName;
    float mContributionScaler = 1.0f;
    Map<Symbol, PhonemeEntry> mAnimations;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<PhonemeTable::PhonemeEntry>)
{
    return "PhonemeTable::PhonemeEntry";
}
template <>
MetaClassDescription* GetMetaClassDescription<PhonemeTable::PhonemeEntry>();
