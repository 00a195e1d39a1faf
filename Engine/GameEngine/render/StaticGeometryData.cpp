#include "render/StaticGeometryData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/math/AngleConstants.h"

namespace
{
constexpr float kGeometryTwoPi = 6.2831853f;
constexpr float kGeometryPi = 3.14159265f;

// Little-endian words: red in the low byte.
constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFFFF0000u;

constexpr uint32_t kColorVertices = 65535;

constexpr StaticGeometryLayout kStaticGeometryLayouts[kStaticGeometrySlotCount] = {
    {4, kColorVertices, 0, kStaticGeometrySlotCount},
    {4, kColorVertices, 0, kStaticGeometrySlotCount},
    {0, 0, 0, kStaticGeometrySlotCount},
    {8, 4, 0, kStaticGeometrySlotCount},
    {16, 4, 0, kStaticGeometrySlotCount},
    {16, 4, 0, kStaticGeometrySlotCount},
    {24, 4, 0, kStaticGeometrySlotCount},
    {12, 8, 0, kStaticGeometrySlotCount},
    {0, 0, 16, eStaticGeometry_BoxCorners},
    {0, 0, 36, eStaticGeometry_BoxCorners},
    {12, 231, 800, kStaticGeometrySlotCount},
    {12, 247, 1296, kStaticGeometrySlotCount},
    {12, 432, 2376, kStaticGeometrySlotCount},
    {12, 14, 0, kStaticGeometrySlotCount},
    {16, 6, 0, kStaticGeometrySlotCount},
    {12, 34, 0, kStaticGeometrySlotCount},
    {12, 34, 0, kStaticGeometrySlotCount},
};

class VertexWriter
{
public:
    explicit VertexWriter(void* p) : mpOut(static_cast<uint8_t*>(p)) {}
    VertexWriter& F(float v)
    {
        std::memcpy(mpOut, &v, 4);
        mpOut += 4;
        return *this;
    }
    VertexWriter& U(uint32_t v)
    {
        std::memcpy(mpOut, &v, 4);
        mpOut += 4;
        return *this;
    }
    VertexWriter& P3(float x, float y, float z) { return F(x).F(y).F(z); }

private:
    uint8_t* mpOut;
};

// (0, 0, 1) turned about the axis (0, -1, 0) by `degrees`.
void CirclePoint(VertexWriter& w, float degrees)
{
    const float a = degrees * AngleConstants::kDegreesToRadians;
    w.P3(-std::sin(a), 0.0f, std::cos(a));
}
} // namespace

StaticGeometryLayout GetStaticGeometryLayout(uint32_t slot)
{
    return slot < kStaticGeometrySlotCount ? kStaticGeometryLayouts[slot] : StaticGeometryLayout{};
}

