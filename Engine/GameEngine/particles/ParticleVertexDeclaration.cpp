#include "particles/ParticleVertexDeclaration.h"

#include "core/hashing/Fnv1Hash32.h"

namespace
{

// The optional records by mask bit (bit 0 adds none), then the corner code.
struct OptionalParticleAttribute
{
    int32_t bit;
    ParticleVertexAttribute attribute;
};

constexpr ParticleVertexAttribute kFixedParticleAttributes[] = {
    {eParticleVertexFormat_F32x4, eParticleVertexKind_Position, 0},
    {eParticleVertexFormat_F32x4, eParticleVertexKind_Tangent, 0},
    {eParticleVertexFormat_F32x4, eParticleVertexKind_Color, 1},
    {eParticleVertexFormat_UN8x4, eParticleVertexKind_Color, 0},
};

constexpr OptionalParticleAttribute kOptionalParticleAttributes[] = {
    {1, {eParticleVertexFormat_F32x4, eParticleVertexKind_Normal, 0}}, // facing: velocity, scale by speed
    {2, {eParticleVertexFormat_F32x4, eParticleVertexKind_Normal, 1}}, // 3D rotation: the orientation
    {3, {eParticleVertexFormat_F32, eParticleVertexKind_TexCoord, 1}}, // strip: U
    {4, {eParticleVertexFormat_F32, eParticleVertexKind_TexCoord, 2}}, // lit: lighting contribution
};

constexpr ParticleVertexAttribute kParticleCornerAttribute{eParticleVertexFormat_F32x2, eParticleVertexKind_TexCoord,
                                                           0};

} // namespace

int32_t ParticleVertexFormatSize(int32_t format)
{
    switch (format)
    {
    case eParticleVertexFormat_F32:
    case eParticleVertexFormat_UN8x4: return 4;
    case eParticleVertexFormat_F32x2: return 8;
    case eParticleVertexFormat_F32x4: return 16;
    default: return 0;
    }
}

void ParticleVertexDeclaration::Build(int32_t mask, bool pointFlag)
{
    for (const ParticleVertexAttribute& attribute : kFixedParticleAttributes)
        Add(attribute);
    for (const OptionalParticleAttribute& optional : kOptionalParticleAttributes)
        if ((mask & (1 << optional.bit)) != 0)
            Add(optional.attribute);
    if (!pointFlag)
        Add(kParticleCornerAttribute);
    mHash = ComputeHash();
}

uint32_t ParticleVertexDeclaration::ComputeHash() const
{
    Fnv1Hash32 hash;
    for (int32_t i = 0; i < mCount; ++i)
    {
        hash.AddWord(static_cast<uint32_t>(mAttributes[i].mFormat));
        hash.AddWord(static_cast<uint32_t>(mAttributes[i].mKind));
        hash.AddWord(static_cast<uint32_t>(mAttributes[i].mIndex));
    }
    return hash.mValue;
}

int32_t ParticleVertexDeclaration::GetVertexSize() const
{
    int32_t size = 0;
    for (int32_t i = 0; i < mCount; ++i)
        size += ParticleVertexFormatSize(mAttributes[i].mFormat);
    return size;
}
