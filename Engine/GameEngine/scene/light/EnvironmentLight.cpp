// The environment light: binding to its agent, node, tile and light manager, its key effects, node
// following and its shadow cache. The module file and the set-up step are EnvironmentLightModule.cpp.

#include "scene/light/EnvironmentLight.h"

#include <new>

#include "core/math/AngleConstants.h"
#include "meta/MetaDescriptionTables.h"
#include "resources/HandleObjectInfo.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "scene/light/EnvLightShadowCaches.h"
#include "scene/light/EnvironmentLightModule.h"
#include "scene/light/EnvironmentTile.h"
#include "scene/light/LightEnvKeyDelegate.h"
#include "scene/light/LightManager.h"

// Named rather than anonymous: unity builds join these helpers with their neighbours'.
namespace EnvLightDetail
{
const Symbol& RuntimeVisibleKey()
{
    static const Symbol sKey("Runtime: Visible");
    return sKey;
}

// Clamps with a NaN answering the lower bound: the stored value stays inside the range whatever
// the key holds.
float ClampToRange(float value, float low, float high)
{
    if (!(value >= low))
        return low;
    return value > high ? high : value;
}

bool IsLocalType(int32_t type)
{
    return type == eLightEnvType_Point || type == eLightEnvType_Spot;
}

bool SameInternalData(const QXLightEnvInternalData& a, const QXLightEnvInternalData& b)
{
    if (a.mStationaryLightIndex != b.mStationaryLightIndex)
        return false;
    for (int32_t i = 0; i < QXLightEnvInternalData::kQualityCount; ++i)
    {
        const QXLightEnvInternalData::QualityEntry& x = a.mEntryForQuality[i];
        const QXLightEnvInternalData::QualityEntry& y = b.mEntryForQuality[i];
        if (!(x.mhStaticShadowTexture == y.mhStaticShadowTexture) || x.mShadowLayer != y.mShadowLayer ||
            x.mStaticShadowMapIndex != y.mStaticShadowMapIndex)
            return false;
    }
    return true;
}

void DescribeEnvironmentLight(MetaClassDescription* d)
{
    BeginDescription<EnvironmentLight>(d, "EnvironmentLight");
}
} // namespace EnvLightDetail

META_DESCRIPTION_GETTER(EnvironmentLight, &EnvLightDetail::DescribeEnvironmentLight)

EnvironmentLight::EnvironmentLight()
{
    mData.mDistanceFalloff = 1.0f;
    mData.mStateBits = kSwitchTileVisible;
}

EnvironmentLight::EnvironmentLight(const EnvironmentLight& other)
    : NodeListener(other), ListNode<EnvironmentLight, 0>(other), mpScene(other.mpScene), mpAgent(other.mpAgent),
      mpTile(other.mpTile), mpLightManager(other.mpLightManager), mData(other.mData), mShadowGobo(other.mShadowGobo),
      mHBAOParticipation(other.mHBAOParticipation), mInternalData(other.mInternalData)
{
}

EnvironmentLight::~EnvironmentLight()
{
    Shutdown();
}

void EnvironmentLight::Init(Agent* pAgent)
{
    if (pAgent == nullptr || mbBound)
        return;
    mpAgent = pAgent;
    mpScene = pAgent->GetScene();
    mpLightManager = mpScene != nullptr ? mpScene->GetLightManager() : nullptr;
    mbBound = true;
    Node* node = pAgent->GetNode();
    // Set-up takes the tile without binding its visibility: switch 0x2 keeps its set state until the
    // node is next re-parented.
    mpTile = node != nullptr ? FindEnvironmentTile(node->mpParent) : nullptr;
    if (node != nullptr)
    {
        const Transform& world = node->GetGlobalTransform();
        mData.mRotation = world.mRot;
        mData.mPosition = world.mTrans;
        node->AddListener(this);
    }
    Register();
    PropertySet* props = pAgent->GetAgentProps();
    if (props == nullptr)
        return;
    size_t count = 0;
    const EnvironmentLightKeyRow* rows = GetEnvironmentLightKeyRows(count);
    for (size_t i = 0; i < count; ++i)
        if (FunctionBase* delegate = rows[i].mpMakeDelegate(this))
            props->AddKeyCallback(*rows[i].mpKey, delegate);
    props->CallAllCallbacks(static_cast<const void*>(this));
}

