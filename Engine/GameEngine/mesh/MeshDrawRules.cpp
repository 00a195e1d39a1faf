#include "mesh/MeshDrawRules.h"

#include <cmath>

#include "core/math/Matrix4.h"
#include "core/math/Quaternion.h"
#include "mesh/MeshBatchDrawPlan.inl"
#include "mesh/MeshViewContext.h"
#include "render/QXMeshData.h"
#include "render/QXTexture.h"
#include "render/effects/QXEffectProgram.h"
#include "render/frame/DrawSortKeys.h"
#include "render/materials/MaterialTables.h"
#include "render/states/BlendModes.h"

namespace
{
using MeshDrawPlanDetail::kLineBoundaries;
using MeshDrawPlanDetail::kLineCreases;
using MeshDrawPlanDetail::kLineJagged;
using MeshDrawPlanDetail::kLineSmooth;

using RS = QXRenderStateBlock;
} // namespace

float GetMeshProjectedSize(float radius, const MeshLODProjection& projection)
{
    // The sphere's own projection, shared with every other user of a projected size.
    ProjectedSizeParams params;
    params.mInvDistance = projection.mInverseDistance;
    params.mInvTanHalfFov = projection.mProjectionScale;
    params.mViewportSize = projection.mScreenSize;
    return params.GetPixelSize(radius);
}

int32_t ChooseMeshLOD(const QXMeshData& meshData, const MeshLODProjection& projection, float lodScale,
                      float globalScale, int32_t bias)
{
    const int32_t count = meshData.mLODs.GetSize();
    if (count == 0)
        return -1;
    int32_t candidate = 0;
    if (projection.mInverseDistance > 0.0f)
    {
        const float pixels = GetMeshProjectedSize(meshData.mBoundingSphere.mRadius, projection);
        if (pixels < 1.0f)
            return -1;
        const float scaled = pixels * lodScale * globalScale;
        // A size that is no number (a broken sphere or scale) compares false everywhere and would
        // pick the coarsest level: the finest is the safe answer.
        candidate = std::isnan(scaled) ? 0 : meshData.SelectLOD(scaled);
    }
    int64_t chosen = static_cast<int64_t>(candidate) + bias;
    chosen = chosen < 0 ? 0 : (chosen > count - 1 ? count - 1 : chosen);
    const QXMeshLOD& lod = meshData.mLODs[static_cast<int32_t>(chosen)];
    if (lod.mNumPrimitives == 0 || (chosen > 0 && lod.mPixelSize < 1.0f))
        return -1;
    return static_cast<int32_t>(chosen);
}

int32_t GetBlendModeSortLayer(int32_t blendMode, bool translucent)
{
    return MeshDrawPlanDetail::GetBlendModeSortLayerInline(blendMode, translucent);
}

int32_t GetMeshBlendModeClass(int32_t blendMode)
{
    uint32_t features = 0;
    SetBlendModePassFlags(blendMode, features);
    QXRenderStateBlock state;
    RS::SetBlendMode(state, blendMode, true);
    return ((features & kBlendModeFeature_AlphaTest) != 0 ? 1 : 0) | (RS::GetField(state, eRSField_Blend) != 0 ? 2 : 0);
}

int32_t GetMeshPassEffectType(int32_t pass)
{
    if (pass < 0 || pass >= eMeshSlot_Count)
        return -1;
    const MaterialPassDesc* desc = GetMaterialPassDesc(pass);
    return desc != nullptr ? desc->mEffectType : -1;
}

uint32_t GetMeshLineKindFlags(uint32_t instanceFlags, uint32_t materialFlags)
{
    return MeshDrawPlanDetail::GetMeshLineKindFlagsInline(instanceFlags, materialFlags);
}

int32_t GetMeshLineVertexMultiplier(uint32_t instanceFlags, uint32_t materialFlags)
{
    const bool lines = (materialFlags & kMeshMaterialLineBit) != 0;
    const bool sharp = lines && (instanceFlags & (kLineCreases | kLineBoundaries | kLineJagged)) != 0;
    const bool smooth = lines && (instanceFlags & kLineSmooth) != 0;
    if (sharp && smooth)
        return 36;
    if (smooth)
        return 12;
    return 18;
}

void BuildMeshCameraFacing(const Matrix4& cameraWorld, const Quaternion& objectRotation, const Vector3& axisScale,
                           Matrix4 (&out)[3])
{
    const Vector3 right(cameraWorld.m[0][0], cameraWorld.m[0][1], cameraWorld.m[0][2]);
    const Vector3 up(cameraWorld.m[1][0], cameraWorld.m[1][1], cameraWorld.m[1][2]);
    const Vector3 forward(cameraWorld.m[2][0], cameraWorld.m[2][1], cameraWorld.m[2][2]);
    Matrix4 scale;
    scale.FromScale(axisScale.x, axisScale.y, axisScale.z);
    auto basis = [&scale](const Vector3& r, const Vector3& u, const Vector3& f) {
        Matrix4 m;
        const Vector3 rows[3] = {r, u, f};
        for (int32_t i = 0; i < 3; ++i)
        {
            m.m[i][0] = rows[i].x;
            m.m[i][1] = rows[i].y;
            m.m[i][2] = rows[i].z;
        }
        return scale * m;
    };
    // Turned about one axis: the camera's forward direction with its part along the axis taken out.
    auto about = [&](const Vector3& axis) {
        Vector3 facing = forward - axis * Dot(forward, axis);
        if (facing.LengthSquared() < 1e-12f)
            return basis(right, up, forward);
        facing.Normalize();
        return basis(Cross(axis, facing), axis, facing);
    };
    out[0] = basis(right, up, forward);
    out[1] = about(Vector3(0.0f, 1.0f, 0.0f));
    Vector3 objectUp = RotateVector(Vector3(0.0f, 1.0f, 0.0f), objectRotation);
    if (objectUp.LengthSquared() < 1e-12f)
        objectUp = Vector3(0.0f, 1.0f, 0.0f);
    objectUp.Normalize();
    out[2] = about(objectUp);
}

