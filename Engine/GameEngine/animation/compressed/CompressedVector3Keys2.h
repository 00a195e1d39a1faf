#pragma once

// A packed, lossy track of Vector3 keys, as animations store translations; read once from the
// animation's key buffer and decoded as it plays (animation/compressed/PackedComponentKeys.h).

#include "animation/compressed/PackedComponentKeys.h"
#include "core/math/Vector3.h"

class CompressedVector3Keys2 final : public PackedComponentKeys<Vector3>
{
public:
    MetaClassDescription* GetMetaClassDescription() const override;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<CompressedVector3Keys2>)
{
    return "CompressedVector3Keys2";
}
template <>
MetaClassDescription* GetMetaClassDescription<CompressedVector3Keys2>();
