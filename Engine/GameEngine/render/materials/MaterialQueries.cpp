#include "render/materials/MaterialQueries.h"

#include "meta/EnumWrapperTables.h"
#include "meta/MetaClassDescription.h"
#include "properties/PropertySet.h"
#include "render/D3DMesh.h"
#include "render/QXMeshData.h"
#include "render/QXTexture.h"
#include "render/materials/MaterialKeys.h"
#include "render/materials/QXMaterialData.h"
#include "resources/HandleTypeSupport.h"

namespace
{
// Enumerations: the script enums (0x200) and the enum wrappers, whose 32-bit value is their mVal.
constexpr uint32_t kQueriedEnumFlag = MetaClassDescription::eFlag_ScriptEnum | MetaClassDescription::eFlag_EnumWrapper;

// The material blend-mode enumeration, or null while nothing describes it.
const MetaClassDescription* QueriedBlendModeType()
{
    return FindMetaClassDescription(Symbol("BlendMode"));
}

// Every enumeration value holds its 32-bit value after an empty base.
int32_t QueriedEnumValue(const void* pValue)
{
    return static_cast<const EnumQXMaterialLightModelType*>(pValue)->mVal;
}

QXMaterialData* QueriedOwnCompiledData(PropertySet* pSet)
{
    PropertySet::KeyInfo* info = pSet->FindLocalKeyInfo(MaterialKeys::kMaterialData);
    if (info == nullptr || info->mValue.GetType() != GetMetaClassDescription<QXMaterialData>())
        return nullptr;
    return static_cast<QXMaterialData*>(info->mValue.GetValuePtr());
}

void InsertQueriedTextureName(Set<Symbol>& names, PropertySet* pSet, Symbol key)
{
    PropertySet::KeyInfo* info = pSet->FindKeyInfo(key, PropertySet::eFind_WithParents);
    if (info == nullptr || info->mValue.GetValuePtr() == nullptr ||
        info->mValue.GetType() != GetMetaClassDescription<Handle<QXTexture>>())
        return;
    const auto* handle = static_cast<const Handle<QXTexture>*>(info->mValue.GetValuePtr());
    if (!handle->IsEmpty())
        names.insert(handle->GetObjectName());
}

void CollectQueriedPassReferences(Set<Symbol>& names, PropertySet* pSet, const QXMaterialCompiledData& pass,
                                  uint32_t flags)
{
    if (flags & (eMaterialReference_TextureNames | eMaterialReference_ParameterKeys))
    {
        auto visitKey = [&](Symbol key) {
            if (flags & eMaterialReference_ParameterKeys)
                names.insert(key);
            if (flags & eMaterialReference_TextureNames)
                InsertQueriedTextureName(names, pSet, key);
        };
        for (int32_t i = 0; i < pass.mParameters.GetSize(); ++i)
            visitKey(pass.mParameters[i].mName);
        for (int32_t i = 0; i < pass.mTextures.GetSize(); ++i)
            visitKey(pass.mTextures[i].mName);
    }
    if (flags & eMaterialReference_Inputs)
    {
        for (int32_t i = 0; i < pass.mTextures.GetSize(); ++i)
        {
            const QXMaterialTexture& texture = pass.mTextures[i];
            if (texture.mTextureIndex >= 0 && !texture.mTextureName.IsEmpty())
                names.insert(texture.mTextureName);
        }
    }
}

void CollectQueriedReferencesAt(Set<Symbol>& names, PropertySet* pSet, uint32_t flags, int32_t depth)
{
    if (pSet == nullptr || depth > PropertySet::kMaxParentDepth)
        return;
    if (const QXMaterialData* data = QueriedOwnCompiledData(pSet))
    {
        for (const QXMaterialCompiledData& pass : data->mCompiled)
            CollectQueriedPassReferences(names, pSet, pass, flags);
    }
    for (const PropertySet::ParentInfo& parent : pSet->GetParentList())
        CollectQueriedReferencesAt(names, parent.mhParent.GetObject(), flags, depth + 1);
}
} // namespace

const void* FindMaterialValue(PropertySet* pSet, Symbol key, const MetaClassDescription* pType)
{
    if (pSet == nullptr)
        return nullptr;
    PropertySet::KeyInfo* info = pSet->FindKeyInfo(key, PropertySet::eFind_WithParents);
    if (info == nullptr || info->mValue.GetValuePtr() == nullptr)
        return nullptr;
    const MetaClassDescription* stored = info->mValue.GetType();
    if (stored == nullptr)
        return nullptr;
    const bool bRequestedEnum = pType == nullptr || (pType->mFlags & kQueriedEnumFlag) != 0;
    if (stored == pType || ((stored->mFlags & kQueriedEnumFlag) && bRequestedEnum))
        return info->mValue.GetValuePtr();
    return nullptr;
}

int32_t GetMaterialBlendMode(PropertySet* pSet)
{
    const void* value = FindMaterialValue(pSet, MaterialKeys::kBlendMode, QueriedBlendModeType());
    return value != nullptr ? QueriedEnumValue(value) : 0;
}

int32_t GetMaterialHandleBlendMode(const Handle<PropertySet>& hMaterial)
{
    // GetObject stamps the record with this frame and loads a material that is missing.
    return GetMaterialBlendMode(hMaterial.GetObject());
}

QXMaterialData* FindMaterialCompiledData(PropertySet* pSet)
{
    if (pSet == nullptr)
        return nullptr;
    PropertySet::KeyInfo* info = pSet->FindKeyInfo(MaterialKeys::kMaterialData, PropertySet::eFind_WithParents);
    if (info == nullptr || info->mValue.GetType() != GetMetaClassDescription<QXMaterialData>())
        return nullptr;
    return static_cast<QXMaterialData*>(info->mValue.GetValuePtr());
}

void AccumulateMaterialPassRequirements(QXMaterialRequirements& words, PropertySet* pMaterial, uint32_t passMask)
{
    const QXMaterialData* data = GetMaterialCompiledData(pMaterial);
    if (data == nullptr)
        return;
    for (int32_t pass = 0; pass < QXMaterialData::kVariantCount; ++pass)
    {
        if ((passMask & (1u << pass)) == 0)
            continue;
        const QXMaterialCompiledData& compiled = data->mCompiled[pass];
        words.mPasses.mWords[0] |= compiled.mMaterialPasses.mWords[0];
        for (uint32_t w = 0; w < 2; ++w)
        {
            words.mChannels.mWords[w] |= compiled.mMaterialChannels.mWords[w];
            words.mInputs.mWords[w] |= compiled.mShaderInputs.mWords[w];
        }
    }
}

void AccumulateMaterialPassRequirements(QXMaterialRequirements& words, const Handle<PropertySet>& hMaterial,
                                        uint32_t passMask)
{
    if (!hMaterial.IsEmpty())
        AccumulateMaterialPassRequirements(words, hMaterial.GetObject(), passMask);
}

void AccumulateMaterialPassRequirements(QXMaterialRequirements& words, const Handle<D3DMesh>& hMesh, uint32_t passMask)
{
    if (const D3DMesh* mesh = hMesh.GetObject())
        mesh->mMeshData.AccumulateMaterialRequirements(words, passMask);
}

void CollectMaterialReferences(Set<Symbol>& names, PropertySet* pSet, uint32_t flags)
{
    CollectQueriedReferencesAt(names, pSet, flags, 0);
}
