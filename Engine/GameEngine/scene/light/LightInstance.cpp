// The light's record: its derived colour, its place on its node and in its groups, and the key
// setters with their store-and-notify rules.

#include "scene/light/LightInstance.h"

#include <cmath>

#include "core/math/Quaternion.h"
#include "core/memory/ObjectPool.h"
#include "meta/EnumWrapperTables.h"
#include "meta/MetaDescriptionTables.h"
#include "render/QXTexture.h"
#include "render/config/RenderDevice.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "scene/render/SceneRenderRecords.h"

static_assert(ObjectFitsNamedPool<LightInstance>(NamedPool::LightInstance), "LightInstance outgrew its pool's blocks");

namespace
{
const char kLightInstancePoolTag[] = "LightInstance";

// Equal unless the two are ordered and different: a NaN never counts as a change.
bool SameFloat(float a, float b)
{
    return a == b || std::isnan(a) || std::isnan(b);
}

bool SameColor(const Color& a, const Color& b)
{
    return SameFloat(a.r, b.r) && SameFloat(a.g, b.g) && SameFloat(a.b, b.b) && SameFloat(a.a, b.a);
}
} // namespace

LightInstance::LightInstance() = default;

LightInstance::LightInstance(Agent* pAgent) : mpAgent(pAgent) {}

LightInstance::~LightInstance()
{
    if (Agent* agent = mpAgent.Get())
    {
        if (Scene* scene = agent->GetScene())
            scene->RemoveLight(this);
        if (PropertySet* props = agent->GetAgentProps())
            props->RemoveAllCallbacks(this, Symbol());
    }
    mGroups.clear();
    mpAgent = nullptr;
    mhSpotTexture = Handle<QXTexture>();
    Detach();
}

void* LightInstance::operator new(size_t size) noexcept
{
    return ObjectPool::GetNamedPool(NamedPool::LightInstance)->Allocate(size, kLightInstancePoolTag);
}

void LightInstance::operator delete(void* pBlock)
{
    if (pBlock)
        ObjectPool::GetNamedPool(NamedPool::LightInstance)->Free(pBlock);
}

Ptr<Agent> LightInstance::GetAgent() const
{
    return mpAgent;
}

Symbol LightInstance::GetAgentName() const
{
    return mpAgent ? mpAgent->GetNameSymbol() : Symbol();
}

void LightInstance::UpdateFinalColor()
{
    Color c = mColor;
    Color d = mColorDark;
    if (RenderDevice::IsAboveLevel6())
    {
        c.GammaToLinear();
        d.GammaToLinear();
    }
    mFinalColor.r = (d.r + (c.r - d.r) * mDimmer) * mIntensity;
    mFinalColor.g = (d.g + (c.g - d.g) * mDimmer) * mIntensity;
    mFinalColor.b = (d.b + (c.b - d.b) * mDimmer) * mIntensity;
    mFinalColor.a = mColorCorrection;
}

void LightInstance::Invalidate(uint32_t level)
{
    UpdateFinalColor();
    Scene* scene = mpAgent ? mpAgent->GetScene() : nullptr;
    if (!scene)
        return;
    for (const Symbol& name : mGroups)
        if (LightGroup* group = scene->FindLightGroup(name, false))
            group->OnLightChanged(static_cast<int32_t>(level), this);
}

void LightInstance::InvalidateSceneLights()
{
    if (Scene* scene = mpAgent ? mpAgent->GetScene() : nullptr)
        scene->InvalidateLights();
}

void LightInstance::OnNodeChanged()
{
    mbTransformDirty = true;
    Invalidate(2);
}

void LightInstance::OnNodeInvalidated(Node*)
{
    OnNodeChanged();
}

void LightInstance::RefreshGlobalTransform()
{
    if (Node* node = mpAgent ? mpAgent->GetNode() : nullptr)
        mCachedTransform = node->GetGlobalTransform();
    mbTransformDirty = false;
}

Vector3 LightInstance::GetDirection()
{
    Node* node = mpAgent ? mpAgent->GetNode() : nullptr;
    if (!node)
        return RotateVector(Vector3::Forward, mCachedTransform.mRot);
    return RotateVector(Vector3::Forward, node->GetGlobalTransform().mRot);
}

Vector3 LightInstance::GetWorldPosition()
{
    const int32_t type = mLightType.mLightType;
    if (LightType::IsDirectionalKind(type))
    {
        const Vector3 position = GetGlobalTransform().mTrans;
        return position - GetDirection() * kDirectionalDistance;
    }
    if (type >= LightType::eDirectional && type <= LightType::eLightmapSpecular)
        return GetGlobalTransform().mTrans;
    return Vector3::Zero;
}

void LightInstance::NotifyFloat(float& field, float value, uint32_t level)
{
    if (SameFloat(field, value))
        return;
    field = value;
    Invalidate(level);
}

void LightInstance::NotifyBool(bool& field, bool value, uint32_t level)
{
    if (field == value)
        return;
    field = value;
    Invalidate(level);
}

void LightInstance::NotifyColor(Color& field, const Color& value, uint32_t level)
{
    if (SameColor(field, value))
        return;
    field = value;
    Invalidate(level);
}

