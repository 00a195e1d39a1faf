#include "render/materials/QXMaterialData.h"

#include <algorithm>

#include "address/ResourceAddress.h"
#include "core/diag/Diagnostics.h"
#include "meta/ContainerInstantiations.h"
#include "meta/EnumWrapperTables.h"
#include "meta/MetaClassDescription.h"
#include "properties/PropertySet.h"
#include "render/materials/MaterialKeys.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleObjectInfoTable.h"
#include "resources/ObjCacheMgr.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
// The material's value of the key when the stored type is `pType`, or when both it and the stored
// type are enumerations (any enumeration reads as its 32-bit value); null otherwise.
const void* FindTypedValue(PropertySet* pSet, Symbol key, MetaClassDescription* pType)
{
    PropertySet::KeyInfo* info = pSet->FindKeyInfo(key, PropertySet::eFind_WithParents);
    if (info == nullptr || info->mValue.GetValuePtr() == nullptr || pType == nullptr)
        return nullptr;
    MetaClassDescription* stored = info->mValue.GetType();
    constexpr uint32_t kEnumFlag = MetaClassDescription::eFlag_ScriptEnum;
    if (stored == pType || ((stored->mFlags & kEnumFlag) && (pType->mFlags & kEnumFlag)))
        return info->mValue.GetValuePtr();
    return nullptr;
}

// The value of an enumeration wrapper, which holds one 32-bit value after its empty base.
int32_t EnumValueOf(const void* pValue)
{
    return static_cast<const EnumQXMaterialLightModelType*>(pValue)->mVal;
}

// The description of the material blend mode values (an enumeration of its own, described where
// blend modes are), or null while nothing describes it.
MetaClassDescription* BlendModeDescription()
{
    return FindMetaClassDescription(Symbol("BlendMode"));
}

int32_t ReadBlendMode(PropertySet* pSet)
{
    PropertySet::KeyInfo* info = pSet->FindKeyInfo(MaterialKeys::kBlendMode, PropertySet::eFind_WithParents);
    if (info == nullptr || info->mValue.GetValuePtr() == nullptr)
        return -1;
    MetaClassDescription* type = info->mValue.GetType();
    if (type != BlendModeDescription() && !(type->mFlags & MetaClassDescription::eFlag_ScriptEnum))
        return -1;
    return EnumValueOf(info->mValue.GetValuePtr());
}

QXMaterialData* LocalMaterialData(PropertySet* pSet)
{
    if (pSet == nullptr)
        return nullptr;
    PropertySet::KeyInfo* info = pSet->FindLocalKeyInfo(MaterialKeys::kMaterialData);
    if (info == nullptr || info->mValue.GetType() != GetMetaClassDescription<QXMaterialData>())
        return nullptr;
    return static_cast<QXMaterialData*>(info->mValue.GetValuePtr());
}

QXMaterialData* FindMaterialDataAt(PropertySet* pSet, int32_t depth)
{
    if (pSet == nullptr || depth > PropertySet::kMaxParentDepth)
        return nullptr;
    if (QXMaterialData* data = LocalMaterialData(pSet))
        return data;
    for (const PropertySet::ParentInfo& parent : pSet->GetParentList())
    {
        if (QXMaterialData* data = FindMaterialDataAt(parent.mhParent.GetObject(), depth + 1))
            return data;
    }
    return nullptr;
}

Symbol FindRuntimeNameAt(const QXMaterialData* pData, Symbol name, bool searchParents, int32_t depth);

void CollectMapAt(Map<Symbol, Symbol>& map, const QXMaterialData* pData, bool recurse, int32_t depth)
{
    if (pData == nullptr || depth > PropertySet::kMaxParentDepth)
        return;
    for (int32_t i = 0; i < pData->mRuntimeProperties.GetSize(); ++i)
    {
        const QXMaterialRuntimeProperty& rule = pData->mRuntimeProperties[i];
        map.insert({rule.mName, rule.mRuntimeName}); // an existing entry stays
    }
    if (!recurse || pData->mpOwnerSet == nullptr)
        return;
    for (const PropertySet::ParentInfo& parent : pData->mpOwnerSet->GetParentList())
        CollectMapAt(map, GetMaterialCompiledData(parent.mhParent.GetObject()), true, depth + 1);
}

