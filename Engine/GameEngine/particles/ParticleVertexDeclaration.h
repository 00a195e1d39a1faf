#pragma once

// The vertex layout a particle bucket writes: up to 12 attribute records (format, kind, semantic
// index), their count and a hash of them. Every mask starts with position, tangent, a float colour
// and a byte colour; bits 1 to 4 append their optional attributes in bit order, and buckets that
// send four vertices per particle (the point flag clear) end with the corner code.

#include <cstdint>

// Formats and kinds of the records a bucket uses.
enum ParticleVertexFormat : int32_t
{
    eParticleVertexFormat_F32 = 1,
    eParticleVertexFormat_F32x2 = 2,
    eParticleVertexFormat_F32x4 = 4,
    eParticleVertexFormat_UN8x4 = 38, // red first
};

enum ParticleVertexKind : int32_t
{
    eParticleVertexKind_Position = 0,
    eParticleVertexKind_Normal = 1,
    eParticleVertexKind_Tangent = 2,
    eParticleVertexKind_Color = 5,
    eParticleVertexKind_TexCoord = 6,
};

struct ParticleVertexAttribute
{
    int32_t mFormat = 0;
    int32_t mKind = -1;
    int32_t mIndex = 0;
};

struct ParticleVertexDeclaration
{
    static constexpr int32_t kMaxAttributes = 12;

    ParticleVertexAttribute mAttributes[kMaxAttributes];
    int32_t mCount = 0;
    uint32_t mHash = 0;

    // Appends one record at position count.
    void Add(ParticleVertexAttribute attribute) { mAttributes[mCount++] = attribute; }
    // The records of mask N (0 to 31) and the point flag, and their hash.
    void Build(int32_t mask, bool pointFlag);
    // 32-bit FNV-1 over the records' integers in order (format, kind, index of each).
    uint32_t ComputeHash() const;
    // Bytes of one vertex: the records packed in order with no gaps.
    int32_t GetVertexSize() const;
};

// Bytes of one attribute of the format (0 for a format the bucket does not use).
int32_t ParticleVertexFormatSize(int32_t format);