void WriteStaticGeometryVertices(uint32_t slot, void* pVertices)
{
    const StaticGeometryLayout layout = GetStaticGeometryLayout(slot);
    if (layout.mStride == 0 || pVertices == nullptr)
        return;
    // The colour streams are one word repeated over the whole buffer (a quarter of a megabyte each):
    // the words written so far are copied behind themselves, doubling each time, so that the block
    // copy moves them rather than a store per word. Every other slot starts from zeros that its
    // writer overwrites.
    if (slot == eStaticGeometry_ColorStream || slot == eStaticGeometry_ColorStreamSecond)
    {
        uint8_t* bytes = static_cast<uint8_t*>(pVertices);
        const size_t total = size_t(kColorVertices) * sizeof(kOpaqueBlack);
        std::memcpy(bytes, &kOpaqueBlack, sizeof(kOpaqueBlack));
        for (size_t done = sizeof(kOpaqueBlack); done < total;)
        {
            const size_t step = std::min(done, total - done);
            std::memcpy(bytes + done, bytes, step);
            done += step;
        }
        return;
    }
    std::memset(pVertices, 0, size_t(layout.mStride) * layout.mVertexCount);
    VertexWriter w(pVertices);
    switch (slot)
    {
    case eStaticGeometry_Corners: w.F(-1).F(-1).F(1).F(-1).F(1).F(1).F(-1).F(1); break;
    case eStaticGeometry_UnitQuad:
        w.F(0).F(0).F(0).F(0);
        w.F(0).F(1).F(0).F(1);
        w.F(1).F(0).F(1).F(0);
        w.F(1).F(1).F(1).F(1);
        break;
    case eStaticGeometry_CenteredQuad:
        w.F(-0.5f).F(0.5f).F(0).F(0);
        w.F(-0.5f).F(-0.5f).F(0).F(1);
        w.F(0.5f).F(0.5f).F(1).F(0);
        w.F(0.5f).F(-0.5f).F(1).F(1);
        break;
    case eStaticGeometry_FullScreenQuad:
        // Clip-space corners; v grows downwards; the third coordinate numbers the corner.
        w.P3(-1, -1, 0.5f).P3(0, 1, 0);
        w.P3(-1, 1, 0.5f).P3(0, 0, 1);
        w.P3(1, -1, 0.5f).P3(1, 1, 2);
        w.P3(1, 1, 0.5f).P3(1, 0, 3);
        break;
    case eStaticGeometry_BoxCorners:
        for (uint32_t i = 0; i < 8; ++i)
            w.P3((i & 4) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 1) ? 1.0f : -1.0f);
        break;
    case eStaticGeometry_WireSphere:
        for (int k = 0; k <= 10; ++k)
        {
            const float polar = static_cast<float>(k) * kGeometryPi / 10.0f;
            for (int l = 0; l <= 20; ++l)
            {
                const float around = static_cast<float>(l) * kGeometryTwoPi / 20.0f;
                w.P3(std::cos(around) * std::sin(polar), std::cos(polar), std::sin(around) * std::sin(polar));
            }
        }
        break;
    case eStaticGeometry_SolidSphere:
        for (int s = 0; s <= 18; ++s)
        {
            const float turn = static_cast<float>(s) * 20.0f * AngleConstants::kDegreesToRadians;
            const float ct = std::cos(turn), st = std::sin(turn);
            for (int i = 0; i <= 12; ++i)
            {
                const float a = static_cast<float>(i) * 15.0f * AngleConstants::kDegreesToRadians;
                const float y = std::sin(a);
                // (0, y, z) turned about Z.
                w.P3(-y * st, y * ct, std::cos(a));
            }
        }
        break;
    case eStaticGeometry_ConeGrid:
        for (int grid = 0; grid < 2; ++grid)
        {
            for (int r = 0; r < 12; ++r)
            {
                for (int c = 0; c < 18; ++c)
                {
                    const float a = static_cast<float>(c) * kGeometryTwoPi / 18.0f;
                    w.P3(std::sin(a), std::cos(a), static_cast<float>(r) / 11.0f + (grid == 1 ? 2.0f : 0.0f));
                }
            }
        }
        break;
    case eStaticGeometry_Arrow:
    {
        const float h = 0.075f;
        w.P3(0, 0, 0).P3(0, 0, 0.75f);
        w.P3(-h, -h, 0.75f).P3(-h, h, 0.75f).P3(0, 0, 1);
        w.P3(h, -h, 0.75f).P3(h, h, 0.75f).P3(0, 0, 1);
        w.P3(-h, h, 0.75f).P3(h, h, 0.75f).P3(0, 0, 1);
        w.P3(-h, -h, 0.75f).P3(h, -h, 0.75f).P3(0, 0, 1);
        break;
    }
    case eStaticGeometry_AxisTripod:
        w.P3(1, 0, 0).U(kRed).P3(0, 0, 0).U(kRed);
        w.P3(0, 1, 0).U(kGreen).P3(0, 0, 0).U(kGreen);
        w.P3(0, 0, 1).U(kBlue).P3(0, 0, 0).U(kBlue);
        break;
    case eStaticGeometry_Circle:
        // 33 points close the strip; the buffer's 34th vertex stays zero rather than undefined.
        for (int i = 0; i <= 32; ++i)
            CirclePoint(w, static_cast<float>(i) * 11.25f);
        break;
    case eStaticGeometry_Disc:
        w.P3(0, 0, 0);
        for (int i = 0; i <= 32; ++i)
            CirclePoint(w, static_cast<float>(i) * 11.25f);
        break;
    default: break;
    }
}

