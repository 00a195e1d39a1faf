#pragma once

// CinematicLight: the agent module ("module_cin_light.prop") of one directional light of a
// character's own, the key, fill or rim light of a cinematic light rig. Its direction comes from its
// agent's node (the node's world rotation applied to +Z); its colour and strengths mirror the
// agent's "CinLight - ..." keys. It registers with its scene's light manager, where rigs find it by
// agent name, and keeps the rigs that resolved it (with a use count each), so that it can clear
// their slots when it goes. Main thread only.

#include <cstdint>

#include "containers/DCArray.h"
#include "core/math/Color.h"
#include "core/math/Vector3.h"
#include "core/object/ListNode.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "scene/agent/NodeListener.h"

class Agent;
class CinematicLightRig;
class LightManager;
class Node;
class PropertySet;
class Scene;
struct EnumHBAOParticipationType;

class CinematicLight : public NodeListener, public ListNode<CinematicLight, 0>
{
public:
    enum : uint32_t
    {
        eSwitch_Enabled = 0x1,
    };

    // One rig that holds this light in some of its slots, with the number of those slots.
    struct LightRigEntry
    {
        CinematicLightRig* mpRig = nullptr;
        int32_t mCount = 0;
    };

    CinematicLight() = default;
    // A copy takes the settings and the scene; it belongs to no agent, node, manager or rig.
    CinematicLight(const CinematicLight& other);
    CinematicLight& operator=(const CinematicLight&) = delete;
    // Shuts the light down, then forgets the scene.
    ~CinematicLight() override;

    // Takes the agent's scene, light manager and direction, listens to the node, registers with the
    // manager, binds the light's keys in the module's order and delivers their current values.
    void Init(Agent* pAgent);
    // Clears the slots of every rig that holds the light, drops the key callbacks, stops listening,
    // forgets the agent and leaves the light manager. Safe to repeat.
    void Shutdown();

    // The node moved: the direction follows unless it changed by less than a squared 1e-8.
    void OnNodeInvalidated(Node* pSource) override;

    // A rig's use of the light: one entry per rig, counting the rig's slots that hold it. AddRig is
    // false when the entry could not be had (no memory): the rig must not keep the light then.
    bool AddRig(CinematicLightRig* pRig);
    void RemoveRig(CinematicLightRig* pRig);

    Agent* GetAgent() const { return mpAgent; }
    // The agent's name, or the empty symbol without an agent.
    Symbol GetAgentName() const;
    bool IsEnabled() const { return (mSwitches & eSwitch_Enabled) != 0; }

    // Key callbacks: each stores the value when it differs from the stored one (floats and colours
    // exactly, the band thresholds by a squared distance of at least 1e-8).
    void SetColor(const Color& value);
    void SetIntensity(float value);
    void SetDimmer(float value);
    void SetIntensityDiffuse(float value);
    void SetIntensitySpecular(float value);
    void SetNPRBanding(float value);
    void SetNPRBandThresholds(const Vector3& value);
    void SetShadowIntensity(float value);
    void SetOpacity(float value);
    void SetWrap(float value);
    void SetEnabled(bool value);
    void SetHBAOParticipation(const EnumHBAOParticipationType& value);

    Scene* mpScene = nullptr;
    Agent* mpAgent = nullptr;
    LightManager* mpLightManager = nullptr;
    DCArray<LightRigEntry> mRigs;
    Vector3 mDirection;
    Color mColor;
    float mIntensity = 0.0f;
    float mDimmer = 0.0f;
    float mIntensityDiffuse = 0.0f;
    float mIntensitySpecular = 0.0f;
    float mNPRBanding = 0.0f;
    Vector3 mNPRBandThresholds;
    float mShadowIntensity = 0.0f;
    float mOpacity = 0.0f;
    float mWrap = 0.0f;
    uint32_t mSwitches = 0;
    // An EnumHBAOParticipationType value (Auto 0, ForceOn 1, ForceOff 2).
    int32_t mHBAOParticipation = 0;

private:
    // The node's world rotation applied to +Z, normalised.
    Vector3 ComputeDirection() const;
    PropertySet* GetAgentProps() const;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<CinematicLight>)
{
    return "CinematicLight";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<CinematicLight::LightRigEntry>)
{
    return "CinematicLight::LightRigEntry";
}
// No members; new, delete, construct, copy-construct and destroy.
template <>
MetaClassDescription* GetMetaClassDescription<CinematicLight>();
// No described members.
template <>
MetaClassDescription* GetMetaClassDescription<CinematicLight::LightRigEntry>();
