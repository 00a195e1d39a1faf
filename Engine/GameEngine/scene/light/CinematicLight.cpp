#include "scene/light/CinematicLight.h"

#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "meta/EnumWrapperTables.h"
#include "properties/PropertySet.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "scene/light/CinematicLightModules.h"
#include "scene/light/CinematicLightRig.h"
#include "scene/light/LightManager.h"

namespace
{
// Below this squared change a direction or threshold counts as the same.
constexpr float kCinematicSameVectorSquared = 1e-8f;

bool CinematicVectorDiffers(const Vector3& a, const Vector3& b)
{
    return (a - b).LengthSquared() >= kCinematicSameVectorSquared;
}

template <class T>
void StoreCinematicValue(T& stored, const T& value)
{
    if (stored != value)
        stored = value;
}
} // namespace

CinematicLight::CinematicLight(const CinematicLight& other)
    : NodeListener(other), ListNode<CinematicLight, 0>(other), mpScene(other.mpScene), mDirection(other.mDirection),
      mColor(other.mColor), mIntensity(other.mIntensity), mDimmer(other.mDimmer),
      mIntensityDiffuse(other.mIntensityDiffuse), mIntensitySpecular(other.mIntensitySpecular),
      mNPRBanding(other.mNPRBanding), mNPRBandThresholds(other.mNPRBandThresholds),
      mShadowIntensity(other.mShadowIntensity), mOpacity(other.mOpacity), mWrap(other.mWrap),
      mSwitches(other.mSwitches), mHBAOParticipation(other.mHBAOParticipation)
{
}

CinematicLight::~CinematicLight()
{
    Shutdown();
    mpScene = nullptr;
}

void CinematicLight::Init(Agent* pAgent)
{
    mpAgent = pAgent;
    mpScene = pAgent != nullptr ? pAgent->GetScene() : nullptr;
    mpLightManager = mpScene != nullptr ? mpScene->GetLightManager() : nullptr;
    mDirection = ComputeDirection();
    if (Node* node = pAgent != nullptr ? pAgent->GetNode() : nullptr)
        node->AddListener(this);
    if (mpLightManager != nullptr)
        mpLightManager->AddCinematicLight(this);
    if (PropertySet* props = GetAgentProps())
    {
        BindCinematicLightKeys(*props, this);
        props->CallAllCallbacks(static_cast<const void*>(this));
    }
}

void CinematicLight::Shutdown()
{
    for (int32_t i = 0; i < mRigs.GetSize(); ++i)
        if (mRigs[i].mpRig != nullptr)
            mRigs[i].mpRig->ForgetLight(this);
    mRigs.ClearElements();
    if (mpAgent != nullptr)
    {
        if (PropertySet* props = mpAgent->GetAgentProps())
            props->RemoveAllCallbacks(this, Symbol());
        mpAgent = nullptr;
    }
    if (Node* node = GetNode())
        node->RemoveListener(this);
    if (mpLightManager != nullptr)
    {
        mpLightManager->RemoveCinematicLight(this);
        mpLightManager = nullptr;
    }
}

void CinematicLight::OnNodeInvalidated(Node*)
{
    const Vector3 direction = ComputeDirection();
    if (CinematicVectorDiffers(direction, mDirection))
        mDirection = direction;
}

bool CinematicLight::AddRig(CinematicLightRig* pRig)
{
    for (int32_t i = 0; i < mRigs.GetSize(); ++i)
        if (mRigs[i].mpRig == pRig)
        {
            ++mRigs[i].mCount;
            return true;
        }
    LightRigEntry entry;
    entry.mpRig = pRig;
    entry.mCount = 1;
    return mRigs.Push(entry) != nullptr;
}

void CinematicLight::RemoveRig(CinematicLightRig* pRig)
{
    for (int32_t i = 0; i < mRigs.GetSize(); ++i)
        if (mRigs[i].mpRig == pRig)
        {
            if (--mRigs[i].mCount <= 0)
                mRigs.RemoveElement(i);
            return;
        }
}

Symbol CinematicLight::GetAgentName() const
{
    return mpAgent != nullptr ? mpAgent->GetNameSymbol() : Symbol();
}

void CinematicLight::SetColor(const Color& value)
{
    StoreCinematicValue(mColor, value);
}

void CinematicLight::SetIntensity(float value)
{
    StoreCinematicValue(mIntensity, value);
}

void CinematicLight::SetDimmer(float value)
{
    StoreCinematicValue(mDimmer, value);
}

void CinematicLight::SetIntensityDiffuse(float value)
{
    StoreCinematicValue(mIntensityDiffuse, value);
}

void CinematicLight::SetIntensitySpecular(float value)
{
    StoreCinematicValue(mIntensitySpecular, value);
}

void CinematicLight::SetNPRBanding(float value)
{
    StoreCinematicValue(mNPRBanding, value);
}

void CinematicLight::SetNPRBandThresholds(const Vector3& value)
{
    if (CinematicVectorDiffers(value, mNPRBandThresholds))
        mNPRBandThresholds = value;
}

void CinematicLight::SetShadowIntensity(float value)
{
    StoreCinematicValue(mShadowIntensity, value);
}

void CinematicLight::SetOpacity(float value)
{
    StoreCinematicValue(mOpacity, value);
}

void CinematicLight::SetWrap(float value)
{
    StoreCinematicValue(mWrap, value);
}

void CinematicLight::SetEnabled(bool value)
{
    if (value)
        mSwitches |= eSwitch_Enabled;
    else
        mSwitches &= ~static_cast<uint32_t>(eSwitch_Enabled);
}

void CinematicLight::SetHBAOParticipation(const EnumHBAOParticipationType& value)
{
    StoreCinematicValue(mHBAOParticipation, value.mVal);
}

Vector3 CinematicLight::ComputeDirection() const
{
    Node* node = mpAgent != nullptr ? mpAgent->GetNode() : nullptr;
    if (node == nullptr)
        return mDirection;
    Vector3 direction = RotateVector(Vector3(0.0f, 0.0f, 1.0f), mpAgent->GetWorldTransform().mRot);
    direction.Normalize();
    return direction;
}

PropertySet* CinematicLight::GetAgentProps() const
{
    return mpAgent != nullptr ? mpAgent->GetAgentProps() : nullptr;
}
