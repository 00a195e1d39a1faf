#include "scene/light/LightProbeData.h"

#include <cmath>

#include "core/geometry/CellMeshBlock.h"

namespace
{
using Tetrahedron = TetrahedralMeshData::Tetrahedron;

bool IsHullCell(const Tetrahedron& cell)
{
    return cell.mCorners[3] >= TetrahedralMeshData::kHullQuadratic;
}
} // namespace

LightProbeData::~LightProbeData()
{
    Clear();
}

int64_t LightProbeData::ProbeBlockSizeFor(int64_t probeCount)
{
    if (probeCount < 0)
        return -1;
    const int64_t size = probeCount * static_cast<int64_t>(sizeof(PackedProbe));
    return size > INT32_MAX ? -1 : size;
}

bool LightProbeData::AllocateProbes()
{
    FreeProbes();
    const int64_t size = ProbeBlockSizeFor(mTetrahedralMeshData.mVertexCount);
    if (size < 0)
        return false;
    if (size == 0)
        return true;
    void* block = CellMeshDetail::AcquireBlock(static_cast<size_t>(size));
    if (!block)
        return false;
    mpProbes = static_cast<PackedProbe*>(block);
    mProbeBlockSize = static_cast<int32_t>(size);
    return true;
}

void LightProbeData::FreeProbes()
{
    if (mpProbes)
        CellMeshDetail::ReleaseBlock(mpProbes);
    mpProbes = nullptr;
    mProbeBlockSize = 0;
}

void LightProbeData::Clear()
{
    mTetrahedralMeshData.Free();
    FreeProbes();
    mName = String();
}

void LightProbeData::Sample(const Vector3& point, LightProbeSample& sample) const
{
    const TetrahedralMeshData& mesh = mTetrahedralMeshData;
    float weights[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const int32_t found = mesh.Locate(point, weights, sample.mTetrahedron);
    for (float(&coefficient)[4] : sample.mCoefficients)
        coefficient[0] = coefficient[1] = coefficient[2] = coefficient[3] = 0.0f;
    if (found < 0 || found >= mesh.mTetrahedraCount || !mesh.mpTetrahedra)
        return;

    const Tetrahedron& cell = mesh.mpTetrahedra[found];
    const int corners = IsHullCell(cell) ? 3 : 4;
    const int32_t probeCount = mProbeBlockSize / static_cast<int32_t>(sizeof(PackedProbe));
    // A point that is no number (or weights that overflowed) lights nothing, and a corner without a
    // probe record names no lighting: either leaves the zero answer and the previous cell.
    for (int k = 0; k < corners; ++k)
        if (cell.mCorners[k] >= probeCount || !std::isfinite(weights[k]))
            return;

    for (int k = 0; k < corners; ++k)
    {
        const float w = (weights[k] > 0.0f ? weights[k] : 0.0f) * kCoefficientScale;
        const PackedProbe& probe = mpProbes[cell.mCorners[k]];
        for (int i = 0; i < 9; ++i)
        {
            sample.mCoefficients[i][0] += w * static_cast<float>(probe.mRed[i]);
            sample.mCoefficients[i][1] += w * static_cast<float>(probe.mGreen[i]);
            sample.mCoefficients[i][2] += w * static_cast<float>(probe.mBlue[i]);
        }
    }
    for (int k = 0; k < 4; ++k)
        sample.mWeights[k] = weights[k];
    sample.mTetrahedron = found;
}

TetrahedralMeshData::Tetrahedron LightProbeData::ConvertLegacyTetrahedron(const Tetrahedra& legacy)
{
    Tetrahedron cell{};
    for (int k = 0; k < 3; ++k)
        for (int row = 0; row < 4; ++row)
            cell.mRows[k][row] = legacy.mMatrix.m[row][k];
    for (int k = 0; k < 4; ++k)
    {
        cell.mNeighbours[k] = legacy.mNeighbourIndex[k];
        // Older files marked hull cells with -2 and -1, which the low 16 bits turn into the marks.
        cell.mCorners[k] = static_cast<uint16_t>(static_cast<uint32_t>(legacy.mPointIndex[k]) & 0xFFFFu);
    }
    return cell;
}

int16_t LightProbeData::PackLegacyCoefficient(float value)
{
    float v = value * 0.03125f;
    if (v > 1.0f)
        v = 1.0f;
    if (v < -1.0f)
        v = -1.0f;
    // NaN fails both clamps; it stores as 0 rather than as an undefined conversion.
    if (!(v == v))
        return 0;
    return static_cast<int16_t>(v * 32767.0f);
}

LightProbeData::PackedProbe LightProbeData::PackLegacyProbe(const ProbeSH& legacy)
{
    PackedProbe probe{};
    for (int i = 0; i < 9; ++i)
    {
        probe.mRed[i] = PackLegacyCoefficient(legacy.mRed[i]);
        probe.mGreen[i] = PackLegacyCoefficient(legacy.mGreen[i]);
        probe.mBlue[i] = PackLegacyCoefficient(legacy.mBlue[i]);
    }
    probe.mPad = 0;
    return probe;
}