void EnvironmentLight::Shutdown()
{
    DestroyShadowCache();
    if (!mbBound)
    {
        mpTile = nullptr;
        mpAgent = nullptr;
        mpLightManager = nullptr;
        return;
    }
    DetachFromTile();
    if (mpAgent != nullptr)
        if (PropertySet* props = mpAgent->GetAgentProps())
            props->RemoveAllCallbacks(this, Symbol());
    if (Node* node = GetNode())
        node->RemoveListener(this);
    mpAgent = nullptr;
    Unregister();
    mpLightManager = nullptr;
    mbBound = false;
}

void EnvironmentLight::OnNodeInvalidated(Node* pSource)
{
    if (mpAgent == nullptr || mpAgent->GetNode() == nullptr)
        return;
    const Transform& world = mpAgent->GetWorldTransform();
    mData.mRotation = world.mRot;
    mData.mPosition = world.mTrans;
    Announce();
    if (IsLocalShadowCaster() && mpShadowCache != nullptr)
        ResetShadowState(mpShadowCache, pSource == nullptr);
}

void EnvironmentLight::OnNodeParentChanged()
{
    Node* node = mpAgent != nullptr ? mpAgent->GetNode() : nullptr;
    EnvironmentTile* tile = node != nullptr ? FindEnvironmentTile(node->mpParent) : nullptr;
    if (tile == mpTile)
        return;
    DetachFromTile();
    AttachToTile(tile);
    ResetShadows();
}

EnvLightLocalShadowCache* EnvironmentLight::GetLocalShadowCache()
{
    if (!IsLocalShadowCaster())
        return nullptr;
    if (mpShadowCache != nullptr && mpShadowCache->GetKind() != EnvLightShadowCacheBase::eKind_Local)
        DestroyShadowCache();
    if (mpShadowCache == nullptr)
        mpShadowCache = new (std::nothrow) EnvLightLocalShadowCache();
    return static_cast<EnvLightLocalShadowCache*>(mpShadowCache);
}

EnvLightCascadeShadowCache* EnvironmentLight::GetCascadeShadowCache()
{
    if (mData.mType != eLightEnvType_DirectionalKey || mData.mShadowType == eLightEnvShadowType_None)
        return nullptr;
    if (mpShadowCache != nullptr && mpShadowCache->GetKind() != EnvLightShadowCacheBase::eKind_Cascade)
        DestroyShadowCache();
    if (mpShadowCache == nullptr)
        mpShadowCache = new (std::nothrow) EnvLightCascadeShadowCache();
    return static_cast<EnvLightCascadeShadowCache*>(mpShadowCache);
}

void EnvironmentLight::DestroyShadowCache()
{
    delete mpShadowCache;
    mpShadowCache = nullptr;
}

void EnvironmentLight::ResetShadowState(EnvLightShadowCacheBase* pCache, bool bFull)
{
    if (pCache != nullptr && pCache->GetKind() == EnvLightShadowCacheBase::eKind_Local)
        static_cast<EnvLightLocalShadowCache*>(pCache)->Reset(bFull);
}

Symbol EnvironmentLight::GetName() const
{
    return mpAgent != nullptr ? mpAgent->GetNameSymbol() : Symbol();
}

EnvironmentTile* EnvironmentLight::GetTile() const
{
    if (mpTile == nullptr || mpLightManager == nullptr)
        return nullptr;
    const LinkedList<EnvironmentTile, 0>& tiles = mpLightManager->GetEnvironmentTiles();
    for (EnvironmentTile* tile = tiles.GetHead(); tile != nullptr; tile = LinkedList<EnvironmentTile, 0>::Next(tile))
        if (tile == mpTile)
            return tile;
    return nullptr;
}

void EnvironmentLight::Announce()
{
    if (mpLightManager != nullptr)
        mpLightManager->OnEnvironmentLightChanged(this);
}

