#include "render/materials/VertexSemantics.h"

namespace
{

constexpr VertexSemanticInfo kVertexSemantics[kVertexSemanticCount] = {
    {"POSITION", 1},     {"NORMAL", 2}, {"TANGENT", 1},  {"BLENDWEIGHT", 1},
    {"BLENDINDICES", 1}, {"COLOR", 2},  {"TEXCOORD", 8},
};

} // namespace

const VertexSemanticInfo* GetVertexSemanticInfo(int32_t attributeKind)
{
    if (attributeKind < 0 || attributeKind >= kVertexSemanticCount)
        return nullptr;
    return &kVertexSemantics[attributeKind];
}