void WriteStaticGeometryIndices(uint32_t slot, uint16_t* pIndices)
{
    if (pIndices == nullptr)
        return;
    uint16_t* out = pIndices;
    auto put = [&out](uint32_t v) { *out++ = static_cast<uint16_t>(v); };
    switch (slot)
    {
    case eStaticGeometry_WireBox:
    {
        static constexpr uint16_t kWire[16] = {7, 6, 2, 3, 6, 4, 0, 2, 4, 5, 1, 0, 5, 7, 3, 1};
        std::memcpy(pIndices, kWire, sizeof(kWire));
        break;
    }
    case eStaticGeometry_SolidBox:
    {
        static constexpr uint16_t kSolid[36] = {6, 2, 0, 0, 4, 6, 1, 3, 7, 7, 5, 1, 2, 6, 7, 7, 3, 2,
                                                5, 4, 0, 0, 1, 5, 3, 1, 0, 0, 2, 3, 4, 5, 7, 7, 6, 4};
        std::memcpy(pIndices, kSolid, sizeof(kSolid));
        break;
    }
    case eStaticGeometry_WireSphere:
        for (uint32_t k = 0; k < 10; ++k)
        {
            for (uint32_t l = 0; l < 20; ++l)
            {
                const uint32_t v = 21 * k + l;
                put(v);
                put(v + 1);
                put(v + 1);
                put(v + 22);
            }
        }
        break;
    case eStaticGeometry_SolidSphere:
        for (uint32_t s = 0; s < 18; ++s)
        {
            for (uint32_t i = 0; i < 12; ++i)
            {
                const uint32_t v = 13 * s + i;
                put(v);
                put(v + 13);
                put(v + 1);
                put(v + 13);
                put(v + 14);
                put(v + 1);
            }
        }
        break;
    case eStaticGeometry_ConeGrid:
        for (uint32_t grid = 0; grid < 2; ++grid)
        {
            const uint32_t base = grid * 216;
            for (uint32_t r = 0; r < 11; ++r)
            {
                for (uint32_t c = 0; c < 18; ++c)
                {
                    const uint32_t c1 = (c + 1) % 18;
                    const uint32_t a = base + 18 * r + c, b = base + 18 * r + c1;
                    const uint32_t d = base + 18 * (r + 1) + c, e = base + 18 * (r + 1) + c1;
                    if (grid == 0)
                    {
                        put(a), put(b), put(d);
                        put(d), put(b), put(e);
                    }
                    else
                    {
                        put(a), put(d), put(b);
                        put(b), put(d), put(e);
                    }
                }
            }
        }
        break;
    default: break;
    }
}

void WriteQuadIndices(uint16_t* pIndices)
{
    // Four quads are 24 indices, three rows of eight, and the next four are the same rows plus 16:
    // the rows are stored and stepped whole rather than an index at a time.
    using IndexRow = uint16_t __attribute__((vector_size(16)));
    constexpr uint32_t kGroupQuads = 4;
    static_assert(kStaticQuadCount % kGroupQuads == 0, "whole groups");
    IndexRow first = {0, 1, 2, 2, 3, 0, 4, 5};
    IndexRow second = {6, 6, 7, 4, 8, 9, 10, 10};
    IndexRow third = {11, 8, 12, 13, 14, 14, 15, 12};
    const IndexRow step = {16, 16, 16, 16, 16, 16, 16, 16};
    for (uint16_t* out = pIndices; out != pIndices + kStaticQuadIndexCount; out += 6 * kGroupQuads)
    {
        std::memcpy(out, &first, sizeof(first));
        std::memcpy(out + 8, &second, sizeof(second));
        std::memcpy(out + 16, &third, sizeof(third));
        first += step;
        second += step;
        third += step;
    }
}

void WriteBevelRectIndices(uint16_t* pIndices)
{
    static constexpr uint16_t kBevel[kBevelRectIndexCount] = {0,  1,  3, 3, 1, 4, 2, 3, 6, 6, 3,  7,  7,  3,
                                                              4,  7,  4, 8, 8, 4, 5, 8, 5, 9, 7,  8,  10, 8,
                                                              11, 10, 2, 0, 3, 4, 1, 5, 6, 7, 10, 11, 8,  9};
    std::memcpy(pIndices, kBevel, sizeof(kBevel));
}
