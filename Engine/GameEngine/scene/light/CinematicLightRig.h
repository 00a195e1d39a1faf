#pragma once

// CinematicLightRig: the agent module ("module_cin_lightrig.prop") that names the key, fill and
// rim lights of a character by their agents' names and carries the rig's strengths and shadow
// settings. A slot resolves lazily: a new name or the light's going clears it, and the next
// GetLight looks the name up again in the scene's light manager. The rig and the lights it
// resolved know of each other (the lights count the rig's slots that hold them), so either side
// may go first. Registered with the light manager, which meshes find it through by agent name.
// Main thread only.

#include <cstdint>

#include "core/object/ListNode.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"

class Agent;
class CinematicLight;
class LightManager;
class PropertySet;
class Scene;

class CinematicLightRig : public ListNode<CinematicLightRig, 0>
{
public:
    enum : uint32_t
    {
        eSwitch_ShadowsEnabled = 0x1,
    };
    enum : int32_t
    {
        eSlot_Key = 0,
        eSlot_Fill = 1,
        eSlot_Rim = 2,
        kSlotCount = 3,
    };
    // The mesh's lighting feature bits the rig adjusts: cinematic lighting on (first flags), and
    // the environment's lighting off (second flags).
    static constexpr uint32_t kCinematicLightingFlag = 0x20;
    static constexpr uint32_t kEnvironmentLightingFlags = 0x50;

    CinematicLightRig() = default;
    // A copy takes the settings, the slots' names and the scene; it belongs to no agent or manager
    // and has resolved no light.
    CinematicLightRig(const CinematicLightRig& other);
    CinematicLightRig& operator=(const CinematicLightRig&) = delete;
    // Shuts the rig down, then forgets the scene.
    ~CinematicLightRig();

    // Takes the agent's scene and light manager, registers with the manager, binds the rig's keys
    // in the module's order and delivers their current values.
    void Init(Agent* pAgent);
    // Leaves every light it resolved, drops the key callbacks, forgets the agent and leaves the
    // light manager. Safe to repeat.
    void Shutdown();

    // The light of a slot (0 key, 1 fill, 2 rim), looked up by name when the slot holds none; null
    // without a manager, for an empty name, an unknown name or a slot out of range.
    CinematicLight* GetLight(int32_t slot);
    // With shadows enabled, the first of the key, fill and rim lights that resolves; else null.
    CinematicLight* GetShadowLight();
    // A mesh's two lighting feature words: cinematic lighting on when the rig's cinematic intensity
    // is above 0.000001, the environment's lighting off when its environment intensity is below.
    void AdjustPassFlags(uint32_t& firstFlags, uint32_t& secondFlags) const;
    // Clears every slot that resolved the light (the light is going and has let go of the rig).
    void ForgetLight(CinematicLight* pLight);
    // Gives a slot another light agent name; the light it resolved loses the slot.
    void SetLightAgent(int32_t slot, const Symbol& name);

    Agent* GetAgent() const { return mpAgent; }
    // The agent's name, or the empty symbol without an agent.
    Symbol GetAgentName() const;
    bool AreShadowsEnabled() const { return (mSwitches & eSwitch_ShadowsEnabled) != 0; }

    // Key callbacks.
    void SetLightAgentKey(const Symbol& name) { SetLightAgent(eSlot_Key, name); }
    void SetLightAgentFill(const Symbol& name) { SetLightAgent(eSlot_Fill, name); }
    void SetLightAgentRim(const Symbol& name) { SetLightAgent(eSlot_Rim, name); }
    void SetIntensityEnvLight(float value);
    void SetIntensityCinLight(float value);
    void SetShadowEnable(bool value);
    void SetShadowMaxDistance(float value);
    void SetShadowSoftness(float value) { mShadowSoftness = value; }

    Scene* mpScene = nullptr;
    Agent* mpAgent = nullptr;
    LightManager* mpLightManager = nullptr;
    Symbol mLightAgentNames[kSlotCount];
    CinematicLight* mpLights[kSlotCount] = {};
    float mIntensityCinLight = 0.0f;
    float mIntensityEnvLight = 0.0f;
    float mShadowMaxDistance = 0.0f;
    float mShadowSoftness = 0.0f;
    uint32_t mSwitches = 0;

private:
    PropertySet* GetAgentProps() const;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<CinematicLightRig>)
{
    return "CinematicLightRig";
}
// No members; new, delete, construct, copy-construct and destroy.
template <>
MetaClassDescription* GetMetaClassDescription<CinematicLightRig>();
