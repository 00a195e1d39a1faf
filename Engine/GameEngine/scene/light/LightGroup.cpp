// The light group's membership, its summary of its lights, its mesh roles, its instances, and the
// gathering of its lights for one object.

#include "scene/light/LightGroup.h"

#include <cmath>

#include "core/memory/ObjectPool.h"
#include "scene/Scene.h"
#include "scene/light/LightGroupInstance.h"
#include "scene/render/SceneMeshHooks.h"
#include "scene/render/SceneRenderRecords.h"

static_assert(ObjectFitsNamedPool<LightGroup>(NamedPool::LightGroup), "LightGroup outgrew its pool's blocks");

namespace
{
const char kLightGroupPoolTag[] = "LightGroup";

// The light's range term at distance x: 1 at the minimum distance, falling quadratically to 0 at
// the maximum (a span of at least 0.01).
float Falloff(float x, const LightInstance& light)
{
    float range = light.mMaxDistance - light.mMinDistance;
    if (!(range > 0.01f))
        range = 0.01f;
    const float beyond = x - light.mMinDistance;
    const float v = 1.0f - (beyond > 0.0f ? beyond : 0.0f) / range;
    return v > 0.0f ? v * v : 0.0f;
}

float Luminance(const LightInstance& light)
{
    const Color& c = light.mColor;
    return (0.3f * c.r + 0.59f * c.g + 0.11f * c.b) * light.mIntensity * light.mDimmer;
}

bool IsBlack(const Color& c)
{
    return c.r == 0.0f && c.g == 0.0f && c.b == 0.0f && c.a == 0.0f;
}

float DistanceSquared(const Vector3& a, const Vector3& b)
{
    const Vector3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}
} // namespace

LightGroup::LightGroup(Scene* pScene, const Symbol& name) : mpScene(pScene), mName(name) {}

LightGroup::~LightGroup()
{
    while (LightGroupInstance* instance = mInstances.GetHead())
    {
        mInstances.Remove(instance);
        instance->OnGroupDestroyed();
    }
    mLights.clear();
    for (Set<Ptr<RenderObject_Mesh>>& meshes : mMeshes)
        meshes.clear();
    mpScene = nullptr;
}

void* LightGroup::operator new(size_t size) noexcept
{
    return ObjectPool::GetNamedPool(NamedPool::LightGroup)->Allocate(size, kLightGroupPoolTag);
}

void LightGroup::operator delete(void* pBlock)
{
    if (pBlock)
        ObjectPool::GetNamedPool(NamedPool::LightGroup)->Free(pBlock);
}

void LightGroup::MarkSceneLightsDirty()
{
    if (Scene* scene = mpScene.Get())
        scene->InvalidateLights();
}

void LightGroup::NotifyInstances(int32_t level, LightInstance* pLight)
{
    for (LightGroupInstance* instance = mInstances.GetHead(); instance;
         instance = LinkedList<LightGroupInstance, 0>::Next(instance))
        instance->OnLightChanged(level, pLight);
}

void LightGroup::AddLight(LightInstance* pLight)
{
    if (!pLight)
        return;
    mLights.push_back(Ptr<LightInstance>(pLight));
    mFlags |= kFlagStale;
    MarkSceneLightsDirty();
    NotifyInstances(3, pLight);
}

void LightGroup::RemoveLight(LightInstance* pLight)
{
    if (!pLight || !ContainsLight(pLight))
        return;
    mLights.remove_if([pLight](const Ptr<LightInstance>& light) { return light.Get() == pLight; });
    mFlags |= kFlagStale;
    MarkSceneLightsDirty();
    NotifyInstances(3, pLight);
}

bool LightGroup::ContainsLight(const LightInstance* pLight) const
{
    for (const Ptr<LightInstance>& light : mLights)
        if (light.Get() == pLight)
            return true;
    return false;
}

void LightGroup::OnLightChanged(int32_t level, LightInstance* pLight)
{
    if (level > 2)
    {
        mFlags |= kFlagStale;
        MarkSceneLightsDirty();
    }
    NotifyInstances(level, pLight);
}

void LightGroup::InvalidateInstances()
{
    NotifyInstances(1, nullptr);
}

void LightGroup::AddMesh(int32_t role, RenderObject_Mesh* pMesh)
{
    if (role < 0 || role >= eMeshRoleCount || !pMesh)
        return;
    mMeshes[role].insert(Ptr<RenderObject_Mesh>(pMesh));
    MarkSceneLightsDirty();
}

void LightGroup::RemoveMesh(int32_t role, RenderObject_Mesh* pMesh)
{
    if (role < 0 || role >= eMeshRoleCount || !pMesh)
        return;
    mMeshes[role].erase(Ptr<RenderObject_Mesh>(pMesh));
    MarkSceneLightsDirty();
}

void LightGroup::UpdateFlags()
{
    if ((mFlags & kFlagStale) == 0)
        return;
    uint32_t flags = 0;
    for (const Ptr<LightInstance>& light : mLights)
    {
        const int32_t type = light->mLightType.mLightType;
        switch (type)
        {
        case LightType::ePointLight:
        case LightType::ePointLightSimple:
        case LightType::eLocalAmbientFalloff:
        case LightType::eLightmapSpecular: flags |= kFlagPointLights; break;
        case LightType::eDirectional: flags |= kFlagDirectional; break;
        case LightType::eLocalAmbientLight: flags |= kFlagLocalAmbient; break;
        default: break;
        }
        if (LightType::IsShadowKind(type))
            flags |= light->mbTurnedOn ? (kFlagShadowLights | kFlagActiveShadowLights) : kFlagShadowLights;
    }
    mFlags = flags;
}

