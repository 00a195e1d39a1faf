#include "scene/light/LightManager.h"

#include "core/diag/Diagnostics.h"
#include "core/diag/MessageRegistry.h"
#include "meta/MetaClassDescription.h"
#include "properties/PropertySet.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/light/CinematicLight.h"
#include "scene/light/CinematicLightRig.h"
#include "scene/light/Environment.h"
#include "scene/light/EnvironmentLight.h"
#include "scene/light/EnvironmentTile.h"
#include "scene/light/LightEnvAssignment.h"
#include "scene/light/LightInstance.h"
#include "scene/light/LightProbe.h"
#include "scene/light/QXLightEnvGroupInstance.h"

namespace
{
// The list an environment light of the type (and mobility) belongs to, or -1 for none.
int32_t EnvironmentLightListOf(const EnvLightData& data)
{
    switch (data.mType)
    {
    case eLightEnvType_Point:
    case eLightEnvType_Spot:
        return data.mMobility >= eLightEnvMobility_Static && data.mMobility <= eLightEnvMobility_Moveable
                   ? data.mMobility
                   : -1;
    case eLightEnvType_DirectionalKey: return LightManager::kDirectionalKeyList;
    case eLightEnvType_Ambient:
    case eLightEnvType_DirectionalAmbient: return LightManager::kAmbientList;
    default: return -1;
    }
}

// Shuts down the head of the list until it is empty; an object that stays at the head after its
// shut-down is dropped from the list all the same, so that the loop ends.
template <class T>
void ShutDownAll(LinkedList<T, 0>& list)
{
    while (T* object = list.GetHead())
    {
        object->Shutdown();
        if (list.GetHead() == object)
            list.Remove(object);
    }
}

template <class T>
T* FindByAgentName(const LinkedList<T, 0>& list, const Symbol& name)
{
    for (T* object = list.GetHead(); object != nullptr; object = LinkedList<T, 0>::Next(object))
        if (object->GetAgentName() == name)
            return object;
    return nullptr;
}
} // namespace

LightManager::LightManager(Scene* pScene) : mpScene(pScene)
{
    Agent* agent = pScene != nullptr ? pScene->GetSceneAgent() : nullptr;
    PropertySet* props = agent != nullptr ? agent->GetAgentProps() : nullptr;
    if (props == nullptr)
        return;
    static const Symbol kInternalDataKey("LightEnv - Internal Data");
    PropertySet* owner = nullptr;
    PropertySet::KeyInfo* info = props->FindKeyInfo(kInternalDataKey, PropertySet::eFind_WithParents, &owner);
    MetaClassDescription* type = info != nullptr ? info->mValue.GetType() : nullptr;
    MetaClassDescription* expected = GetMetaClassDescription<QXLightSceneInternalData>();
    if (type == nullptr || (type != expected && !type->IsDerivedFrom(expected)))
        return;
    if (const auto* data = static_cast<const QXLightSceneInternalData*>(info->mValue.GetValuePtr()))
        TakeSceneInternalData(*data);
}

void LightManager::TakeSceneInternalData(const QXLightSceneInternalData& data)
{
    for (int32_t q = 0; q < QXLightSceneInternalData::kQualityCount; ++q)
        mhStaticShadowTextures[q] = data.mEntryForQuality[q].mhStaticShadowTextureAtlas;
    // The stored count is unsigned: one past the int32 range reads as negative here. Neither a
    // negative count nor one beyond what a frame's stationary map can hold names real lights, and
    // the frame would size its map by it: the scene keeps no stationary map instead.
    const int64_t count = data.mStationaryLightCount;
    if (count > kMaxStationaryLightCount)
    {
        MessageRegistry::ReportKeyed(1, Symbol("EnvLightStationaryCount"),
                                     "Scene '%s' has a stationary light count of %lld in its light data; it keeps no "
                                     "stationary map",
                                     mpScene != nullptr ? mpScene->GetName().c_str() : "",
                                     static_cast<long long>(static_cast<int32_t>(count)));
        mInternalValues[0] = 0;
    }
    else
        mInternalValues[0] = static_cast<int32_t>(count);
    mInternalValues[1] = static_cast<int32_t>(data.mBakeVersion);
}

