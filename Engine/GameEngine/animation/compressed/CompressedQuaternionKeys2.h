#pragma once

// A packed, lossy track of Quaternion keys, as animations store rotations; read once from the
// animation's key buffer and decoded as it plays (animation/compressed/PackedComponentKeys.h).

#include "animation/compressed/PackedComponentKeys.h"
#include "core/math/Quaternion.h"

class CompressedQuaternionKeys2 final : public PackedComponentKeys<Quaternion>
{
public:
    MetaClassDescription* GetMetaClassDescription() const override;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<CompressedQuaternionKeys2>)
{
    return "CompressedQuaternionKeys2";
}
template <>
MetaClassDescription* GetMetaClassDescription<CompressedQuaternionKeys2>();