const QXMaterialTexture* FindTextureAt(const QXMaterialData* pData, Symbol textureName, int32_t variant, int32_t depth)
{
    if (pData == nullptr || depth > PropertySet::kMaxParentDepth || variant < 0 ||
        variant >= QXMaterialData::kVariantCount)
        return nullptr;
    const DCArray<QXMaterialTexture>& textures = pData->mCompiled[variant].mTextures;
    for (int32_t i = 0; i < textures.GetSize(); ++i)
    {
        if (textures[i].mTextureName == textureName)
            return &textures[i];
    }
    if (pData->mpOwnerSet == nullptr)
        return nullptr;
    for (const PropertySet::ParentInfo& parent : pData->mpOwnerSet->GetParentList())
    {
        if (const QXMaterialTexture* found =
                FindTextureAt(GetMaterialCompiledData(parent.mhParent.GetObject()), textureName, variant, depth + 1))
            return found;
    }
    return nullptr;
}

void CollectSetsAt(Set<HandleObjectInfo*>& sets, const QXMaterialData* pData, int32_t variant, int32_t depth)
{
    if (pData == nullptr || depth > PropertySet::kMaxParentDepth || variant < 0 ||
        variant >= QXMaterialData::kVariantCount)
        return;
    if (HandleObjectInfo* record = pData->mhRuntimeProperties.GetHandleObjectInfo())
        sets.insert(record);
    const DCArray<QXMaterialNestedMaterial>& nested = pData->mCompiled[variant].mNestedMaterials;
    for (int32_t i = 0; i < nested.GetSize(); ++i)
        CollectSetsAt(sets, GetMaterialCompiledData(nested[i].mhMaterial), variant, depth + 1);
}

// A new runtime set for the object cache.
void* MakeRuntimeSet(void*)
{
    auto* set = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
    if (set != nullptr)
        set->mPropertyFlags.Set(QXMaterialData::kRuntimeSetFlag);
    return set;
}

// Checks one variant after its read: every pre-shader program starts inside the pre-shader buffer.
bool PreShadersFitBuffer(const QXMaterialCompiledData& compiled)
{
    for (int32_t i = 0; i < compiled.mPreShaders.GetSize(); ++i)
    {
        const int32_t offset = compiled.mPreShaders[i].mPreShaderOffset;
        if (offset < 0 || static_cast<uint32_t>(offset) >= compiled.mPreShaderBuffer.mDataSize)
            return false;
    }
    return true;
}

Symbol FindRuntimeNameAt(const QXMaterialData* pData, Symbol name, bool searchParents, int32_t depth)
{
    if (pData == nullptr || depth > PropertySet::kMaxParentDepth)
        return Symbol();
    const Symbol own = pData->FindRuntimeName(name, false);
    if (!own.IsEmpty() || !searchParents || pData->mpOwnerSet == nullptr)
        return own;
    for (const PropertySet::ParentInfo& parent : pData->mpOwnerSet->GetParentList())
    {
        const Symbol found =
            FindRuntimeNameAt(GetMaterialCompiledData(parent.mhParent.GetObject()), name, true, depth + 1);
        if (!found.IsEmpty())
            return found;
    }
    return Symbol();
}
} // namespace

// --- Compiled data ---------------------------------------------------------------------------------

QXMaterialCompiledData::QXMaterialCompiledData()
{
    std::fill(std::begin(mParameterIndexByProperty), std::end(mParameterIndexByProperty), -1);
    std::fill(std::begin(mTextureIndexByProperty), std::end(mTextureIndexByProperty), -1);
}

void QXMaterialCompiledData::BuildLookupTables()
{
    std::fill(std::begin(mParameterIndexByProperty), std::end(mParameterIndexByProperty), -1);
    std::fill(std::begin(mTextureIndexByProperty), std::end(mTextureIndexByProperty), -1);
    for (int32_t i = 0; i < mParameters.GetSize(); ++i)
    {
        const int32_t property = mParameters[i].mPropertyType;
        if (property >= 0 && property < kPropertyCount)
            mParameterIndexByProperty[property] = i;
    }
    for (int32_t j = 0; j < mTextures.GetSize(); ++j)
    {
        if (mTextures[j].mPropertyType == 0)
            mTextureIndexByProperty[0] = j;
    }
}

