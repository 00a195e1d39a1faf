#pragma once

// Footsteps2: the footstep agent module of sound events. It watches the foot nodes of its agent
// ("Footsteps2 - Foot Nodes", by Symbol) with the same touch-down hysteresis as FootSteps, always
// (no walk-animator condition) and with the module's current heights, and plays one event per foot
// that touches down, at that foot's world position: two feet in one frame give two events. The
// event is the selected bank's event of the ground material under the agent, or the bank's default
// event when the material has none or its event cannot be loaded; "Footsteps2 - Selected Footstep
// Bank" names a bank of "Footsteps2 - Footstep Banks" (none or a missing one: "Footsteps2 - Default
// Footstep Bank"). An empty event name plays nothing.
//
// A Footsteps2 exists only through the module's set-up (its type cannot make one): it lives on its
// agent's node (type Footsteps2, empty name) until the agent goes, updated once a frame as a
// Periodic. Main thread only.

#include <cstdint>
#include <vector>

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/math/Vector3.h"
#include "core/object/Periodic.h"
#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "scene/agent/Node.h"
#include "sound/SoundEventName.h"
#include "sound/SoundFootsteps.h"

class Agent;
class PropertySet;
class ResourceConcreteLocation;

class Footsteps2 : public Periodic
{
public:
    using MaterialEvents = Map<SoundFootsteps::EnumMaterial, SoundEventName<0>>;

    struct FootstepBank
    {
        SoundEventName<0> mEventName;
        MaterialEvents mMaterialMap;
    };

    struct FootMonitor
    {
        Ptr<Node> mpFoot;
        bool mbDown = true;
    };

    static constexpr float kDefaultMinHeight = 0.05f;
    static constexpr float kDefaultMaxHeight = 0.075f;
    static constexpr float kDefaultVolume = 1.0f;

    Footsteps2() = default;
    Footsteps2(const Footsteps2&) = delete;
    Footsteps2& operator=(const Footsteps2&) = delete;
    // Removes the key callbacks.
    ~Footsteps2() override;

    // "module_footsteps2.prop" with the keys and their defaults, written into the location.
    static bool CreateModuleProperties(const Ptr<ResourceConcreteLocation>& location);
    static void WriteModuleDefaults(PropertySet& props);
    // For an agent that has the module and no Footsteps2 yet: a new one on its node, bound to it.
    static void SetupModule(Agent* pAgent);
    static Footsteps2* FindForAgent(Agent* pAgent);

    // Binds to the agent: the key callbacks, each fired once with the key's value.
    void Init(Agent* pAgent);

    // One frame: every foot's hysteresis; each foot that touched down plays at once.
    void Update() override;
    void PlayStep(const Vector3& footPosition);
    void PlayBankEvent(const Vector3& position, Symbol bank, int32_t material);

    // Key callbacks.
    void SetMinHeight(float height) { mMinHeight = height; }
    void SetMaxHeight(float height) { mMaxHeight = height; }
    void SetVolume(float volume) { mVolume = volume; }
    void SetSelectedBank(Symbol bank) { mSelectedBank = bank; }
    void SetFootNodes(DCArray<Symbol> names);
    void SetDefaultBank(FootstepBank bank) { mDefaultBank = bank; }
    void SetBanks(Map<Symbol, FootstepBank> banks) { mBanks = banks; }

    const std::vector<FootMonitor>& GetMonitors() const { return mMonitors; }

    Ptr<Agent> mpAgent;

private:
    const FootstepBank& PickBank(Symbol bank) const;

    float mMinHeight = kDefaultMinHeight;
    float mMaxHeight = kDefaultMaxHeight;
    float mVolume = kDefaultVolume;
    Symbol mSelectedBank;
    DCArray<Symbol> mFootNodeNames;
    FootstepBank mDefaultBank;
    Map<Symbol, FootstepBank> mBanks;
    std::vector<FootMonitor> mMonitors;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<Footsteps2>)
{
    return "Footsteps2";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<Footsteps2::FootstepBank>)
{
    return "Footsteps2::FootstepBank";
}
template <>
MetaClassDescription* GetMetaClassDescription<Footsteps2>();
template <>
MetaClassDescription* GetMetaClassDescription<Footsteps2::FootstepBank>();
