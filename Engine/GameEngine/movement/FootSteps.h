#pragma once

// FootSteps: the footstep agent module of sound files. It watches foot nodes of its agent (key
// "Footsteps - Foot Nodes"); when a foot touches down (movement/FootstepDetection.h) it finds the
// ground material under the agent and plays the next sound of that material from a footstep bank,
// on the module's bus at the module's volume. A bank keeps one list of sounds for the default
// material and one per other material; each list is played in order, round robin, skipping sounds
// that cannot be loaded. The module's own bank comes from the keys "Footsteps - Sound files" and
// "Footsteps - Material Sound files"; named banks from "Footsteps - Footstep Banks", of which
// "Footsteps - Selected Footstep Bank" picks one (none or a missing one: the own bank). A material
// without sounds plays the bank's default list.
//
// With "Footsteps - Use Walk Animator" (the default) and a walk animator on the agent, feet are
// watched only while the walk animator's forward clip has at least 0.9 of the say. One sound plays
// per frame however many feet touch down. The first step turns preloading on for good: every sound
// of every bank is queued for preload, and given back when the module goes.
//
// A FootSteps lives on its agent's node (type FootSteps, empty name) from the module's set-up until
// the agent goes, and is updated once a frame as a Periodic. Main thread only.

#include <cstdint>
#include <vector>

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/object/Periodic.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "resources/Handle.h"
#include "scene/agent/Node.h"
#include "sound/SoundData.h"
#include "sound/SoundFootsteps.h"

class Agent;
class PropertySet;
class ResourceConcreteLocation;

class FootSteps : public Periodic
{
public:
    using SoundList = DCArray<Handle<SoundData>>;
    using MaterialSounds = Map<SoundFootsteps::EnumMaterial, SoundList>;

    struct FootstepBank
    {
        FootstepBank() = default;
        FootstepBank(const SoundList& sounds, const MaterialSounds& materialSounds);

        // Takes the material lists; every material gets a cursor at 0.
        void SetMaterialFootsteps(const MaterialSounds& materialSounds);

        SoundList mSounds;
        MaterialSounds mMaterialFootsteps;
        // Not stored: the next index into mSounds, and per material into its list.
        int32_t mDefaultCursor = 0;
        Map<SoundFootsteps::EnumMaterial, int> mMaterialCursors;
    };

    struct FootStepMonitor
    {
        Ptr<Node> mpFoot;
        float mMinHeight = 0.05f;
        float mMaxHeight = 0.075f;
        bool mbDown = true;
    };

    // Defaults of the module's keys.
    static constexpr float kDefaultVolume = 0.9f;
    static constexpr float kDefaultMinHeight = 0.05f;
    static constexpr float kDefaultMaxHeight = 0.075f;
    // The share of the walk animator's forward clip from which feet are watched.
    static constexpr float kWalkingContribution = 0.9f;

    FootSteps() = default;
    // Copies every setting, bank and monitor (nodes and handles counted again); the copy is updated
    // as a Periodic of its own.
    FootSteps(const FootSteps& other) = default;
    FootSteps& operator=(const FootSteps&) = delete;
    // Removes the key callbacks, and gives back the sounds it queued for preload.
    ~FootSteps() override;

    // "module_footsteps.prop" with the keys and their defaults, written into the location.
    static bool CreateModuleProperties(const Ptr<ResourceConcreteLocation>& location);
    static void WriteModuleDefaults(PropertySet& props);
    // For an agent that has the module and no FootSteps yet: a new one on its node, bound to it.
    static void SetupModule(Agent* pAgent);
    // The agent's FootSteps, or null.
    static FootSteps* FindForAgent(Agent* pAgent);

    // Binds to the agent: the key callbacks, each fired once with the key's value.
    void Init(Agent* pAgent);

    // One frame: every foot's hysteresis; one sound when any foot touched down.
    void Update() override;
    // The sound of one step at the agent's position.
    void PlayStep();
    void PlayBankSound(Symbol bank, int32_t material);

    // Key callbacks.
    void SetSoundFiles(SoundList sounds);
    void SetMaterialSoundFiles(MaterialSounds materialSounds);
    void SetVolume(float volume) { mVolume = volume; }
    void SetMinHeight(float height) { mMinHeight = height; }
    void SetMaxHeight(float height) { mMaxHeight = height; }
    void SetUseWalkAnimator(bool use) { mbUseWalkAnimator = use; }
    void SetPreload(bool preload);
    void SetFootNodes(DCArray<String> names);
    void SetBus(Symbol bus) { mBus = bus; }
    void SetSelectedBank(Symbol bank) { mSelectedBank = bank; }
    void SetBanks(Map<Symbol, FootstepBank> banks);

    const std::vector<FootStepMonitor>& GetMonitors() const { return mMonitors; }
    const FootstepBank& GetOwnBank() const { return mOwnBank; }
    const Map<Symbol, FootstepBank>& GetBanks() const { return mBanks; }
    bool HasPreloaded() const { return mbPreloaded; }

    Ptr<Agent> mpAgent;

private:
    // Whether the feet are watched this frame.
    bool FeetWatched();
    // The bank a symbol picks: the named bank, else the own bank.
    FootstepBank& PickBank(Symbol bank);
    // Plays the next loadable sound of the list from its cursor; false when none could be loaded.
    bool PlayRoundRobin(const SoundList& sounds, int32_t& cursor);
    void QueueBankForPreload(const FootstepBank& bank);
    static void UnloadBank(const FootstepBank& bank);

    bool mbUseWalkAnimator = true;
    bool mbPreload = false;
    bool mbPreloaded = false;
    Symbol mBus;
    float mVolume = kDefaultVolume;
    float mMinHeight = kDefaultMinHeight;
    float mMaxHeight = kDefaultMaxHeight;
    DCArray<String> mFootNodeNames;
    FootstepBank mOwnBank;
    Symbol mSelectedBank;
    Map<Symbol, FootstepBank> mBanks;
    std::vector<FootStepMonitor> mMonitors;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<FootSteps>)
{
    return "FootSteps";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<FootSteps::FootstepBank>)
{
    return "FootSteps::FootstepBank";
}
template <>
MetaClassDescription* GetMetaClassDescription<FootSteps>();
template <>
MetaClassDescription* GetMetaClassDescription<FootSteps::FootstepBank>();
