#pragma once

// A packed, lossy track of Transform keys (rotation, then translation), as animations store whole
// bone transforms; read once from the animation's key buffer and decoded as it plays
// (animation/compressed/PackedComponentKeys.h).

#include "animation/compressed/PackedComponentKeys.h"
#include "core/math/Transform.h"

class CompressedTransformKeys final : public PackedComponentKeys<Transform>
{
public:
    MetaClassDescription* GetMetaClassDescription() const override;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<CompressedTransformKeys>)
{
    return "CompressedTransformKeys";
}
template <>
MetaClassDescription* GetMetaClassDescription<CompressedTransformKeys>();
