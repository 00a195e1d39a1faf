// The mesh render object's key setters and what they derive. A setter that reacts on change
// compares first and does nothing for an equal value: floats compare with ordered inequality, so a
// NaN is never a change. Dirty bits are structural changes of the object's interface (level 2).

#include <cmath>

#include "mesh/RenderObject_Mesh.h"
#include "scene/Scene.h"
#include "scene/agent/Node.h"

namespace MeshSetterDetail
{

inline bool Differs(float a, float b)
{
    return a < b || a > b;
}

inline bool DiffersRGB(const Color& a, const Color& b)
{
    return Differs(a.r, b.r) || Differs(a.g, b.g) || Differs(a.b, b.b);
}

// Stores a float field on change and marks the dirty bits.
inline void StoreFloat(RenderObject_Mesh& mesh, float& field, float value, uint32_t dirty)
{
    if (!Differs(field, value))
        return;
    field = value;
    mesh.SetRenderDirty(dirty, RenderObject_Mesh::kDirtyLevel);
}

inline void StoreBool(RenderObject_Mesh& mesh, bool& field, bool value, uint32_t dirty)
{
    if (field == value)
        return;
    field = value;
    mesh.SetRenderDirty(dirty, RenderObject_Mesh::kDirtyLevel);
}

inline void StoreWord(RenderObject_Mesh& mesh, int32_t& field, int32_t value, uint32_t dirty)
{
    if (field == value)
        return;
    field = value;
    mesh.SetRenderDirty(dirty, RenderObject_Mesh::kDirtyLevel);
}
} // namespace MeshSetterDetail

void RenderObject_Mesh::SetMeshList(const DCArray<Handle<D3DMesh>>& meshes)
{
    bool same = meshes.GetSize() == mMeshList.GetSize();
    for (int32_t i = 0; same && i < meshes.GetSize(); ++i)
        same = meshes[i] == mMeshList[i];
    if (same)
        return;
    mMeshList = meshes;
    mbPreparedToDraw = false;
}

void RenderObject_Mesh::SetGlobalScale(float value)
{
    if (!MeshSetterDetail::Differs(mObjectScale, value))
        return;
    mObjectScale = value;
    UpdateObjectScale();
    SetRenderDirty(0x10, kDirtyLevel);
}

void RenderObject_Mesh::SetAxisScale(const Vector3& value)
{
    const float dx = value.x - mAxisScale.x;
    const float dy = value.y - mAxisScale.y;
    const float dz = value.z - mAxisScale.z;
    // A NaN distance fails the test too.
    if (!(dx * dx + dy * dy + dz * dz >= kAxisScaleEpsilonSquared))
        return;
    mAxisScale = value;
    UpdateObjectScale();
    SetRenderDirty(0x10, kDirtyLevel);
}

void RenderObject_Mesh::SetZTest(bool value)
{
    MeshSetterDetail::StoreBool(*this, mbZTest, value, 0x10);
}

void RenderObject_Mesh::SetZWrite(bool value)
{
    MeshSetterDetail::StoreBool(*this, mbZWrite, value, 0x10);
}

void RenderObject_Mesh::SetConstantAlpha(float value)
{
    // Below 0 (or NaN) turns constant alpha off, always as the one value -1.
    if (!(value >= 0.0f))
        value = -1.0f;
    if (!MeshSetterDetail::Differs(mAlphaStreamValue, value))
        return;
    mAlphaStreamValue = value;
    mbConstantAlpha = value >= 0.0f;
    UpdateMaterialAlphaMode();
}

void RenderObject_Mesh::SetConstantAlphaMultiply(float value)
{
    if (!MeshSetterDetail::Differs(mAlphaMultiply, value))
        return;
    mAlphaMultiply = value;
    UpdateMaterialAlphaMode();
}

void RenderObject_Mesh::SetColorWrite(bool value)
{
    MeshSetterDetail::StoreBool(*this, mbColorWrite, value, 0x10);
}

