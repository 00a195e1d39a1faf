#pragma once

// The listeners that carry a key's value into a material instance: a parameter's components, a
// texture of a slot, or one component of a 2D texture transform. Each is a delegate from the
// engine's block pools (labelled with its class name) bound to its instance and indices; two are
// equal when they are of the same class and bound to the same instance and indices, so a property
// set can remove or de-duplicate them. Their object is the instance: removing the instance's
// callbacks removes them too.

#include <cstdint>

#include "core/object/FunctionBase.h"

class QXMaterialInstance;

// Calls QXMaterialInstance::SetParameterValue with its parameter index. Its argument is a value of
// the material property value type it was bound with (float, Vector2, Vector3, Vector4 or Color); a
// value of another float type with fewer components than the parameter needs is ignored.
class MaterialParameterFunction final : public FunctionBase
{
public:
    MaterialParameterFunction(QXMaterialInstance* pInstance, uint16_t parameterIndex, uint16_t propertyType) noexcept
        : mpInstance(pInstance), mParameterIndex(parameterIndex), mPropertyType(propertyType)
    {
    }

    bool Equals(const FunctionBase* pOther) const override;
    void* GetObject() const override;
    MetaClassDescription* GetArgumentDescription() const override;
    void Call(const void* pArg) override;
    void Call(const void* pArg, MetaClassDescription* pArgDescription) override;

    POOLED_ALLOCATION("MaterialParameterFunction")

    QXMaterialInstance* mpInstance;
    uint16_t mParameterIndex;
    uint16_t mPropertyType; // material property value type 0-6
};

// Calls QXMaterialInstance::SetKeyTexture with its texture index; the argument is a
// Handle<QXTexture>.
class MaterialTextureFunction final : public FunctionBase
{
public:
    MaterialTextureFunction(QXMaterialInstance* pInstance, int32_t textureIndex) noexcept
        : mpInstance(pInstance), mTextureIndex(textureIndex)
    {
    }

    bool Equals(const FunctionBase* pOther) const override;
    void* GetObject() const override;
    MetaClassDescription* GetArgumentDescription() const override;
    void Call(const void* pArg) override;
    void Call(const void* pArg, MetaClassDescription* pArgDescription) override;

    POOLED_ALLOCATION("MaterialTextureFunction")

    QXMaterialInstance* mpInstance;
    int32_t mTextureIndex;
};

// Stores a float into component c (0 to 12) of transform t of its instance and marks the
// transforms changed when the value differs (an exact comparison).
class MaterialTransform2DFunction final : public FunctionBase
{
public:
    MaterialTransform2DFunction(QXMaterialInstance* pInstance, uint16_t component, uint16_t transformIndex) noexcept
        : mpInstance(pInstance), mComponent(component), mTransformIndex(transformIndex)
    {
    }

    bool Equals(const FunctionBase* pOther) const override;
    void* GetObject() const override;
    MetaClassDescription* GetArgumentDescription() const override;
    void Call(const void* pArg) override;
    void Call(const void* pArg, MetaClassDescription* pArgDescription) override;

    POOLED_ALLOCATION("MaterialTransform2DFunction")

    QXMaterialInstance* mpInstance;
    uint16_t mComponent;
    uint16_t mTransformIndex;
};