// --- Material data ---------------------------------------------------------------------------------

QXMaterialData::QXMaterialData(const QXMaterialData& other)
    : mpOwnerSet(other.mpOwnerSet), mhRuntimeProperties(other.mhRuntimeProperties), mMaterialName(other.mMaterialName),
      mRuntimePropertiesName(other.mRuntimePropertiesName),
      mLegacyRenderTextureProperty(other.mLegacyRenderTextureProperty),
      mLegacyBlendModeRuntimeProperty(other.mLegacyBlendModeRuntimeProperty), mInstanceCount(other.mInstanceCount),
      mpFirstInstance(other.mpFirstInstance), mpLastInstance(other.mpLastInstance), mLightModel(other.mLightModel),
      mNormalSpace(other.mNormalSpace), mBlendMode(other.mBlendMode), mRuntimeProperties(other.mRuntimeProperties),
      mFlags(other.mFlags), mVersion(other.mVersion), mCompiled{other.mCompiled[0], other.mCompiled[1]}
{
}

QXMaterialData::~QXMaterialData()
{
    Clear();
    ReleaseRuntimeSet();
}

void QXMaterialData::ReleaseRuntimeSet()
{
    HandleObjectInfo* record = mhRuntimeProperties.GetHandleObjectInfo();
    if (record == nullptr)
        return;
    // The table's own reference keeps a listed record alive once ours is gone.
    const bool listed = (record->mFlags & HandleObjectInfo::eFlag_InTable) != 0;
    record->SetNonPurgable(false);
    mhRuntimeProperties.Clear();
    HandleObjectInfoTable* table = HandleObjectInfoTable::Get();
    if (listed && table != nullptr)
        table->RemoveUnreferenced(record);
}

void QXMaterialData::Clear()
{
    if (mpOwnerSet != nullptr)
        mpOwnerSet->RemoveAllCallbacks(this, Symbol());
    for (QXMaterialCompiledData& compiled : mCompiled)
    {
        for (int32_t i = 0; i < compiled.mNestedMaterials.GetSize(); ++i)
        {
            Handle<PropertySet>& nested = compiled.mNestedMaterials[i].mhMaterial;
            // Only a nested set that is loaded already: clearing never loads.
            HandleObjectInfo* record = nested.GetHandleObjectInfo();
            auto* set = record != nullptr ? static_cast<PropertySet*>(record->GetObject()) : nullptr;
            if (set == nullptr)
                continue;
            set->RemoveAllCallbacks(this, Symbol());
            if (QXMaterialData* data = LocalMaterialData(set); data != nullptr && data != this)
                data->mChangeCallbacks.RemoveCallbacksOfObject(this);
        }
        compiled.mNestedMaterials.ClearElements();
        compiled.mParameters.ClearElements();
        compiled.mTextures.ClearElements();
        compiled.mTransforms.ClearElements();
        compiled.mPreShaders.ClearElements();
        compiled.mPasses.ClearElements();
        compiled.mStaticParameters.ClearElements();
        compiled.mTextureParams.ClearElements();
        compiled.mFlags = Flags();
        compiled.mPreShaderBuffer.Clear();
    }
}

void QXMaterialData::BuildLookupTables()
{
    for (QXMaterialCompiledData& compiled : mCompiled)
        compiled.BuildLookupTables();
}

void QXMaterialData::SortRuntimeProperties()
{
    const int32_t count = mRuntimeProperties.GetSize();
    if (count < 2)
        return;
    QXMaterialRuntimeProperty* first = &mRuntimeProperties[0];
    auto byCrc = [](const QXMaterialRuntimeProperty& a, const QXMaterialRuntimeProperty& b) {
        return a.mName.GetCRC() < b.mName.GetCRC();
    };
    if (!std::is_sorted(first, first + count, byCrc))
        std::stable_sort(first, first + count, byCrc);
}