void RenderObject_Mesh::SetZFunc(ZTestFunction value)
{
    // Stored as given: the value reaches a render state only through the state block's masked field
    // write, which keeps it out of its neighbours.
    MeshSetterDetail::StoreWord(*this, mZFunc.mZTestType, value.mZTestType, 0x10);
}

void RenderObject_Mesh::SetFXColorActive(bool value)
{
    MeshSetterDetail::StoreBool(*this, mbFXColorActive, value, 0x20);
}

void RenderObject_Mesh::SetEmissionColor(const Color& value)
{
    if (!MeshSetterDetail::DiffersRGB(mConstantEmission, value))
        return;
    // The fourth channel is the colour correction's.
    mConstantEmission.r = value.r;
    mConstantEmission.g = value.g;
    mConstantEmission.b = value.b;
    SetRenderDirty(0x08, kDirtyLevel);
}

void RenderObject_Mesh::SetColorCorrection(float value)
{
    MeshSetterDetail::StoreFloat(*this, mConstantEmission.a, value, 0x08);
}

void RenderObject_Mesh::SetForceWriteLinearDepth(bool value)
{
    MeshSetterDetail::StoreBool(*this, mbForceWriteLinearDepth, value, 0x10);
}

void RenderObject_Mesh::SetAfterPostEffects(bool value)
{
    MeshSetterDetail::StoreBool(*this, mbAfterPostEffects, value, 0x10);
}

void RenderObject_Mesh::SetStatic(bool value)
{
    SetFlag(value);
    SetCategoryFlag(kCategoryStatic, value);
}

void RenderObject_Mesh::SetMaskWrite(const EnumRenderMaskWrite& value)
{
    MeshSetterDetail::StoreWord(*this, mMaskWrite.mVal, value.mVal, 0x10);
}

void RenderObject_Mesh::SetMaskTest(const EnumRenderMaskTest& value)
{
    MeshSetterDetail::StoreWord(*this, mMaskTest.mVal, value.mVal, 0x10);
}

void RenderObject_Mesh::SetDisableLightBake(bool value)
{
    MeshSetterDetail::StoreBool(*this, mbDisableLightBake, value, 0x08);
}

void RenderObject_Mesh::SetBrushScale(float value)
{
    MeshSetterDetail::StoreFloat(*this, mBrushScale, value, 0x01);
}

void RenderObject_Mesh::SetBrushNearDetailBias(float value)
{
    MeshSetterDetail::StoreFloat(*this, mBrushNearDetailBias, value, 0x01);
}

void RenderObject_Mesh::SetBrushFarDetailBias(float value)
{
    MeshSetterDetail::StoreFloat(*this, mBrushFarDetailBias, value, 0x01);
}

void RenderObject_Mesh::SetBrushScaleByVertex(bool value)
{
    MeshSetterDetail::StoreBool(*this, mbBrushScaleByVertex, value, 0x01);
}

void RenderObject_Mesh::SetBrushForceEnable(bool value)
{
    MeshSetterDetail::StoreBool(*this, mbBrushForceEnable, value, 0x01);
}

void RenderObject_Mesh::SetLightEnvEnable(bool value)
{
    MeshSetterDetail::StoreBool(*this, mbLightEnvEnable, value, 0x88);
}

void RenderObject_Mesh::SetLightEnvReflectionEnable(bool value)
{
    MeshSetterDetail::StoreBool(*this, mbLightEnvReflectionEnable, value, 0x20);
}

void RenderObject_Mesh::SetLightEnvNode(const Symbol& name)
{
    if (name == mLightEnvNodeName)
        return;
    mLightEnvNodeName = name;
    mpLightEnvNode = Ptr<Node>();
}

void RenderObject_Mesh::SetLightEnvIntensity(float value)
{
    MeshSetterDetail::StoreFloat(*this, mLightEnvIntensity, value, 0x08);
}

