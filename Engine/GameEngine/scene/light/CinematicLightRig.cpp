#include "scene/light/CinematicLightRig.h"

#include "properties/PropertySet.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/light/CinematicLight.h"
#include "scene/light/CinematicLightModules.h"
#include "scene/light/LightManager.h"

namespace
{
// Intensities at or below this count as off.
constexpr float kRigIntensityEpsilon = 0.000001f;
} // namespace

CinematicLightRig::CinematicLightRig(const CinematicLightRig& other)
    : ListNode<CinematicLightRig, 0>(other), mpScene(other.mpScene), mIntensityCinLight(other.mIntensityCinLight),
      mIntensityEnvLight(other.mIntensityEnvLight), mShadowMaxDistance(other.mShadowMaxDistance),
      mShadowSoftness(other.mShadowSoftness), mSwitches(other.mSwitches)
{
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        mLightAgentNames[slot] = other.mLightAgentNames[slot];
}

CinematicLightRig::~CinematicLightRig()
{
    Shutdown();
    mpScene = nullptr;
}

void CinematicLightRig::Init(Agent* pAgent)
{
    mpAgent = pAgent;
    mpScene = pAgent != nullptr ? pAgent->GetScene() : nullptr;
    mpLightManager = mpScene != nullptr ? mpScene->GetLightManager() : nullptr;
    if (mpLightManager != nullptr)
        mpLightManager->AddCinematicLightRig(this);
    if (PropertySet* props = GetAgentProps())
    {
        BindCinematicLightRigKeys(*props, this);
        props->CallAllCallbacks(static_cast<const void*>(this));
    }
}

void CinematicLightRig::Shutdown()
{
    for (CinematicLight*& light : mpLights)
    {
        if (light != nullptr)
            light->RemoveRig(this);
        light = nullptr;
    }
    if (mpAgent != nullptr)
    {
        if (PropertySet* props = mpAgent->GetAgentProps())
            props->RemoveAllCallbacks(this, Symbol());
        mpAgent = nullptr;
    }
    if (mpLightManager != nullptr)
    {
        mpLightManager->RemoveCinematicLightRig(this);
        mpLightManager = nullptr;
    }
}

CinematicLight* CinematicLightRig::GetLight(int32_t slot)
{
    if (slot < 0 || slot >= kSlotCount || mpLightManager == nullptr || mLightAgentNames[slot].IsEmpty())
        return nullptr;
    CinematicLight*& resolved = mpLights[slot];
    if (resolved != nullptr && resolved->GetAgentName() == mLightAgentNames[slot])
        return resolved;
    // A light that no longer answers to the slot's name gives the slot back before another is kept,
    // so that no light counts a slot the rig has let go of.
    if (resolved != nullptr)
        resolved->RemoveRig(this);
    CinematicLight* found = mpLightManager->FindCinematicLight(mLightAgentNames[slot]);
    resolved = found != nullptr && found->AddRig(this) ? found : nullptr;
    return found;
}

CinematicLight* CinematicLightRig::GetShadowLight()
{
    if (!AreShadowsEnabled())
        return nullptr;
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        if (CinematicLight* light = GetLight(slot))
            return light;
    return nullptr;
}

void CinematicLightRig::AdjustPassFlags(uint32_t& firstFlags, uint32_t& secondFlags) const
{
    if (mIntensityCinLight > kRigIntensityEpsilon)
        firstFlags |= kCinematicLightingFlag;
    if (mIntensityEnvLight < kRigIntensityEpsilon)
        secondFlags &= ~kEnvironmentLightingFlags;
}

void CinematicLightRig::ForgetLight(CinematicLight* pLight)
{
    for (CinematicLight*& light : mpLights)
        if (light == pLight)
            light = nullptr;
}

void CinematicLightRig::SetLightAgent(int32_t slot, const Symbol& name)
{
    if (slot < 0 || slot >= kSlotCount || mLightAgentNames[slot] == name)
        return;
    if (mpLights[slot] != nullptr)
        mpLights[slot]->RemoveRig(this);
    mLightAgentNames[slot] = name;
    mpLights[slot] = nullptr;
}

Symbol CinematicLightRig::GetAgentName() const
{
    return mpAgent != nullptr ? mpAgent->GetNameSymbol() : Symbol();
}

void CinematicLightRig::SetIntensityEnvLight(float value)
{
    if (mIntensityEnvLight != value)
        mIntensityEnvLight = value;
}

void CinematicLightRig::SetIntensityCinLight(float value)
{
    if (mIntensityCinLight != value)
        mIntensityCinLight = value;
}

void CinematicLightRig::SetShadowEnable(bool value)
{
    if (value)
        mSwitches |= eSwitch_ShadowsEnabled;
    else
        mSwitches &= ~static_cast<uint32_t>(eSwitch_ShadowsEnabled);
}

void CinematicLightRig::SetShadowMaxDistance(float value)
{
    if (mShadowMaxDistance != value)
        mShadowMaxDistance = value;
}

PropertySet* CinematicLightRig::GetAgentProps() const
{
    return mpAgent != nullptr ? mpAgent->GetAgentProps() : nullptr;
}
