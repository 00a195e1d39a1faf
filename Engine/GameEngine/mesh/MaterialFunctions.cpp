#include "mesh/MaterialFunctions.h"

#include "mesh/QXMaterialInstance.h"
#include "meta/MetaClassDescription.h"
#include "render/QXTexture.h"
#include "render/materials/MaterialConversions.h"
#include "render/materials/MaterialTables.h"
#include "resources/HandleTypeSupport.h"

namespace MaterialFunctionsDetail
{
// How many floats a value of the description holds: 1 to 4 for float, Vector2, Vector3, Vector4
// and Color; 0 for anything else. The description a key's function was bound with is the usual
// one, answered from a table made once; no description means that one.
uint32_t FloatCountOf(const MetaClassDescription* pType, uint16_t boundType)
{
    struct Known
    {
        MetaClassDescription* mpTypes[kMaterialPropertyValueTypeCount];
        uint32_t mCounts[kMaterialPropertyValueTypeCount];
    };
    static const Known sKnown = [] {
        Known known{};
        for (int32_t i = 0; i < kMaterialPropertyValueTypeCount; ++i)
        {
            known.mpTypes[i] = GetMaterialPropertyValueType(i);
            const int32_t valueType = ValueTypeFromMetaType(known.mpTypes[i]);
            known.mCounts[i] = valueType < 0 ? 0u : static_cast<uint32_t>(valueType + 1);
        }
        return known;
    }();
    if (boundType < kMaterialPropertyValueTypeCount && (pType == nullptr || pType == sKnown.mpTypes[boundType]))
        return sKnown.mCounts[boundType];
    if (pType == nullptr)
        pType = GetMaterialPropertyValueType(boundType);
    const int32_t valueType = ValueTypeFromMetaType(pType);
    return valueType < 0 ? 0u : static_cast<uint32_t>(valueType + 1);
}
} // namespace MaterialFunctionsDetail

using namespace MaterialFunctionsDetail;

// ---- MaterialParameterFunction --------------------------------------------------------------------

bool MaterialParameterFunction::Equals(const FunctionBase* pOther) const
{
    const auto* other = dynamic_cast<const MaterialParameterFunction*>(pOther);
    return other != nullptr && other->mpInstance == mpInstance && other->mParameterIndex == mParameterIndex &&
           other->mPropertyType == mPropertyType;
}

void* MaterialParameterFunction::GetObject() const
{
    return mpInstance;
}

MetaClassDescription* MaterialParameterFunction::GetArgumentDescription() const
{
    return GetMaterialPropertyValueType(mPropertyType);
}

void MaterialParameterFunction::Call(const void* pArg)
{
    Call(pArg, nullptr); // no description: the value is of the type the function was bound with
}

void MaterialParameterFunction::Call(const void* pArg, MetaClassDescription* pArgDescription)
{
    if (pArg == nullptr || mpInstance == nullptr)
        return;
    // Game data may store any type under a key: the instance reads no more floats than the value
    // holds.
    const uint32_t held = FloatCountOf(pArgDescription, mPropertyType);
    if (held > 0)
        mpInstance->SetParameterFloats(mParameterIndex, static_cast<const float*>(pArg), held);
}

// ---- MaterialTextureFunction ----------------------------------------------------------------------

bool MaterialTextureFunction::Equals(const FunctionBase* pOther) const
{
    const auto* other = dynamic_cast<const MaterialTextureFunction*>(pOther);
    return other != nullptr && other->mpInstance == mpInstance && other->mTextureIndex == mTextureIndex;
}

void* MaterialTextureFunction::GetObject() const
{
    return mpInstance;
}

MetaClassDescription* MaterialTextureFunction::GetArgumentDescription() const
{
    return GetMetaClassDescription<Handle<QXTexture>>();
}

void MaterialTextureFunction::Call(const void* pArg)
{
    Call(pArg, GetArgumentDescription());
}

void MaterialTextureFunction::Call(const void* pArg, MetaClassDescription* pArgDescription)
{
    if (mpInstance == nullptr || (pArgDescription != nullptr && pArgDescription != GetArgumentDescription()))
        return;
    if (pArg == nullptr)
    {
        mpInstance->SetKeyTexture(mTextureIndex, Handle<QXTexture>());
        return;
    }
    mpInstance->SetKeyTexture(mTextureIndex, *static_cast<const Handle<QXTexture>*>(pArg));
}

// ---- MaterialTransform2DFunction ------------------------------------------------------------------

bool MaterialTransform2DFunction::Equals(const FunctionBase* pOther) const
{
    const auto* other = dynamic_cast<const MaterialTransform2DFunction*>(pOther);
    return other != nullptr && other->mpInstance == mpInstance && other->mComponent == mComponent &&
           other->mTransformIndex == mTransformIndex;
}

void* MaterialTransform2DFunction::GetObject() const
{
    return mpInstance;
}

MetaClassDescription* MaterialTransform2DFunction::GetArgumentDescription() const
{
    return GetMetaClassDescription<float>();
}

void MaterialTransform2DFunction::Call(const void* pArg)
{
    Call(pArg, GetArgumentDescription());
}

void MaterialTransform2DFunction::Call(const void* pArg, MetaClassDescription* pArgDescription)
{
    if (mpInstance == nullptr || pArg == nullptr || mComponent >= 13 ||
        (pArgDescription != nullptr && pArgDescription != GetArgumentDescription()))
        return;
    if (mTransformIndex >= mpInstance->mTransforms.GetSize())
        return;
    QXMaterialTransformInstance& transform = mpInstance->mTransforms[mTransformIndex];
    const float value = *static_cast<const float*>(pArg);
    if (transform.GetValue(mComponent) != value)
    {
        transform.SetValue(mComponent, value);
        mpInstance->mFlags |= QXMaterialInstance::kFlagTransformsChanged;
    }
}