bool EnvironmentLight::IsLocalShadowCaster() const
{
    return EnvLightDetail::IsLocalType(mData.mType) && mData.mShadowType != eLightEnvShadowType_None;
}

void EnvironmentLight::ResetShadows()
{
    if (IsLocalShadowCaster() && mpShadowCache != nullptr)
        ResetShadowState(mpShadowCache, true);
}

void EnvironmentLight::Register()
{
    if (mpLightManager != nullptr)
        mpLightManager->AddEnvironmentLight(this);
}

void EnvironmentLight::Unregister()
{
    if (mpLightManager != nullptr)
        mpLightManager->RemoveEnvironmentLight(this);
}

void EnvironmentLight::DetachFromTile()
{
    if (HandleObjectInfo* record = mhTileProps.GetHandleObjectInfo())
        if (auto* props = static_cast<PropertySet*>(record->GetObject()))
            props->RemoveAllCallbacks(this, Symbol());
    mhTileProps.Clear();
    mpTile = nullptr;
}

void EnvironmentLight::AttachToTile(EnvironmentTile* pTile)
{
    mpTile = pTile;
    Agent* tileAgent = pTile != nullptr ? pTile->GetAgent() : nullptr;
    if (tileAgent == nullptr)
    {
        SetSwitch(kSwitchTileVisible, true);
        return;
    }
    mhTileProps = tileAgent->mhAgentProps;
    PropertySet* props = tileAgent->GetAgentProps();
    if (props == nullptr)
        return;
    if (FunctionBase* delegate = NewLightEnvKeyDelegate(this, &EnvironmentLight::SetTileVisible))
        props->AddKeyCallback(EnvLightDetail::RuntimeVisibleKey(), delegate);
    props->CallAllCallbacks(static_cast<const void*>(this));
}

void EnvironmentLight::SetSwitch(uint32_t bits, bool on)
{
    if (on)
        mData.mStateBits |= bits;
    else
        mData.mStateBits &= ~bits;
}

// --- Key callbacks ---------------------------------------------------------------------------------

void EnvironmentLight::SetInternalData(const QXLightEnvInternalData& value)
{
    if (EnvLightDetail::SameInternalData(mInternalData, value))
        return;
    mInternalData = value;
}

void EnvironmentLight::SetType(EnumQXLightEnvType value)
{
    if (value.mVal == mData.mType)
        return;
    DestroyShadowCache();
    // The manager finds the light's list by its type: it leaves under the old one.
    Unregister();
    mData.mType = value.mVal;
    Register();
}

void EnvironmentLight::SetMobility(EnumQXLightEnvMobility value)
{
    if (value.mVal == mData.mMobility)
        return;
    ResetShadows();
    Unregister();
    mData.mMobility = value.mVal;
    Register();
    SetFlag(value.mVal != eLightEnvMobility_Moveable);
}

void EnvironmentLight::SetColor(const Color& value)
{
    if (value == mData.mColor)
        return;
    mData.mColor = value;
    Announce();
}

#define ENV_LIGHT_STORE_AND_ANNOUNCE(Setter, Field) \
    void EnvironmentLight::Setter(float value)      \
    {                                               \
        if (value == mData.Field)                   \
            return;                                 \
        mData.Field = value;                        \
        Announce();                                 \
    }
ENV_LIGHT_STORE_AND_ANNOUNCE(SetIntensity, mIntensity)
ENV_LIGHT_STORE_AND_ANNOUNCE(SetIntensityDimmer, mDimmer)
ENV_LIGHT_STORE_AND_ANNOUNCE(SetIntensityDiffuse, mIntensityDiffuse)
ENV_LIGHT_STORE_AND_ANNOUNCE(SetIntensitySpecular, mIntensitySpecular)
ENV_LIGHT_STORE_AND_ANNOUNCE(SetNPRBanding, mNPRBanding)
ENV_LIGHT_STORE_AND_ANNOUNCE(SetWrap, mWrap)
ENV_LIGHT_STORE_AND_ANNOUNCE(SetOpacity, mOpacity)
#undef ENV_LIGHT_STORE_AND_ANNOUNCE