bool LightGroup::HasPointLights()
{
    UpdateFlags();
    return (mFlags & kFlagPointLights) != 0;
}

bool LightGroup::HasShadowLights()
{
    UpdateFlags();
    return (mFlags & kFlagShadowLights) != 0;
}

bool LightGroup::HasActiveShadowLights()
{
    UpdateFlags();
    return (mFlags & kFlagActiveShadowLights) != 0;
}

bool LightGroup::NeedsShadows()
{
    if (!HasActiveShadowLights())
        return false;
    if (!mMeshes[eMeshRole_ShadowReceiver].empty())
        return true;
    const auto receivesShadows = GetSceneMeshHooks().receivesShadows;
    if (!receivesShadows)
        return false;
    for (const Ptr<RenderObject_Mesh>& mesh : mMeshes[eMeshRole_Lit])
        if (receivesShadows(mesh.Get()))
            return true;
    return false;
}

void LightGroup::AddInstance(LightGroupInstance* pInstance)
{
    if (pInstance && !HasInstance(pInstance))
        mInstances.AddTail(pInstance);
}

void LightGroup::RemoveInstance(LightGroupInstance* pInstance)
{
    if (HasInstance(pInstance))
        mInstances.Remove(pInstance);
}

void LightGroup::ReplaceInstance(LightGroupInstance* pOld, LightGroupInstance* pNew)
{
    if (!pNew || pNew == pOld || !HasInstance(pOld))
        return;
    mInstances.InsertBefore(pNew, pOld);
    mInstances.Remove(pOld);
}

bool LightGroup::HasInstance(const LightGroupInstance* pInstance) const
{
    for (LightGroupInstance* instance = mInstances.GetHead(); instance;
         instance = LinkedList<LightGroupInstance, 0>::Next(instance))
        if (instance == pInstance)
            return true;
    return false;
}

LightGroup::SpecialLights LightGroup::GatherLights(const Vector3& centre, float radius,
                                                   const LightInstance* firstKeyLight, bool bLegacyLimits,
                                                   LightCandidateSet& points, LightCandidateSet& directional,
                                                   LightCandidateSet& extra)
{
    SpecialLights specials;
    float ambientDistance = 0.0f;
    float specularDistance = 0.0f;
    const int32_t count = GetLightCount();
    int32_t position = 0;
    for (const Ptr<LightInstance>& held : mLights)
    {
        LightInstance& light = *held;
        const int32_t index = position++;
        if (!light.mbTurnedOn || IsBlack(light.mFinalColor))
            continue;
        const int32_t type = light.mLightType.mLightType;
        switch (type)
        {
        case LightType::eDirectional: directional.Insert({&light, Luminance(light), light.mbKeyLight}); break;
        case LightType::ePointLight:
        case LightType::ePointLightSimple:
        case LightType::eLocalAmbientFalloff:
        {
            // The world position of the kinds that are not directional: where the node is.
            const Vector3& p = light.GetGlobalTransform().mTrans;
            const float d = std::sqrt(DistanceSquared(centre, p));
            if (d - radius > light.mMaxDistance)
                break;
            if (type != LightType::ePointLight)
            {
                extra.Insert({&light, Luminance(light), light.mbKeyLight});
                break;
            }
            if (bLegacyLimits)
            {
                float weight;
                if (d > light.mMaxDistance)
                    weight = -light.mMaxDistance;
                else if (d > light.mMinDistance)
                    weight = light.mMinDistance - d;
                else
                    weight = static_cast<float>(count - index);
                points.Insert({&light, weight, false});
                break;
            }
            const float h = Luminance(light);
            const float brightness = (light.mWrapAround >= 0.0f ? h + light.mWrapAround : h * 0.01f) +
                                     (light.mSpecularIntensity + 1.0f) * 0.5f;
            float weight = (Falloff(d - radius * 0.5f, light) + Falloff(d + radius * 0.5f, light)) * 0.5f * brightness;
            if (&light == firstKeyLight)
                weight *= 10.0f;
            points.Insert({&light, weight, light.mbKeyLight});
            break;
        }
        case LightType::eLocalAmbientLight:
        {
            const float d = DistanceSquared(centre, light.GetGlobalTransform().mTrans);
            if (!specials.mpLocalAmbientLight || d < ambientDistance)
            {
                specials.mpLocalAmbientLight = &light;
                ambientDistance = d;
            }
            break;
        }
        case LightType::eLightmapSpecular:
        {
            const float d = DistanceSquared(centre, light.GetGlobalTransform().mTrans);
            if (!specials.mpLightmapSpecularLight || d < specularDistance)
            {
                specials.mpLightmapSpecularLight = &light;
                specularDistance = d;
            }
            break;
        }
        case LightType::eDirectionalShadows:
        case LightType::ePointShadows:
        case LightType::eDirectionalSceneShadows: specials.mpShadowLight = &light; break;
        default: break;
        }
    }
    if (bLegacyLimits)
    {
        // Ties at the end leave together, so fewer than three may stay.
        while (points.GetCount() > 3)
        {
            const LightCandidate last = points.Back();
            points.PopBack();
            while (!points.IsEmpty() && LightCandidateSet::RanksEqual(points.Back(), last))
                points.PopBack();
        }
        directional.Truncate(1);
        extra.Clear();
    }
    return specials;
}