Vector3 GetMeshInverseAxisScale(const Vector3& scale)
{
    return Vector3(scale.x != 0.0f ? 1.0f / scale.x : 0.0f, scale.y != 0.0f ? 1.0f / scale.y : 0.0f,
                   scale.z != 0.0f ? 1.0f / scale.z : 0.0f);
}

bool IsMeshSphereOutsidePlanes(const Vector4 (&planes)[6], const Vector3& center, float radius, float scale)
{
    const float sx = scale * center.x;
    const float sy = scale * center.y;
    const float sz = scale * center.z;
    const float limit = -scale * radius;
    for (const Vector4& p : planes)
        if (p.x * sx + p.y * sy + p.z * sz + p.w < limit)
            return true;
    return false;
}

QXRenderStateBlock BuildMeshTriangleSetState(const MeshTriangleSetStateInputs& in, uint32_t& drawFlags)
{
    QXRenderStateBlock state;
    SetBlendModePassFlags(in.mBlendMode, drawFlags);
    RS::SetField(state, eRSField_DepthTest, in.mbZTest ? 1 : 0);
    // The key counts comparisons from 1; the field from 0.
    RS::SetField(state, eRSField_DepthFunc, static_cast<uint32_t>(in.mZFunc - 1));
    RS::SetField(state, eRSField_CullMode, in.mbTwoSided && !in.mbToonOutline ? 0 : 1);
    RS::SetBlendMode(state, in.mBlendMode, false);
    RS::SetField(state, eRSField_ColorWriteMask, (drawFlags & 0x8000u) != 0 ? 7 : 15);
    if (in.mMaskTest != kMeshMaskNone && in.mMaskWrite == kMeshMaskNone)
    {
        RS::SetField(state, eRSField_Stencil, 1);
        RS::SetField(state, eRSField_StencilFunc, eRSCompare_Equal);
        RS::SetField(state, eRSField_StencilReadMask, 0x40);
        RS::SetField(state, eRSField_StencilRef, in.mMaskTest == kMeshMaskSet ? 0x40 : 0);
    }
    else
    {
        RS::SetField(state, eRSField_Stencil, 0);
        RS::SetField(state, eRSField_StencilFunc, eRSCompare_Always);
    }
    return state;
}

int32_t PlanMeshBatchDraws(const MeshBatchDrawInputs& in, MeshBatchDraw (&out)[kMeshBatchDrawCapacity])
{
    return MeshDrawPlanDetail::PlanMeshBatchDrawsInline(in, out);
}

uint64_t GetMeshProgramSortId(const QXEffectProgram* program)
{
    if (program == nullptr)
        return 0;
    uint64_t folded = program->mDynamicSet;
    if (const QXEffectVariantSet* set = program->mpSet)
        folded ^= set->mStaticSet * 0x9E3779B97F4A7C15ull ^ (uint64_t{set->mEffectType} << 40) ^
                  (uint64_t{static_cast<uint32_t>(set->mQuality)} << 56);
    folded ^= folded >> 29;
    folded ^= folded >> 18;
    return (folded & 0x3FFFF) << 8;
}

uint64_t GetMeshGeometrySortId(uint64_t meshNameCrc, int32_t vertexStateIndex)
{
    return MeshDrawPlanDetail::GetMeshGeometrySortIdInline(meshNameCrc, vertexStateIndex);
}

void FillMeshBatchBlock(float (&out)[kMeshBatchBlockFloats], const QXTexture* slot0, const QXTexture* slot1,
                        const QXMeshTexCoordTransform* transforms, float lightmapIntensity)
{
    auto textureTransform = [](float* into, const QXTexture* texture) {
        into[0] = texture != nullptr ? texture->mUVScale.x : 1.0f;
        into[1] = texture != nullptr ? texture->mUVScale.y : 1.0f;
        into[2] = texture != nullptr ? texture->mUVOffset.x : 0.0f;
        into[3] = texture != nullptr ? texture->mUVOffset.y : 0.0f;
    };
    textureTransform(out + 0, slot0);
    textureTransform(out + 4, slot1);
    for (uint32_t i = 0; i < kMeshTexCoordTransformCount; ++i)
    {
        const QXMeshTexCoordTransform identity;
        const QXMeshTexCoordTransform& t = transforms != nullptr ? transforms[i] : identity;
        out[8 + 4 * i + 0] = t.mScale.x;
        out[8 + 4 * i + 1] = t.mScale.y;
        out[8 + 4 * i + 2] = t.mOffset.x;
        out[8 + 4 * i + 3] = t.mOffset.y;
    }
    out[24] = slot0 != nullptr ? slot0->mHDRLightmapScale : lightmapIntensity;
    out[25] = 0.0f;
}