int32_t QXMaterialData::Serialize(MetaStream& stream)
{
    if (stream.IsWrite())
        mVersion = kStoredVersion;
    MetaClassDescription* type = GetMetaClassDescription<QXMaterialData>();
    int32_t result = MetaOperation_SerializeDefault(this, type, nullptr, &stream);
    if (result != eMetaOp_Succeed)
        return result;
    MetaClassDescription* compiledType = GetMetaClassDescription<QXMaterialCompiledData>();
    MetaOperation serializeCompiled = GetSerializeOperation(compiledType);
    if (stream.IsWrite())
    {
        uint32_t count = kVariantCount;
        stream.SerializeUnsignedLong(&count);
        for (uint32_t variant = 0; variant < kVariantCount; ++variant)
        {
            uint32_t index = variant;
            stream.SerializeUnsignedLong(&index);
            result = serializeCompiled(&mCompiled[variant], compiledType, nullptr, &stream);
            if (result != eMetaOp_Succeed)
                return result;
        }
    }
    else
    {
        uint32_t count = 0;
        stream.SerializeUnsignedLong(&count);
        if (count > kVariantCount)
            return RefuseDataWith<int32_t>(eMetaOp_Fail, "Material", "%u compiled variants, at most %d", count,
                                           kVariantCount);
        for (uint32_t i = 0; i < count; ++i)
        {
            uint32_t index = 0;
            stream.SerializeUnsignedLong(&index);
            if (index >= kVariantCount)
                return RefuseDataWith<int32_t>(eMetaOp_Fail, "Material", "compiled variant index %u", index);
            QXMaterialCompiledData& compiled = mCompiled[index];
            result = serializeCompiled(&compiled, compiledType, nullptr, &stream);
            if (result != eMetaOp_Succeed)
                return result;
            if (!PreShadersFitBuffer(compiled))
                return RefuseDataWith<int32_t>(eMetaOp_Fail, "Material",
                                               "a pre-shader starts outside its buffer of %u bytes",
                                               compiled.mPreShaderBuffer.mDataSize);
        }
        // The runtime rules are found by binary search on the name CRC.
        SortRuntimeProperties();
    }
    BuildLookupTables();
    return eMetaOp_Succeed;
}

int32_t QXMaterialData::AttachToPropertySet(PropertySet* pSet)
{
    mpOwnerSet = pSet;
    BuildRuntimeProperties();
    return eMetaOp_Succeed;
}

