#include "render/QXMeshData.h"

#include "core/diag/Diagnostics.h"
#include "meta/EnumWrapperTables.h"
#include "meta/MetaClassDescription.h"
#include "properties/PropertySet.h"
#include "render/QXTexture.h"
#include "render/materials/MaterialQueries.h"
#include "render/materials/QXMaterialData.h"
#include "resources/HandleTypeSupport.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
constexpr const char* kMeshDataCategory = "Mesh";
constexpr uint32_t kStoredTransformBytes = 20;   // slot, scale, offset
constexpr uint32_t kStoredVertexStateBytes = 16; // its four counts

int32_t SerializeDefault(MetaStream& stream, void* object, MetaClassDescription* type)
{
    return MetaOperation_SerializeDefault(object, type, nullptr, &stream);
}

// Batches name a material of the mesh or none (-1); overrides name one of its materials.
bool MaterialIndicesFit(const QXMeshData& data)
{
    const int32_t count = data.mMaterials.GetSize();
    for (int32_t l = 0; l < data.mLODs.GetSize(); ++l)
        for (const DCArray<QXMeshBatch>& batches : data.mLODs[l].mBatches)
            for (int32_t b = 0; b < batches.GetSize(); ++b)
                if (batches[b].mMaterialIndex < -1 || batches[b].mMaterialIndex >= count)
                    return RefuseData(kMeshDataCategory, "a batch names material %d of a mesh with %d",
                                      batches[b].mMaterialIndex, count);
    for (int32_t i = 0; i < data.mMaterialOverrides.GetSize(); ++i)
        if (data.mMaterialOverrides[i].mMaterialIndex >= static_cast<uint32_t>(count))
            return RefuseData(kMeshDataCategory, "an override names material %u of a mesh with %d",
                              data.mMaterialOverrides[i].mMaterialIndex, count);
    return true;
}

int32_t SerializeTexCoordTransforms(MetaStream& stream, QXMeshData& data)
{
    MetaClassDescription* type = GetMetaClassDescription<QXMeshTexCoordTransform>();
    if (stream.IsRead())
    {
        for (QXMeshTexCoordTransform& transform : data.mTexCoordTransforms)
            transform = QXMeshTexCoordTransform();
        uint32_t count = 0;
        stream.SerializeUInt32(&count);
        if (!stream.CountFits(count, kStoredTransformBytes))
            return RefuseDataWith(QXMeshData::kSerializeError, kMeshDataCategory,
                                  "%u texture coordinate transforms past the bytes left", count);
        for (uint32_t i = 0; i < count; ++i)
        {
            uint32_t slot = 0;
            stream.SerializeUInt32(&slot);
            if (slot >= kMeshTexCoordTransformCount)
                return RefuseDataWith(QXMeshData::kSerializeError, kMeshDataCategory,
                                      "texture coordinate transform slot %u", slot);
            const int32_t result = SerializeDefault(stream, &data.mTexCoordTransforms[slot], type);
            if (result != eMetaOp_Succeed)
                return result;
        }
        return eMetaOp_Succeed;
    }
    uint32_t count = 0;
    for (const QXMeshTexCoordTransform& transform : data.mTexCoordTransforms)
        if (!transform.IsIdentity())
            ++count;
    stream.SerializeUInt32(&count);
    for (uint32_t slot = 0; slot < kMeshTexCoordTransformCount; ++slot)
    {
        if (data.mTexCoordTransforms[slot].IsIdentity())
            continue;
        uint32_t stored = slot;
        stream.SerializeUInt32(&stored);
        const int32_t result = SerializeDefault(stream, &data.mTexCoordTransforms[slot], type);
        if (result != eMetaOp_Succeed)
            return result;
    }
    return eMetaOp_Succeed;
}

int32_t SerializeVertexStates(MetaStream& stream, QXMeshData& data)
{
    const bool reading = stream.IsRead();
    int32_t count = data.mVertexStates.GetSize();
    stream.SerializeInt32(&count);
    if (reading)
    {
        data.mVertexStates.ClearElements();
        if (count < 0 || !stream.CountFits(count, kStoredVertexStateBytes))
            return RefuseDataWith(QXMeshData::kSerializeError, kMeshDataCategory, "%d vertex states do not fit", count);
        if (!data.mVertexStates.Resize(count))
            return QXMeshData::kSerializeError;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        if (reading)
        {
            QXGFXVertexState* state = new (std::nothrow) QXGFXVertexState;
            if (state == nullptr)
                return QXMeshData::kSerializeError;
            data.mVertexStates[i] = Ptr<QXGFXVertexState>(state);
        }
        QXGFXVertexState* state = data.mVertexStates[i].Get();
        if (state == nullptr)
            continue;
        const int32_t result = state->Serialize(stream);
        if (result != eMetaOp_Succeed)
            return result;
    }
    return eMetaOp_Succeed;
}
} // namespace