void EnvironmentLight::SetNPRBandThresholds(const Vector3& value)
{
    if ((value - mData.mNPRBandThresholds).LengthSquared() < 1e-8f)
        return;
    mData.mNPRBandThresholds = value;
    Announce();
}

void EnvironmentLight::SetRadius(float value)
{
    if (value == mData.mRadius)
        return;
    mData.mRadius = value;
    Announce();
    ResetShadows();
}

void EnvironmentLight::SetPriority(int32_t value)
{
    mData.mPriority = value;
}

void EnvironmentLight::SetDistanceFalloff(float value)
{
    const float clamped = EnvLightDetail::ClampToRange(value, 0.00001f, 10.0f);
    if (clamped == mData.mDistanceFalloff)
        return;
    mData.mDistanceFalloff = clamped;
    Announce();
}

void EnvironmentLight::SetSpotAngleInner(float value)
{
    const float radians = EnvLightDetail::ClampToRange(value, 0.1f, 179.0f) * AngleConstants::kDegreesToRadians;
    if (radians == mData.mSpotAngleInner)
        return;
    mData.mSpotAngleInner = radians;
    Announce();
}

void EnvironmentLight::SetSpotAngleOuter(float value)
{
    const float radians = EnvLightDetail::ClampToRange(value, 0.1f, 179.0f) * AngleConstants::kDegreesToRadians;
    if (radians == mData.mSpotAngleOuter)
        return;
    mData.mSpotAngleOuter = radians;
    Announce();
    ResetShadows();
}

void EnvironmentLight::SetShadowType(EnumQXLightEnvShadowType value)
{
    if (value.mVal == mData.mShadowType)
        return;
    DestroyShadowCache();
    mData.mShadowType = value.mVal;
    Announce();
}

void EnvironmentLight::SetShadowQuality(EnumQXLightEnvShadowQuality value)
{
    mData.mShadowQuality = value.mVal;
}

void EnvironmentLight::SetShadowSoftness(float value)
{
    mData.mShadowSoftness = EnvLightDetail::ClampToRange(value, 0.0f, 100.0f);
}

void EnvironmentLight::SetShadowNearClip(float value)
{
    if (value == mData.mShadowNearClip)
        return;
    ResetShadows();
    mData.mShadowNearClip = value;
}

void EnvironmentLight::SetShadowDepthBias(float value)
{
    if (value == mData.mShadowDepthBias)
        return;
    ResetShadows();
    mData.mShadowDepthBias = value;
}

void EnvironmentLight::SetShadowGobo(const Symbol& value)
{
    mShadowGobo = value;
}

void EnvironmentLight::SetGroups(FlagsQXLightEnvGroupSet value)
{
    if (value.mFlags.mFlags == mData.mGroupMask)
        return;
    mData.mGroupMask = value.mFlags.mFlags;
    ResetShadows();
}

void EnvironmentLight::SetEnabled(bool value)
{
    if (value == ((mData.mStateBits & EnvLightData::kStateEnabled) != 0))
        return;
    SetSwitch(EnvLightData::kStateEnabled, value);
    Announce();
    ResetShadows();
}

void EnvironmentLight::SetEnabledGroup(bool value)
{
    if (value == ((mData.mStateBits & EnvLightData::kStateEnabledGroup) != 0))
        return;
    SetSwitch(EnvLightData::kStateEnabledGroup, value);
    Announce();
    ResetShadows();
}

void EnvironmentLight::SetLODActive(QXLightEnvLOD value)
{
    const uint32_t bits = (mData.mStateBits & ~kSwitchLODBits) | (value.mFlags.mFlags & kSwitchLODBits);
    if (bits == mData.mStateBits)
        return;
    mData.mStateBits = bits;
    Announce();
    ResetShadows();
}

void EnvironmentLight::SetLODBehavior(EnumQXLightEnvLODBehavior value)
{
    mData.mLODBehavior = value.mVal;
}

void EnvironmentLight::SetHBAOParticipation(EnumHBAOParticipationType value)
{
    mHBAOParticipation = value.mVal;
}

void EnvironmentLight::SetTileVisible(bool value)
{
    SetSwitch(kSwitchTileVisible, value);
}
