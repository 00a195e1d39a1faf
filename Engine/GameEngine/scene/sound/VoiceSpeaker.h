#pragma once

// VoiceSpeaker: the agent module of a character that speaks voice lines through the event system.
// The voice-line set-up reads the agent's dialog event keys itself; the module keeps copies of both
// names and keeps the character's dialog sound banks loaded: every bank that enters
// "Voice Speaker - Sound Banks" is loaded for the agent (its name is the owner), every bank that
// leaves it is unloaded (unloads first), and all of them are unloaded when the module goes.
//
// Main thread only.

#include "containers/Set.h"
#include "core/object/Ptr.h"
#include "meta/MetaFwd.h"
#include "resources/ResourceFileName.h"
#include "sound/SoundEventBankDummy.h"
#include "sound/SoundEventName.h"

class Agent;
class PropertySet;
class ResourceConcreteLocation;

class VoiceSpeaker
{
public:
    using BankSet = Set<FileName<SoundEventBankDummy>>;

    VoiceSpeaker() = default;
    // Copies the agent, both names and the set; the copy binds no callbacks.
    VoiceSpeaker(const VoiceSpeaker& other);
    VoiceSpeaker& operator=(const VoiceSpeaker&) = delete;
    // Unloads every bank of the set for the agent and removes the module's callbacks.
    ~VoiceSpeaker();

    // Writes "module_voicespeaker.prop".
    static bool CreateModuleProperties(const Ptr<ResourceConcreteLocation>& location);
    // A new module, bound to the agent, on the agent's node when its properties inherit the module.
    static void SetupModule(Agent* agent);

    // Stores the agent; with one, binds the three key callbacks and fires them once.
    void Bind(Agent* agent);

    // Key callbacks: each reads its key (a value of another type reads as empty).
    void OnDialogEventChanged();
    void On3dDialogEventChanged();
    void OnSoundBanksKeyChanged();
    // Unloads the banks that left, then loads the banks that entered, each in set order; the
    // module's set becomes the new one.
    void OnSoundBanksChanged(const BankSet& banks);

    // Not counted (described as a pointer member).
    Agent* mpAgent = nullptr;
    SoundEventName<2> mDialogEvent;
    SoundEventName<2> m3dDialogEvent;
    BankSet mSoundBanks;

private:
    PropertySet* GetAgentProps() const;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<VoiceSpeaker>)
{
    return "VoiceSpeaker";
}
// The object functions and one member, "mpAgent".
template <>
MetaClassDescription* GetMetaClassDescription<VoiceSpeaker>();
