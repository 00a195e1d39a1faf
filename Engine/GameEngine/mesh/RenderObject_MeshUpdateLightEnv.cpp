// The light-environment assignments of the mesh render object: one per light-environment group
// (0 to 5) that the object or one of its materials uses, registered with the scene's light manager
// and bound into the materials of that group.

#include "mesh/QXLightEnvGroupInstance.h"
#include "mesh/RenderObject_Mesh.h"
#include "scene/Scene.h"
#include "scene/light/LightManager.h"

void RenderObject_Mesh::AssignLightEnvironments()
{
    LightManager* manager = mpScene != nullptr ? mpScene->GetLightManager() : nullptr;
    if (manager == nullptr)
        return;

    // Groups above 5 are counted as used but have no assignment.
    bool used[kLightEnvSlotCount] = {};
    auto use = [&used](int32_t group) {
        if (group >= 0 && group < kLightEnvSlotCount)
            used[group] = true;
    };
    if (mEnvLightGroup.mVal != kLightEnvGroupNone)
        use(ResolveLightEnvGroup(mEnvLightGroup.mVal));
    for (int32_t i = 0; i < mMaterialInstances.GetSize(); ++i)
        use(ResolveLightEnvGroup(mMaterialInstances[i].mLightEnvGroup));
    int32_t count = 0;
    for (bool u : used)
        count += u;

    ClearLightEnvAssignments();
    for (int32_t& slot : mLightEnvSlots)
        slot = -1;
    if (count == 0 || !mLightEnvGroupInstances.Resize(count))
        return;

    int32_t next = 0;
    for (int32_t group = 0; group < kLightEnvSlotCount; ++group)
    {
        if (!used[group])
            continue;
        mLightEnvSlots[group] = next;
        mLightEnvGroupInstances[next].Register(*manager, group);
        ++next;
    }
    for (int32_t i = 0; i < mMaterialInstances.GetSize(); ++i)
    {
        QXMaterialInstance& material = mMaterialInstances[i];
        const int32_t group = ResolveLightEnvGroup(material.mLightEnvGroup);
        if (group < 0 || group >= kLightEnvSlotCount)
            continue;
        mLightEnvGroupInstances[mLightEnvSlots[group]].BindToMaterial(material.mParameters, mQualityLevel);
    }
}

void RenderObject_Mesh::ClearLightEnvAssignments()
{
    if (LightManager* manager = mpScene != nullptr ? mpScene->GetLightManagerIfAny() : nullptr)
        for (int32_t i = 0; i < mLightEnvGroupInstances.GetSize(); ++i)
            mLightEnvGroupInstances[i].Clear(*manager);
    for (int32_t i = 0; i < mLightEnvGroupInstances.GetSize(); ++i)
    {
        QXLightEnvGroupInstance& assignment = mLightEnvGroupInstances[i];
        for (QXLightEnvGroupInstance::Slot& slot : assignment.mSlots)
            slot = QXLightEnvGroupInstance::Slot();
        assignment.mCount = 0;
        assignment.mpBuffer = Ptr<QXEffectParameterBuffer>();
    }
    mLightEnvGroupInstances.Truncate(0);
}
