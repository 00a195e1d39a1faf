#pragma once

// A packed track of whole frames of vertex normals (animation/compressed/PackedVertexTrack.h);
// blends between keys are not renormalised.

#include "animation/compressed/PackedVertexTrack.h"

class CompressedVertexNormalKeys final : public PackedVertexTrack<QXNormalSample, PackedVertexKeys::Kind::eNormals>
{
public:
    MetaClassDescription* GetMetaClassDescription() const override;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<CompressedVertexNormalKeys>)
{
    return "CompressedVertexNormalKeys";
}
template <>
MetaClassDescription* GetMetaClassDescription<CompressedVertexNormalKeys>();
