#pragma once

// Environment: the agent module ("module_environment.prop", keys "Env - Enabled" and siblings) of
// the height fog of the light environment, with a key-light fog term. The module object mirrors the
// keys (stored as they come, telling no one) and registers with the scene's light manager; each
// light-environment group takes the enabled environment of highest priority among those in the
// group. Lives in its agent's node's objects, which destroy it with the agent. Main thread only.

#include <cstdint>

#include "core/math/Color.h"
#include "core/object/ListNode.h"
#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"
#include "scene/light/LightEnvFlagSets.h"

class Agent;
class LightManager;
class ResourceConcreteLocation;
class Scene;

class Environment : public ListNode<Environment, 0>
{
public:
    // Bits of mSwitches.
    static constexpr uint32_t kSwitchEnabled = 0x1;             // "Env - Enabled"
    static constexpr uint32_t kSwitchFogEnabled = 0x2;          // "Env - Fog Enabled"
    static constexpr uint32_t kSwitchKeyLightFogEnabled = 0x4;  // "Env - Fog KeyLight Enabled"
    static constexpr uint32_t kSwitchKeyLightFogOwnColor = 0x8; // "Env - Fog KeyLight Override Color"
    // Group bits 0 to 16 (Group0 to Group5 and Ambient are the named ones).
    static constexpr int32_t kGroupBitCount = 17;

    Environment() = default;
    // Takes the settings and the scene, agent and light-manager pointers; the copy is bound to no
    // key and registered nowhere.
    Environment(const Environment& other);
    Environment& operator=(const Environment&) = delete;
    // Shuts the environment down, then forgets the scene.
    ~Environment();

    // Registers with the scene's light manager, binds one callback per module key and delivers the
    // agent's values.
    void Setup(Agent* pAgent);
    // Removes the key callbacks, forgets the agent and leaves the light manager. Safe to repeat.
    void Shutdown();
    // The agent's name, or the empty symbol without an agent.
    Symbol GetAgentName() const;

    bool IsEnabled() const { return (mSwitches & kSwitchEnabled) != 0; }
    bool IsInGroup(int32_t bit) const { return bit >= 0 && bit < 32 && (mGroups & (1u << bit)) != 0; }

    void SetEnabled(bool value) { SetSwitch(kSwitchEnabled, value); }
    void SetPriority(int32_t value) { mPriority = value; }
    void SetFogEnabled(bool value) { SetSwitch(kSwitchFogEnabled, value); }
    void SetFogKeyLightEnabled(bool value) { SetSwitch(kSwitchKeyLightFogEnabled, value); }
    void SetFogKeyLightOverrideColor(bool value) { SetSwitch(kSwitchKeyLightFogOwnColor, value); }
    void SetFogColor(const Color& value) { mFogColor = value; }
    void SetFogMaxOpacity(float value) { mFogMaxOpacity = value; }
    void SetFogStartDistance(float value) { mFogStartDistance = value; }
    void SetFogHeight(float value) { mFogHeight = value; }
    void SetFogHeightFalloff(float value) { mFogHeightFalloff = value; }
    void SetFogDensity(float value) { mFogDensity = value; }
    void SetFogKeyLightPower(float value) { mFogKeyLightPower = value; }
    void SetFogKeyLightIntensity(float value) { mFogKeyLightIntensity = value; }
    void SetFogKeyLightColor(const Color& value) { mFogKeyLightColor = value; }
    void SetFogKeyLightStartDistance(float value) { mFogKeyLightStartDistance = value; }
    void SetGroups(FlagsQXLightEnvGroupSet value) { mGroups = value.mFlags.mFlags; }

    Scene* mpScene = nullptr;
    Agent* mpAgent = nullptr;
    LightManager* mpLightManager = nullptr;
    int32_t mPriority = 0;
    Color mFogColor;
    Color mFogKeyLightColor;
    float mFogStartDistance = 0.0f;
    float mFogMaxOpacity = 0.0f;
    float mFogDensity = 0.0f;
    float mFogHeightFalloff = 0.0f;
    float mFogHeight = 0.0f;
    float mFogKeyLightIntensity = 0.0f;
    float mFogKeyLightPower = 0.0f;
    float mFogKeyLightStartDistance = 0.0f;
    uint32_t mGroups = 0;   // FlagsQXLightEnvGroupSet bits
    uint32_t mSwitches = 0; // kSwitch* bits

private:
    void SetSwitch(uint32_t bit, bool on) { mSwitches = on ? (mSwitches | bit) : (mSwitches & ~bit); }

    // Set by Setup: a copy, or an environment shut down, unbinds nothing.
    bool mbBound = false;
};

// The environment that applies to a light-environment group bit (0 to 16): among the enabled ones
// in the group, the one of highest priority, the one registered first on a tie. Null when none.
Environment* ChooseEnvironmentForGroup(const LinkedList<Environment, 0>& environments, int32_t groupBit);

// Fills the set with the module's keys and defaults, in the file's order.
void WriteEnvironmentModuleDefaults(PropertySet& props);
// Writes "module_environment.prop" into the location.
bool RegisterEnvironmentModule(const Ptr<ResourceConcreteLocation>& location);
// When the module's set is among the agent's property parents: a new environment, set up and added
// to the agent's node's objects. The environment, or null.
Environment* AttachEnvironment(Agent* pAgent, const Handle<PropertySet>& moduleProps);

// The module's set-up step, installed and removed by the scene layer's start-up.
bool InstallEnvironmentModule();
void RemoveEnvironmentModule();

constexpr const char* MetaTypeNameOf(MetaTypeTag<Environment>)
{
    return "Environment";
}
// No members; new, delete, construct, copy-construct and destroy.
template <>
MetaClassDescription* GetMetaClassDescription<Environment>();