const MeshVertexStream MeshVertexStreamTable[kMeshVertexStreamCount] = {
    {eGFXPlatformAttribute_Position, 0},     // 0
    {eGFXPlatformAttribute_BlendWeight, 0},  // 1
    {eGFXPlatformAttribute_BlendIndices, 0}, // 2
    {eGFXPlatformAttribute_Normal, 0},       // 3
    {eGFXPlatformAttribute_Tangent, 0},      // 4
    {eGFXPlatformAttribute_Normal, 1},       // 5
    {eGFXPlatformAttribute_TexCoord, 5},     // 6
    {eGFXPlatformAttribute_TexCoord, 6},     // 7
    {eGFXPlatformAttribute_TexCoord, 4},     // 8
    {-1, 0},                                 // 9
    {-1, 0},
    {-1, 0},
    {-1, 0},
    {-1, 0},
    {-1, 0},
    {-1, 0},
    {-1, 0},
    {-1, 0},
    {-1, 0},
    {-1, 0},                          // 19
    {eGFXPlatformAttribute_Color, 0}, // 20
    {eGFXPlatformAttribute_Color, 1}, // 21
    {-1, 0},                          // 22
    {-1, 0},
    {-1, 0},
    {-1, 0},
    {-1, 0},
    {-1, 0},                             // 27
    {eGFXPlatformAttribute_TexCoord, 0}, // 28
    {eGFXPlatformAttribute_TexCoord, 1}, // 29
    {eGFXPlatformAttribute_TexCoord, 2}, // 30
    {eGFXPlatformAttribute_TexCoord, 3}, // 31
};

void QXMeshData::Clear()
{
    *this = QXMeshData();
}

int32_t QXMeshData::Serialize(MetaStream& stream)
{
    const bool reading = stream.IsRead();
    int32_t result = SerializeDefault(stream, this, GetMetaClassDescription<QXMeshData>());
    if (result != eMetaOp_Succeed)
        return result;
    if (reading && !MaterialIndicesFit(*this))
        return kSerializeError;
    result = SerializeTexCoordTransforms(stream, *this);
    if (result != eMetaOp_Succeed)
        return result;
    if (mFlags.Test(eQXMeshFlag_CPUSkinning))
    {
        if (reading)
        {
            QXMeshCPUSkinningData* skinning = new (std::nothrow) QXMeshCPUSkinningData;
            if (skinning == nullptr)
                return kSerializeError;
            mpCPUSkinningData = Ptr<QXMeshCPUSkinningData>(skinning);
        }
        if (mpCPUSkinningData)
        {
            result =
                SerializeDefault(stream, mpCPUSkinningData.Get(), GetMetaClassDescription<QXMeshCPUSkinningData>());
            if (result != eMetaOp_Succeed)
                return result;
        }
    }
    else if (reading)
    {
        mpCPUSkinningData = nullptr;
    }
    return SerializeVertexStates(stream, *this);
}

int32_t QXMeshData::SerializeComplete(MetaStream& stream)
{
    // The vertex states finish while they are read: their second pass has nothing to do.
    return MetaOperation_SerializeCompleteDefault(this, GetMetaClassDescription<QXMeshData>(), nullptr, &stream);
}

int32_t QXMeshData::SelectLOD(float pixelSize) const
{
    const int32_t count = mLODs.GetSize();
    for (int32_t i = 0; i + 1 < count; ++i)
        if (pixelSize > mLODs[i + 1].mPixelSize)
            return i;
    return count > 0 ? count - 1 : 0;
}

void QXMeshData::GetBatchFeatureBits(uint32_t& bits, const QXMeshBatch& batch) const
{
    if (batch.mTextureIndices.mIndex[0] >= 0)
    {
        bits |= 0x10;
        if (batch.mTextureIndices.mIndex[1] >= 0)
            bits |= 0x20;
    }
    if (batch.mBatchUsage.Test(0x1))
    {
        bits |= 0x2;
        if (batch.mBatchUsage.Test(0x2))
            bits |= 0x4;
        if (mFlags.Test(eQXMeshFlag_ComputeSkinning))
            bits |= 0x8;
    }
}

bool QXMeshData::HasMaterialOverride(uint32_t materialIndex, const HandleBase& handle) const
{
    for (int32_t i = 0; i < mMaterialOverrides.GetSize(); ++i)
        if (mMaterialOverrides[i].mMaterialIndex == materialIndex && mMaterialOverrides[i].mhOverrideMaterial == handle)
            return true;
    return false;
}

bool QXMeshData::ValidateMaterialIndices() const
{
    const int32_t count = mMaterials.GetSize();
    for (int32_t l = 0; l < mLODs.GetSize(); ++l)
        for (const DCArray<QXMeshBatch>& batches : mLODs[l].mBatches)
            for (int32_t b = 0; b < batches.GetSize(); ++b)
                if (batches[b].mMaterialIndex < 0 || batches[b].mMaterialIndex >= count)
                    return false;
    return true;
}