LightManager::~LightManager()
{
    Shutdown();
}

void LightManager::AddEnvironmentLight(EnvironmentLight* pLight)
{
    const int32_t list = EnvironmentLightListOf(pLight->mData);
    if (list >= 0)
    {
        mLightLists[list].AddTail(pLight);
        if (list < kLocalLightListCount)
            ++mLocalLightCount;
    }
    OnEnvironmentLightChanged(pLight);
}

void LightManager::RemoveEnvironmentLight(EnvironmentLight* pLight)
{
    const int32_t list = EnvironmentLightListOf(pLight->mData);
    if (list >= 0 && mLightLists[list].Remove(pLight) && list < kLocalLightListCount)
        --mLocalLightCount;
}

void LightManager::OnEnvironmentLightChanged(EnvironmentLight* pLight)
{
    for (int32_t group = 0; group < kGroupCount; ++group)
    {
        if ((pLight->mData.mGroupMask & (1u << group)) == 0)
            continue;
        for (LightEnvAssignment* assignment = mAssignmentLists[group].GetHead(); assignment != nullptr;
             assignment = LinkedList<LightEnvAssignment, 0>::Next(assignment))
            assignment->OnLightChanged();
        for (QXLightEnvGroupInstance* assignment = mpAssignmentHeads[group]; assignment != nullptr;
             assignment = assignment->mpNext)
            assignment->OnLightChanged(pLight);
    }
}

void LightManager::AddEnvironmentTile(EnvironmentTile* pTile)
{
    mTiles.AddTail(pTile);
}

void LightManager::RemoveEnvironmentTile(EnvironmentTile* pTile)
{
    mTiles.Remove(pTile);
}

void LightManager::AddLightProbe(LightProbe* pProbe)
{
    mLightProbes.AddTail(pProbe);
}

void LightManager::RemoveLightProbe(LightProbe* pProbe)
{
    mLightProbes.Remove(pProbe);
}

void LightManager::AddEnvironment(Environment* pEnvironment)
{
    mEnvironments.AddTail(pEnvironment);
}

void LightManager::RemoveEnvironment(Environment* pEnvironment)
{
    mEnvironments.Remove(pEnvironment);
}

void LightManager::AddCinematicLight(CinematicLight* pLight)
{
    mCinematicLights.AddTail(pLight);
}

void LightManager::RemoveCinematicLight(CinematicLight* pLight)
{
    mCinematicLights.Remove(pLight);
}

CinematicLight* LightManager::FindCinematicLight(const Symbol& name) const
{
    return FindByAgentName(mCinematicLights, name);
}

void LightManager::AddCinematicLightRig(CinematicLightRig* pRig)
{
    mCinematicLightRigs.AddTail(pRig);
}

void LightManager::RemoveCinematicLightRig(CinematicLightRig* pRig)
{
    mCinematicLightRigs.Remove(pRig);
}

CinematicLightRig* LightManager::FindCinematicLightRig(const Symbol& name) const
{
    return FindByAgentName(mCinematicLightRigs, name);
}

void LightManager::AddAssignment(LightEnvAssignment* pAssignment)
{
    if (pAssignment->mGroupIndex >= 0 && pAssignment->mGroupIndex < kGroupCount)
        mAssignmentLists[pAssignment->mGroupIndex].AddTail(pAssignment);
}

void LightManager::RemoveAssignment(LightEnvAssignment* pAssignment)
{
    if (pAssignment->mGroupIndex >= 0 && pAssignment->mGroupIndex < kGroupCount)
        mAssignmentLists[pAssignment->mGroupIndex].Remove(pAssignment);
}

void LightManager::RegisterAssignment(QXLightEnvGroupInstance* pAssignment)
{
    if (pAssignment == nullptr || pAssignment->mGroup < 0 || pAssignment->mGroup >= kGroupCount)
        return;
    QXLightEnvGroupInstance*& head = mpAssignmentHeads[pAssignment->mGroup];
    pAssignment->mpPrev = nullptr;
    pAssignment->mpNext = head;
    if (head != nullptr)
        head->mpPrev = pAssignment;
    head = pAssignment;
}