void LightInstance::StoreFloatIfDifferent(float& field, float value)
{
    if (!SameFloat(field, value))
        field = value;
}

void LightInstance::SetColor(const Color& value)
{
    NotifyColor(mColor, value, 1);
}

void LightInstance::SetColorDark(const Color& value)
{
    NotifyColor(mColorDark, value, 1);
}

void LightInstance::SetShadowCascades(int32_t value)
{
    mShadowCascades = value < kMinShadowCascades   ? kMinShadowCascades
                      : value > kMaxShadowCascades ? kMaxShadowCascades
                                                   : value;
}

void LightInstance::SetLightType(LightType value)
{
    if (value.mLightType == mLightType.mLightType)
        return;
    mLightType = value;
    InvalidateSceneLights();
    Invalidate(3);
}

void LightInstance::SetTurnedOn(bool value)
{
    if (value == mbTurnedOn)
        return;
    mbTurnedOn = value;
    Invalidate(3);
    InvalidateSceneLights();
}

void LightInstance::SetWrapAround(float value)
{
    if (value < kMinWrapAround)
        value = kMinWrapAround;
    NotifyFloat(mWrapAround, value, 1);
}

void LightInstance::SetSpotTexture(const Handle<QXTexture>& value)
{
    mhSpotTexture = value;
}

void LightInstance::SetCellBlendMode(const EnumLightCellBlendMode& value)
{
    if (value.mVal == mCellBlendMode)
        return;
    mCellBlendMode = value.mVal;
    Invalidate(1);
}

void LightInstance::SetGroups(const Set<Symbol>& groups)
{
    Scene* scene = mpAgent ? mpAgent->GetScene() : nullptr;
    if (scene)
    {
        for (const Symbol& name : mGroups)
            if (LightGroup* group = scene->FindLightGroup(name, false))
                group->RemoveLight(this);
        for (const Symbol& name : groups)
            if (LightGroup* group = scene->FindLightGroup(name, true))
                group->AddLight(this);
    }
    mGroups = groups;
    InvalidateSceneLights();
}

namespace
{
void DeleteLightInstance(void* pObj)
{
    delete static_cast<LightInstance*>(pObj);
}

void DestroyLightInstance(void* pObj)
{
    static_cast<LightInstance*>(pObj)->~LightInstance();
}

// Lights come only from the module's set-up: nothing is made through the description.
constexpr MetaObjectFunctions kLightInstanceFunctions{nullptr, &DeleteLightInstance,  nullptr,
                                                      nullptr, &DestroyLightInstance, nullptr};

void DescribeLightInstance(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[19];
    BeginDescription(d, "LightInstance", 0, static_cast<int32_t>(sizeof(LightInstance)), &kLightInstanceFunctions);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(
        d, sMembers,
        {
            {"mpAgent", offsetof(LightInstance, mpAgent), &GetMetaClassDescription<Ptr<PtrBase>>},
            {"mColor", offsetof(LightInstance, mColor), &GetMetaClassDescription<Color>},
            {"mIntensity", offsetof(LightInstance, mIntensity), &GetMetaClassDescription<float>},
            {"mDiffuseIntensity", offsetof(LightInstance, mDiffuseIntensity), &GetMetaClassDescription<float>},
            {"mSpecularIntensity", offsetof(LightInstance, mSpecularIntensity), &GetMetaClassDescription<float>},
            {"mCellBand0Color", offsetof(LightInstance, mCellBand0Color), &GetMetaClassDescription<Color>},
            {"mCellBand1Color", offsetof(LightInstance, mCellBand1Color), &GetMetaClassDescription<Color>},
            {"mCellBand2Color", offsetof(LightInstance, mCellBand2Color), &GetMetaClassDescription<Color>},
            {"mCellBand3Color", offsetof(LightInstance, mCellBand3Color), &GetMetaClassDescription<Color>},
            {"mNPRSpecularIntensity", offsetof(LightInstance, mNPRSpecularIntensity), &GetMetaClassDescription<float>},
            {"mCellBlendMode", offsetof(LightInstance, mCellBlendMode),
             &GetMetaClassDescription<EnumLightCellBlendMode>},
            {"mCellBlendWeight", offsetof(LightInstance, mCellBlendWeight), &GetMetaClassDescription<float>},
            {"mMaxDistance", offsetof(LightInstance, mMaxDistance), &GetMetaClassDescription<float>},
            {"mDimmer", offsetof(LightInstance, mDimmer), &GetMetaClassDescription<float>},
            {"mColorCorrection", offsetof(LightInstance, mColorCorrection), &GetMetaClassDescription<float>},
            {"mLightType", offsetof(LightInstance, mLightType), &GetMetaClassDescription<LightType>},
            {"mGroups", offsetof(LightInstance, mGroups), &GetMetaClassDescription<Set<Symbol>>},
            {"mbDynamicOnLightMap", offsetof(LightInstance, mbDynamicOnLightMap), &GetMetaClassDescription<bool>},
            {"mLightBlendMask", offsetof(LightInstance, mLightBlendMask), &GetMetaClassDescription<float>},
        });
#pragma GCC diagnostic pop
}
} // namespace

META_DESCRIPTION_GETTER(LightInstance, &DescribeLightInstance)
