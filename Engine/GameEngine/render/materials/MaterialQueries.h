#pragma once

// Small reads of a material's property set for the material instances, the mesh render object and
// the mesh script functions: its blend mode, its compiled data found through the key lookup, what
// its passes need, and the names it refers to. Every read answers 0 or null when the set, the key or
// a value of a compatible type is missing; none reports anything.

#include <cstdint>

#include "containers/Set.h"
#include "core/text/Symbol.h"
#include "resources/Handle.h"

class D3DMesh;
class MetaClassDescription;
class PropertySet;
class QXMaterialData;
struct QXMaterialRequirements;

// The value of the key (through the set's parents) when its stored type is `pType`, or when both
// types are enumerations (script enums, flag 0x200, and enum wrappers: any enumeration reads as its
// 32-bit value); null otherwise. A null type stands for an enumeration that nothing describes yet.
const void* FindMaterialValue(PropertySet* pSet, Symbol key, const MetaClassDescription* pType);

// "Material - Blend Mode" of the set, 0 when absent.
int32_t GetMaterialBlendMode(PropertySet* pSet);
// The same of the handle's material, which is stamped as used this frame and loaded when needed; 0
// without an object.
int32_t GetMaterialHandleBlendMode(const Handle<PropertySet>& hMaterial);

// "__QXMaterialData__" of the set or its parents as the key lookup finds it, or null.
QXMaterialData* FindMaterialCompiledData(PropertySet* pSet);

// Bits of a pass mask: the material's pass records 0 and 1 (its two compiled variants).
enum : uint32_t
{
    eMaterialPassMask_Pass0 = 0x1,
    eMaterialPassMask_Pass1 = 0x2,
};

// ORs the five requirement words (passes, two channel words, two input words) of each pass record
// whose bit is set in `passMask` into `words`; a material without compiled data adds nothing. The
// mesh form does it for every material and material override of the mesh (loaded on demand).
void AccumulateMaterialPassRequirements(QXMaterialRequirements& words, PropertySet* pMaterial, uint32_t passMask);
void AccumulateMaterialPassRequirements(QXMaterialRequirements& words, const Handle<PropertySet>& hMaterial,
                                        uint32_t passMask);
void AccumulateMaterialPassRequirements(QXMaterialRequirements& words, const Handle<D3DMesh>& hMesh, uint32_t passMask);

// What CollectMaterialReferences gathers.
enum : uint32_t
{
    // The names of the textures the set holds under the keys of its compiled parameters.
    eMaterialReference_TextureNames = 0x1,
    // The keys of the compiled parameters and textures themselves.
    eMaterialReference_ParameterKeys = 0x2,
    // The names of the textures compiled into the material's texture slots (its inputs).
    eMaterialReference_Inputs = 0x4,
    // The entries of the third list of a pass record: the compiled layout here keeps no such list,
    // so the bit gathers nothing.
    eMaterialReference_ThirdList = 0x8,
};

// Inserts into `names` what `flags` asks for from each pass record of the set's own compiled data,
// then does the same on every parent set (loaded when needed), depth first.
void CollectMaterialReferences(Set<Symbol>& names, PropertySet* pSet, uint32_t flags);