void RenderObject_Mesh::SetLightEnvReflectionIntensity(float value)
{
    MeshSetterDetail::StoreFloat(*this, mLightEnvReflectionIntensity, value, 0x01);
}

void RenderObject_Mesh::SetAutoFocusEnable(bool value)
{
    if (mpScene != nullptr)
        mpScene->SetAutoFocusObject(this, value);
}

void RenderObject_Mesh::SetMaterialTime(float value)
{
    if (!MeshSetterDetail::Differs(mMaterialTime, value))
        return;
    mMaterialTime = value;
    SetRenderDirty(0x01, 0);
    for (int32_t i = 0; i < mMaterialInstances.GetSize(); ++i)
        mMaterialInstances[i].mFlags |= QXMaterialInstance::kFlagMaterialTimeChanged;
}

void RenderObject_Mesh::SetDiffuseColor(const Color& value)
{
    if (!MeshSetterDetail::DiffersRGB(mDiffuseColor, value) && !MeshSetterDetail::Differs(mDiffuseColor.a, value.a))
        return;
    mDiffuseColor = value;
    SetRenderDirty(0x01, kDirtyLevel);
}

void RenderObject_Mesh::SetEnvLightGroup(const EnumQXLightEnvGroup& value)
{
    if (mEnvLightGroup.mVal == value.mVal)
        return;
    mEnvLightGroup.mVal = value.mVal;
    mbPreparedToDraw = false;
    RecomputeLightEnvMask();
}

void RenderObject_Mesh::SetEnvLightShadowCastGroups(const FlagsQXLightEnvGroupSet& value)
{
    if (mEnvLightShadowCastGroups.mFlags.mFlags == value.mFlags.mFlags)
        return;
    mEnvLightShadowCastGroups.mFlags = value.mFlags;
    RecomputeLightEnvMask();
}

void RenderObject_Mesh::SetCinLightRig(const Symbol& name)
{
    if (name == mCinLightRigName)
        return;
    mCinLightRigName = name;
    mpCinLightRig = nullptr;
}

void RenderObject_Mesh::UpdateObjectScale()
{
    mScale = Vector3(mObjectScale * mAxisScale.x, mObjectScale * mAxisScale.y, mObjectScale * mAxisScale.z);
    mMaxScale = std::fmax(std::fabs(mScale.x), std::fmax(std::fabs(mScale.y), std::fabs(mScale.z)));
    mbScaledUp = mMaxScale > 1.0f;
    SetRenderDirty(0x01, kDirtyLevel);
}

void RenderObject_Mesh::UpdateMaterialAlphaMode()
{
    const float alpha = mAlphaMultiply * mAlphaStreamValue;
    const bool blended = mbConstantAlpha && alpha >= 0.0f && alpha < 1.0f;
    for (int32_t i = 0; i < mMaterialInstances.GetSize(); ++i)
        mMaterialInstances[i].SetSeeThrough(blended);
    SetRenderDirty(0x11, kDirtyLevel);
}

void RenderObject_Mesh::RecomputeLightEnvMask()
{
    uint32_t mask = mEnvLightShadowCastGroups.mFlags.mFlags;
    for (int32_t i = 0; i < mMaterialInstances.GetSize(); ++i)
    {
        const QXMaterialInstance& material = mMaterialInstances[i];
        if ((material.mFlags & QXMaterialInstance::kFlagCastsShadows) == 0)
            continue;
        int32_t group =
            material.mLightEnvGroup == kLightEnvGroupDefault ? mEnvLightGroup.mVal : material.mLightEnvGroup;
        if (group == kLightEnvGroupNone)
            continue;
        group = group < 0 ? 0 : group > kLightEnvGroupAmbient ? kLightEnvGroupAmbient : group;
        mask |= 1u << group;
    }
    mEnvLightShadowGroupMask = mask;
}