void QXMaterialData::BuildRuntimeProperties()
{
    PropertySet* set = mpOwnerSet;
    if (set == nullptr)
        return;

    const void* lightModel =
        FindTypedValue(set, MaterialKeys::kLightModel, GetMetaClassDescription<EnumQXMaterialLightModelType>());
    mLightModel = lightModel != nullptr ? EnumValueOf(lightModel) : -1;
    const void* normalSpace =
        FindTypedValue(set, MaterialKeys::kNormalSpace, GetMetaClassDescription<EnumQXMaterialNormalSpaceType>());
    mNormalSpace = normalSpace != nullptr ? EnumValueOf(normalSpace) : 0;
    mBlendMode = ReadBlendMode(set);
    const auto* doubleSided = static_cast<const bool*>(
        FindTypedValue(set, MaterialKeys::kDoubleSidedNormals, GetMetaClassDescription<bool>()));
    if (doubleSided != nullptr && *doubleSided)
        mFlags.Set(eFlag_DoubleSidedNormals);
    else
        mFlags.Clear(eFlag_DoubleSidedNormals);

    if (!set->mPropertyFlags.Test(kBuildRuntimeSetFlag))
        return;

    ObjCacheMgr* cache = ObjCacheMgr::Get();
    const ResourceAddress address(mRuntimePropertiesName, ResourceAddress::eScheme_VHCache);
    if (mhRuntimeProperties.GetHandleObjectInfo() == nullptr && cache != nullptr)
    {
        HandleBase found = cache->Find(address);
        if (found.IsInTable())
            mhRuntimeProperties = Handle<PropertySet>(found.GetHandleObjectInfo());
    }
    PropertySet* runtime = mhRuntimeProperties.GetObject();
    if (runtime != nullptr)
    {
        runtime->ClearParents(0);
        runtime->ClearKeys(false);
    }
    else
    {
        if (cache == nullptr)
            return;
        MetaClassDescription* type = GetMetaClassDescription<PropertySet>();
        void* made = nullptr;
        HandleBase listed = cache->FindOrAddMade(address, type, &MakeRuntimeSet, nullptr, &made);
        HandleObjectInfo* record = listed.IsInTable() ? listed.GetHandleObjectInfo() : nullptr;
        if (record == nullptr)
        {
            // An address no record can be listed under: the set made for it is no one's.
            if (made != nullptr)
                type->Delete(made);
            return;
        }
        if (made == nullptr && record->GetObject() == nullptr)
        {
            // A listed record without an object holds a new set.
            made = MakeRuntimeSet(nullptr);
            if (made == nullptr)
                return;
            record->SetObject(made);
        }
        record->AddFlags(HandleObjectInfo::eFlag_Loaded);
        record->SetNonPurgable(true);
        mhRuntimeProperties = Handle<PropertySet>(record);
        runtime = mhRuntimeProperties.GetObject();
        if (runtime == nullptr)
            return;
    }

    // The parents' rules, and their runtime sets as the parents of this one.
    Map<Symbol, Symbol> inherited;
    for (const PropertySet::ParentInfo& parent : set->GetParentList())
    {
        PropertySet* parentSet = parent.mhParent.GetObject();
        QXMaterialData* parentData = LocalMaterialData(parentSet);
        if (parentData == nullptr)
            continue;
        CollectMapAt(inherited, parentData, false, 0);
        for (const PropertySet::ParentInfo& grand : parentSet->GetParentList())
            CollectMapAt(inherited, GetMaterialCompiledData(grand.mhParent.GetObject()), true, 1);
        if (parentData->mhRuntimeProperties.GetObject() != nullptr)
            runtime->AddParent(parentData->mhRuntimeProperties, false, true, false, false);
    }

    // Own rules copy the value found through the material's parents.
    for (int32_t i = 0; i < mRuntimeProperties.GetSize(); ++i)
    {
        const QXMaterialRuntimeProperty& rule = mRuntimeProperties[i];
        inherited.erase(rule.mName);
        PropertySet::KeyInfo* info = set->FindKeyInfo(rule.mName, PropertySet::eFind_WithParents);
        if (info != nullptr && info->mValue.GetValuePtr() != nullptr)
            runtime->SetKeyValueIfAbsent(rule.mRuntimeName, info->mValue.GetValuePtr(), info->mValue.GetType(), true);
    }
    // The parents' rules copy only what this material sets itself; the rest arrives through the
    // parents' runtime sets.
    for (const auto& [name, runtimeName] : inherited)
    {
        PropertySet::KeyInfo* info = set->FindLocalKeyInfo(name);
        if (info != nullptr && info->mValue.GetValuePtr() != nullptr)
            runtime->SetKeyValueIfAbsent(runtimeName, info->mValue.GetValuePtr(), info->mValue.GetType(), true);
    }

    if (!mLegacyBlendModeRuntimeProperty.IsEmpty())
    {
        // The value -1 as the blend mode enumeration (a plain 32-bit value while none is described).
        struct
        {
            int32_t mVal = -1;
        } const noBlendMode;
        MetaClassDescription* blendType = BlendModeDescription();
        runtime->SetKeyValueIfAbsent(mLegacyBlendModeRuntimeProperty, &noBlendMode.mVal,
                                     blendType != nullptr ? blendType : GetMetaClassDescription<int32_t>(), true);
    }
}

const QXMaterialRuntimeProperty* QXMaterialData::FindOwnRuntimeProperty(Symbol name) const
{
    const int32_t count = mRuntimeProperties.GetSize();
    if (count == 0)
        return nullptr;
    const QXMaterialRuntimeProperty* first = &mRuntimeProperties[0];
    const QXMaterialRuntimeProperty* last = first + count;
    const uint64_t crc = name.GetCRC();
    const QXMaterialRuntimeProperty* it =
        std::lower_bound(first, last, crc,
                         [](const QXMaterialRuntimeProperty& rule, uint64_t key) { return rule.mName.GetCRC() < key; });
    return it != last && it->mName.GetCRC() == crc ? it : nullptr;
}

