#pragma once

// A packed track of whole frames of vertex positions (animation/compressed/PackedVertexTrack.h).

#include "animation/compressed/PackedVertexTrack.h"

class CompressedVertexPositionKeys final
    : public PackedVertexTrack<QXPositionSample, PackedVertexKeys::Kind::ePositions>
{
public:
    MetaClassDescription* GetMetaClassDescription() const override;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<CompressedVertexPositionKeys>)
{
    return "CompressedVertexPositionKeys";
}
template <>
MetaClassDescription* GetMetaClassDescription<CompressedVertexPositionKeys>();