void LightManager::UnregisterAssignment(QXLightEnvGroupInstance* pAssignment)
{
    if (pAssignment == nullptr || pAssignment->mGroup < 0 || pAssignment->mGroup >= kGroupCount)
        return;
    QXLightEnvGroupInstance*& head = mpAssignmentHeads[pAssignment->mGroup];
    // A record in no list (never linked, or linked elsewhere) leaves this one alone.
    if (pAssignment->mpPrev == nullptr && head != pAssignment)
        return;
    if (pAssignment->mpPrev != nullptr)
        pAssignment->mpPrev->mpNext = pAssignment->mpNext;
    else
        head = pAssignment->mpNext;
    if (pAssignment->mpNext != nullptr)
        pAssignment->mpNext->mpPrev = pAssignment->mpPrev;
    pAssignment->mpPrev = nullptr;
    pAssignment->mpNext = nullptr;
}

QXLightEnvGroupInstance* LightManager::GetAssignmentHead(int32_t group) const
{
    return group >= 0 && group < kGroupCount ? mpAssignmentHeads[group] : nullptr;
}

void LightManager::Shutdown()
{
    for (int32_t group = 0; group < kGroupCount; ++group)
        while (QXLightEnvGroupInstance* assignment = mpAssignmentHeads[group])
        {
            assignment->Clear(*this);
            // A record whose group was changed behind the list's back still leaves it.
            if (mpAssignmentHeads[group] == assignment)
            {
                mpAssignmentHeads[group] = assignment->mpNext;
                if (assignment->mpNext != nullptr)
                    assignment->mpNext->mpPrev = nullptr;
                assignment->mpPrev = nullptr;
                assignment->mpNext = nullptr;
            }
        }
    for (LinkedList<LightEnvAssignment, 0>& list : mAssignmentLists)
        while (LightEnvAssignment* assignment = list.GetHead())
        {
            assignment->Clear();
            if (list.GetHead() == assignment)
                list.Remove(assignment);
        }
    ShutDownAll(mLightProbes);
    ShutDownAll(mTiles);
    ShutDownAll(mEnvironments);
    for (LinkedList<EnvironmentLight, 0>& list : mLightLists)
        ShutDownAll(list);
    mLocalLightCount = 0;
    ShutDownAll(mCinematicLights);
    ShutDownAll(mCinematicLightRigs);
    mpLightEnvBuffer = nullptr;
    mpLightDataBuffer = nullptr;
    mLightDataQuality = kNoLightDataQuality;
    for (Handle<QXTexture>& texture : mhStaticShadowTextures)
        texture = Handle<QXTexture>();
}

void LightManager::DumpLightInfo() const
{
    const LinkedList<LightInstance>& lights = mpScene->GetLights();
    EngineLog(LogLevel::Ordinary, nullptr, "scene %s: %d lights\n", mpScene->GetName().c_str(), lights.GetCount());
    int32_t index = 0;
    for (LightInstance* light = lights.GetHead(); light; light = LinkedList<LightInstance>::Next(light))
    {
        String groups;
        for (const Symbol& group : light->mGroups)
        {
            groups += " ";
            groups += group.AsString();
        }
        EngineLog(LogLevel::Ordinary, nullptr, "light %d: %s, groups:%s\n", index++,
                  light->IsShadowCaster() ? "casts shadows" : "no shadows", groups.c_str());
    }
    DumpShadowCacheNames();
}

void LightManager::DumpShadowCacheNames() const
{
    for (int32_t list = 0; list < kLocalLightListCount; ++list)
        for (EnvironmentLight* light = mLightLists[list].GetHead(); light != nullptr;
             light = LinkedList<EnvironmentLight, 0>::Next(light))
            if (light->mpShadowCache != nullptr)
                EngineLog(LogLevel::Ordinary, nullptr, "shadow cache: %s\n",
                          light->mpAgent != nullptr ? light->mpAgent->GetName().c_str()
                                                    : light->GetAgentName().AsString());
}