void QXMeshData::WaitForVertexStates() const
{
    for (int32_t i = 0; i < mVertexStates.GetSize(); ++i)
        if (mVertexStates[i])
            mVertexStates[i]->Wait();
}

uint64_t QXMeshData::GetGPUMemorySize() const
{
    uint64_t total = 0;
    for (int32_t i = 0; i < mVertexStates.GetSize(); ++i)
        if (mVertexStates[i])
            total += mVertexStates[i]->GetMemorySize();
    return total;
}

bool QXMeshData::HasTexture(const Symbol& name) const
{
    for (int32_t i = 0; i < mTextures.GetSize(); ++i)
        if (!mTextures[i].mhTexture.IsNull() && mTextures[i].mhTexture.GetObjectName() == name)
            return true;
    return false;
}

void QXMeshData::AccumulateMaterialRequirements(QXMaterialRequirements& requirements, uint32_t compiledMask) const
{
    for (int32_t i = 0; i < mMaterials.GetSize(); ++i)
        AccumulateMaterialPassRequirements(requirements, mMaterials[i].mhMaterial, compiledMask);
    for (int32_t i = 0; i < mMaterialOverrides.GetSize(); ++i)
        AccumulateMaterialPassRequirements(requirements, mMaterialOverrides[i].mhOverrideMaterial, compiledMask);
}

void QXMeshData::CollectResourceNames(Set<Symbol>& names) const
{
    for (int32_t i = 0; i < mTextures.GetSize(); ++i)
        if (!mTextures[i].mhTexture.IsEmpty())
            names.insert(mTextures[i].mhTexture.GetObjectName());
    for (int32_t i = 0; i < mMaterials.GetSize(); ++i)
    {
        const Handle<PropertySet>& hMaterial = mMaterials[i].mhMaterial;
        if (hMaterial.IsEmpty())
            continue;
        names.insert(hMaterial.GetObjectName());
        PropertySet* set = hMaterial.GetObject();
        const QXMaterialData* data = GetMaterialCompiledData(set);
        if (set == nullptr || data == nullptr)
            continue;
        // The textures themselves are the handles the material keeps under its compiled textures' keys.
        for (const QXMaterialCompiledData& compiled : data->mCompiled)
            for (int32_t t = 0; t < compiled.mTextures.GetSize(); ++t)
            {
                PropertySet::KeyInfo* info =
                    set->FindKeyInfo(compiled.mTextures[t].mName, PropertySet::eFind_WithParents);
                MetaClassDescription* type = info != nullptr ? info->mValue.GetType() : nullptr;
                if (type == nullptr || (type->mFlags & MetaClassDescription::eFlag_Handle) == 0 ||
                    info->mValue.GetValuePtr() == nullptr)
                    continue;
                const auto* handle = static_cast<const HandleBase*>(info->mValue.GetValuePtr());
                if (!handle->IsEmpty())
                    names.insert(handle->GetObjectName());
            }
    }
}

void QXMeshData::AddPropertyKeys(PropertySet& set) const
{
    set.SetKeyValue(MakeMeshPropertyKey(mPropertyKeyBase, "Visible"), true);
    for (int32_t i = 0; i < mMaterials.GetSize(); ++i)
    {
        const QXMeshMaterial& material = mMaterials[i];
        const Symbol base = material.mBaseMaterialName;
        const Symbol render =
            material.mLegacyRenderTextureProperty.GetCRC() != 0 ? material.mLegacyRenderTextureProperty : base;
        set.SetKeyValue(MakeMeshPropertyKey(base, "Material Override"), Handle<PropertySet>());
        EnumQXLightEnvGroup group;
        group.mVal = -1;
        set.SetKeyValue(MakeMeshPropertyKey(base, "LightEnv Group"), group);
        set.SetKeyValue(MakeMeshPropertyKey(render, "Render Scene"), Symbol());
        set.SetKeyValue(MakeMeshPropertyKey(render, "Render Camera"), Symbol());
        EnumRenderTextureResolution resolution;
        resolution.mVal = 3;
        set.SetKeyValue(MakeMeshPropertyKey(render, "Render Resolution"), resolution);
        set.SetKeyValue(MakeMeshPropertyKey(render, "Render Clear Color"), Color(0.0f, 0.0f, 0.0f, 1.0f));
    }
}

Symbol MakeMeshPropertyKey(const Symbol& base, const char* suffix)
{
    Symbol key = base;
    key.Concat(" - ");
    key.Concat(suffix);
    return key;
}

void ProjectedSizeParams::Init(float distance, float fieldOfView, float viewportSize)
{
    mInvDistance = 1.0f / std::max(distance, 0.000001f);
    mInvTanHalfFov = 1.0f / std::tan(fieldOfView * 0.5f);
    mViewportSize = viewportSize;
}

float ProjectedSizeParams::GetPixelSize(float radius) const
{
    float x = radius * mInvDistance;
    if (x >= 0.999f)
        return mViewportSize;
    x = std::max(x, 0.0f);
    return std::tan(std::asin(x)) * mInvTanHalfFov * mViewportSize;
}