Symbol QXMaterialData::FindRuntimeName(Symbol name, bool searchParents) const
{
    if (const QXMaterialRuntimeProperty* rule = FindOwnRuntimeProperty(name))
        return rule->mRuntimeName;
    if (!searchParents || mpOwnerSet == nullptr)
        return Symbol();
    for (const PropertySet::ParentInfo& parent : mpOwnerSet->GetParentList())
    {
        const Symbol found = FindRuntimeNameAt(GetMaterialCompiledData(parent.mhParent.GetObject()), name, true, 1);
        if (!found.IsEmpty())
            return found;
    }
    return Symbol();
}

const QXMaterialTexture* QXMaterialData::FindTexture(Symbol textureName, int32_t variant) const
{
    return FindTextureAt(this, textureName, variant, 0);
}

void QXMaterialData::CollectRuntimePropertyMap(Map<Symbol, Symbol>& map, const QXMaterialData* pData, bool recurse)
{
    CollectMapAt(map, pData, recurse, 0);
}

void QXMaterialData::CollectRuntimePropertySets(Set<HandleObjectInfo*>& sets, const QXMaterialData* pData,
                                                int32_t variant)
{
    CollectSetsAt(sets, pData, variant, 0);
}

const QXMaterialPassData* QXMaterialData::FindPass(const QXMaterialData* pData, int32_t passType, int32_t variant)
{
    if (pData == nullptr || variant < 0 || variant >= kVariantCount)
        return nullptr;
    const DCArray<QXMaterialPassData>& passes = pData->mCompiled[variant].mPasses;
    for (int32_t i = 0; i < passes.GetSize(); ++i)
    {
        if (passes[i].mPassType == passType)
            return &passes[i];
    }
    return nullptr;
}

const QXMaterialPassData* QXMaterialData::FindPassWithBlendMode(const QXMaterialData* pData, int32_t passType,
                                                                int32_t blendMode, int32_t variant)
{
    if (pData == nullptr || variant < 0 || variant >= kVariantCount)
        return nullptr;
    const DCArray<QXMaterialPassData>& passes = pData->mCompiled[variant].mPasses;
    for (int32_t i = 0; i < passes.GetSize(); ++i)
    {
        if (passes[i].mPassType == passType && passes[i].mBlendMode == blendMode)
            return &passes[i];
    }
    return nullptr;
}

bool QXMaterialData::ResolveNestedMaterial(const QXMaterialData*& pData, PropertySet*& pNestedSet, int32_t nestedIndex,
                                           int32_t variant)
{
    if (nestedIndex < 0)
        return true;
    if (pData == nullptr || variant < 0 || variant >= kVariantCount ||
        nestedIndex >= pData->mCompiled[variant].mNestedMaterials.GetSize())
        return false;
    PropertySet* set = pData->mCompiled[variant].mNestedMaterials[nestedIndex].mhMaterial.GetObject();
    const QXMaterialData* data = GetMaterialCompiledData(set);
    if (set == nullptr || data == nullptr)
        return false;
    pNestedSet = set;
    pData = data;
    return true;
}

QXMaterialData* GetMaterialCompiledData(PropertySet* pSet)
{
    return FindMaterialDataAt(pSet, 0);
}

QXMaterialData* GetMaterialCompiledData(const Handle<PropertySet>& hMaterial)
{
    return FindMaterialDataAt(hMaterial.GetObject(), 0);
}

void CopyMaterialProperty(PropertySet* pMaterial, PropertySet* pTarget, Symbol sourceKey, Symbol targetKey,
                          uint32_t flags)
{
    if (pMaterial == nullptr || pTarget == nullptr)
        return;
    const int32_t mode = (flags & 2) ? PropertySet::eFind_WithParents : PropertySet::eFind_Local;
    PropertySet::KeyInfo* info = pMaterial->FindKeyInfo(sourceKey, mode);
    if (info == nullptr || info->mValue.GetValuePtr() == nullptr)
        return;
    pTarget->SetKeyValueIfAbsent(targetKey, info->mValue.GetValuePtr(), info->mValue.GetType(), (flags & 1) != 0);
}
