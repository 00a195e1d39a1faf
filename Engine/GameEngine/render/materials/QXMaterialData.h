#pragma once

// A material at run time. A material is a property set; its compiled form is one `QXMaterialData`
// value under the key "__QXMaterialData__": two variants of compiled data (variant 0 serves render
// quality level 0, variant 1 every other level) and the rules that map material keys to the keys the
// renderer reads. Once the set is loaded, the value reads the material's global keys and builds the
// material's runtime property set in the object cache: copies of the material's values under their
// runtime names, inheriting from the runtime sets of the parent materials.
//
// Stored form (inside the material's set): the seven described members, then uint32 2 and, for
// variant 0 and then 1, the uint32 variant index followed by that variant's compiled data. A read
// refuses variant indices other than 0 and 1, and pre-shader programs that start past the
// pre-shader buffer; runtime properties stored out of order are sorted by name CRC.
//
// Loading thread only; nothing here locks.

#include <cstdint>

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "containers/Set.h"
#include "core/object/Callbacks.h"
#include "core/object/Flags.h"
#include "core/text/Symbol.h"
#include "render/materials/QXMaterialRecords.h"
#include "resources/HandleLock.h"

class HandleObjectInfo;
class MetaStream;
class PropertySet;
class QXMaterialInstance;

class QXMaterialData
{
public:
    static constexpr int32_t kVariantCount = 2;
    static constexpr int32_t kStoredVersion = 1;
    // mFlags: the material key "Material - Double Sided Normals".
    static constexpr uint32_t eFlag_DoubleSidedNormals = 0x2;
    // The property-set flag that asks for a runtime property set.
    static constexpr uint32_t kBuildRuntimeSetFlag = 0x4000000;
    // The flag of a new runtime property set.
    static constexpr uint32_t kRuntimeSetFlag = 0x8000000;

    QXMaterialData() = default;
    // A copy takes the owner pointer (not counted), locks the same runtime set once more and copies
    // everything else, but starts with an empty change-callback list: the delegates stay with their
    // one owner.
    QXMaterialData(const QXMaterialData& other);
    QXMaterialData& operator=(const QXMaterialData& other) = delete;
    ~QXMaterialData();

    // Operation 74 over a meta stream (see above); 1 on success, else the failing step's code.
    int32_t Serialize(MetaStream& stream);
    // Operation 79: the set the value was loaded into becomes its owner; runs BuildRuntimeProperties.
    int32_t AttachToPropertySet(PropertySet* pSet);

    void BuildLookupTables();
    void BuildRuntimeProperties();
    // Unbinds every callback bound to this value, releases the nested materials and empties both
    // variants.
    void Clear();

    // The runtime name of a material key: its own rule, else (when searching parents) the first
    // parent material's answer; the empty Symbol when none.
    Symbol FindRuntimeName(Symbol name, bool searchParents) const;
    // The first texture of the variant with that texture name, else the parents' (depth first).
    const QXMaterialTexture* FindTexture(Symbol textureName, int32_t variant) const;

    static void CollectRuntimePropertyMap(Map<Symbol, Symbol>& map, const QXMaterialData* pData, bool recurse);
    static void CollectRuntimePropertySets(Set<HandleObjectInfo*>& sets, const QXMaterialData* pData, int32_t variant);
    static const QXMaterialPassData* FindPass(const QXMaterialData* pData, int32_t passType, int32_t variant);
    static const QXMaterialPassData* FindPassWithBlendMode(const QXMaterialData* pData, int32_t passType,
                                                           int32_t blendMode, int32_t variant);
    // True with nothing changed for a negative index; otherwise the nested material's set and data
    // (true), or false when either is missing.
    static bool ResolveNestedMaterial(const QXMaterialData*& pData, PropertySet*& pNestedSet, int32_t nestedIndex,
                                      int32_t variant);

    PropertySet* mpOwnerSet = nullptr;
    HandleLock<PropertySet> mhRuntimeProperties;
    Symbol mMaterialName;
    Symbol mRuntimePropertiesName;
    Symbol mLegacyRenderTextureProperty;
    Symbol mLegacyBlendModeRuntimeProperty;
    // The material instances that use this material, linked through their own pointers.
    int32_t mInstanceCount = 0;
    QXMaterialInstance* mpFirstInstance = nullptr;
    QXMaterialInstance* mpLastInstance = nullptr;
    int32_t mLightModel = -1;
    int32_t mNormalSpace = 0;
    int32_t mBlendMode = -1;
    DCArray<QXMaterialRuntimeProperty> mRuntimeProperties; // by name CRC, ascending
    Flags mFlags;
    int32_t mVersion = 0;
    QXMaterialCompiledData mCompiled[kVariantCount];
    Callbacks mChangeCallbacks;

private:
    const QXMaterialRuntimeProperty* FindOwnRuntimeProperty(Symbol name) const;
    void SortRuntimeProperties();
    void ReleaseRuntimeSet();
};

// The key of a material's compiled data in its set.
inline constexpr const char* kMaterialDataKeyName = "__QXMaterialData__";

// The compiled data of a material set: its own "__QXMaterialData__" value, else that of the first
// parent (in parent order, depth first, parents loaded on demand) holding one; null when none.
QXMaterialData* GetMaterialCompiledData(PropertySet* pSet);
QXMaterialData* GetMaterialCompiledData(const Handle<PropertySet>& hMaterial);

// Copies the source key of the material set (through its parents with flag 2, else locally) into the
// target set under the target key, unless the target has it already (always with flag 1).
void CopyMaterialProperty(PropertySet* pMaterial, PropertySet* pTarget, Symbol sourceKey, Symbol targetKey,
                          uint32_t flags);

constexpr const char* MetaTypeNameOf(MetaTypeTag<QXMaterialData>)
{
    return "QXMaterialData";
}
template <>
MetaClassDescription* GetMetaClassDescription<QXMaterialData>();
